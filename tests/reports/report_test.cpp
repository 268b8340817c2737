// The fourteen lists and summaries on a small company whose bills went through
// the posting service: rows and totals of every definition, the conditions
// they build, and what 打印 is given.
#include "core/heldconnections.h"
#include "core/sql.h"
#include "printing/renderer.h"
#include "printing/templatefile.h"
#include "report_fixture.h"
#include "reports/interruptiblequery.h"
#include "reports/reportcontroller.h"
#include "support/recording_dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <functional>

namespace qv::test {
namespace {

// ReportCompanyTest run on each engine, with helpers that turn a controller's grid into the texts
// the cases compare.
class ReportTest : public ReportCompanyTest {
protected:
    // The grid as it shows: one "a|b|c" text per row.
    static QStringList shownRows(const ReportController& c) {
        // Each cell is formatted with its column's format, so expected texts carry the shown
        // decimals: 0.125 as a price stays 0.125 while its amount shows 0.12, and an empty value
        // leaves nothing between bars.
        const DataTable t = c.gridTable();
        QStringList rows;
        for (const QVariantList& row : t.rows) {
            QStringList cells;
            for (int col = 0; col < t.columns.size(); ++col)
                cells << formatCell(row.value(col), t.columns[col].format);
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The totals row's non-empty cells as "field=text".
    static QStringList shownTotals(const ReportController& c) {
        const DataTable t = c.gridTable();
        QStringList totals;
        // Columns with an empty total are dropped, leaving the caption column and the summed ones;
        // value() gives an empty text for a column past the end of totals.
        for (int col = 0; col < t.columns.size(); ++col)
            if (!t.totals.value(col).isEmpty())
                totals << t.columns[col].field + "=" + t.totals[col];
        return totals;
    }
};

// The totals caption with its padding spaces, compared exactly.
const QString kTotal = QStringLiteral("     合       计");

// Ticks the date condition and sets its range; cases that never call this run over all dates,
// which is why the earliest bills show up in them.
void dates(ReportController& c, QDate from, QDate to) {
    c.setDateChecked(true);
    c.setDateRange(from, to);
}

// One run of a definition: filters sets the choice and pick boxes before run, rows and totals are
// the expected shown texts.
struct Case {
    const char* name;
    const char* key;
    std::function<void(ReportController&)> filters;
    QStringList rows;
    QStringList totals;
};

TEST_P(ReportTest, EveryDefinitionGivesItsRowsAndTotals) {
    const QDate dec1(2026, 12, 1), dec31(2026, 12, 31);
    // Worked numbers: G01's purchase average is 62.00 / 15 = 4.133, shown 4.13; the delivery
    // summary's 9.39 is (26.97 + 19.98) / 5; K1's receipts are 10 + 100 = 110.00; summaries show
    // quantity totals with four decimals, lists with two.
    const QList<Case> cases = {
        // "全部" lists receipts and returns in bill-number order: every CT after every CG.
        {"purchase lines",
         "TFrmCGJHMXB",
         {},
         {"华东五金厂|CG2026110100010001|G01|螺丝刀|6寸|把|10|4.00|40.00|张业务",
          "华东五金厂|CG2026110100010001|G02|扳手|8寸|把|0|3.30|0.00|张业务",
          "南方工具公司|CG2026120100010001|G01|螺丝刀|6寸|把|5|4.40|22.00|李业务",
          "南方工具公司|CG2026120100010001|G03|钳子|中号|只|1|0.125|0.12|李业务",
          "华东五金厂|CT2026111500010001|G01|螺丝刀|6寸|把|2|4.00|8.00|张业务"},
         {"Goods_name=" + kTotal, "Qty=18.00", "Amt=70.12"}},
        {"purchase returns only",
         "TFrmCGJHMXB",
         [](ReportController& c) { c.setChoice(2); },
         {"华东五金厂|CT2026111500010001|G01|螺丝刀|6寸|把|2|4.00|8.00|张业务"},
         {"Goods_name=" + kTotal, "Qty=2.00", "Amt=8.00"}},
        // A goods filter keeps only that item's lines; 3 × 9.99 × 0.9 = 26.97;
        // the unposted delivery is listed too.
        {"sales lines of one item",
         "TFrmXSFHMXB",
         [](ReportController& c) {
             // In this list filter 0 is the goods pick; the code must be set as well, since a tick
             // alone adds no condition.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "G01");
         },
         {"张业务|杭州百货|FH2026120200010001|G01|螺丝刀|6寸|把|3|9.99|0.9|26.97|4.00",
          "李业务|宁波商店|FH2026120500010001|G01|螺丝刀|6寸|把|2|9.99|1|19.98|4.00",
          "张业务|杭州百货|XT2026120600010001|G01|螺丝刀|6寸|把|1|9.99|1|9.99|4.00"},
         {"Goods_name=" + kTotal, "Qty=6.00", "Amt=56.94"}},
        {"sales lines of a salesman, deliveries only",
         "TFrmXSFHMXB",
         [](ReportController& c) {
             // Choice 1 keeps deliveries and drops the XT return, and filter 2 is the salesman,
             // leaving only Y2's delivery.
             c.setChoice(1);
             c.setFilterChecked(2, true);
             c.setFilterCode(2, "Y2");
         },
         {"李业务|宁波商店|FH2026120500010001|G01|螺丝刀|6寸|把|2|9.99|1|19.98|4.00"},
         {"Goods_name=" + kTotal, "Qty=2.00", "Amt=19.98"}},
        {"receipts of December",
         "TFrmSKMXB",
         [=](ReportController& c) { dates(c, dec1, dec31); },
         {"杭州百货|SK2026120200010001|2026-12-02|现金|100.00|P-002|",
          "宁波商店|SK2026120300010001|2026-12-03|现金|50.50|P-003|"},
         {"BillNo=" + kTotal, "Amt=150.50"}},
        // A ticked filter without a code adds no condition.
        {"payments, supplier ticked without a code",
         "TFrmFKMXB",
         [](ReportController& c) { c.setFilterChecked(0, true); },
         {"华东五金厂|FK2026120200010001|2026-12-02|现金|80.00|F-001|"},
         {"BillNo=" + kTotal, "Amt=80.00"}},
        // Two receipts of G01 add up; G02's quantities add up to 0: no average price.
        {"purchase summary",
         "TFrmCGJHHZTJB",
         {},
         {"G01|螺丝刀|6寸|把|15|4.13|62.00", "G02|扳手|8寸|把|0||0.00", "G03|钳子|中号|只|1|0.12|0.12"},
         {"Goods_name=" + kTotal, "Qty=16.0000", "Amt=62.12"}},
        {"purchase summary of a supplier",
         "TFrmCGJHHZTJB",
         [](ReportController& c) {
             // P2 has only CG2026120100010001, so its two lines remain: 5 × 4.40 = 22.00 and 1 ×
             // 0.125 rounded to 0.12.
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "P2");
         },
         {"G01|螺丝刀|6寸|把|5|4.40|22.00", "G03|钳子|中号|只|1|0.12|0.12"},
         {"Goods_name=" + kTotal, "Qty=6.0000", "Amt=22.12"}},
        {"purchase return summary",
         "TFrmCGTHHZTJB",
         {},
         {"G01|螺丝刀|6寸|把|2|4.00|8.00"},
         {"Goods_name=" + kTotal, "Qty=2.0000", "Amt=8.00"}},
        {"an empty summary",
         "TFrmCGTHHZTJB",
         [=](ReportController& c) { dates(c, dec1, dec31); },
         {},
         {"Goods_name=" + kTotal, "Qty=0.0000", "Amt=0.00"}},
        {"delivery summary",
         "TFrmXSFHHZTJB",
         {},
         {"G01|螺丝刀|6寸|把|5|9.39|46.95", "G02|扳手|8寸|把|1|20.00|20.00"},
         {"Goods_name=" + kTotal, "Qty=6.0000", "Amt=66.95"}},
        {"delivery summary of a warehouse",
         "TFrmXSFHHZTJB",
         [](ReportController& c) {
             // The only sales bill in S2 is the unposted FH2026120500010001: 2 × 9.99 = 19.98.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "S2");
         },
         {"G01|螺丝刀|6寸|把|2|9.99|19.98"},
         {"Goods_name=" + kTotal, "Qty=2.0000", "Amt=19.98"}},
        {"sales return summary",
         "TFrmXSTHHZTJB",
         {},
         {"G01|螺丝刀|6寸|把|1|9.99|9.99"},
         {"Goods_name=" + kTotal, "Qty=1.0000", "Amt=9.99"}},
        // Quantity × average cost per line, each rounded first: 0.12 + 0.12.
        {"requisition summary",
         "TFrmLLBillHZTJB",
         {},
         {"G02|扳手|8寸|把|2|0.12|0.24"},
         {"Goods_name=" + kTotal, "Qty=2.0000", "Amt=0.24"}},
        {"material return summary",
         "TFrmTLBillHZTJB",
         {},
         {"G02|扳手|8寸|把|1|3.00|3.00"},
         {"Goods_name=" + kTotal, "Qty=1.0000", "Amt=3.00"}},
        {"stock-in summary",
         "TFrmRKBillHZTJB",
         {},
         {"G03|钳子|中号|只|4|2.50|10.00"},
         {"Goods_name=" + kTotal, "Qty=4.0000", "Amt=10.00"}},
        // The receiving warehouse is the transfer's partner column.
        {"transfers into S2",
         "TFrmDBHZTJB",
         [](ReportController& c) {
             // S2 matches DB2026121000010001, whose partner is S2, but not DB2026121100010001,
             // whose partner is S1.
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "S2");
         },
         {"G01|螺丝刀|6寸|把|1|4.20|4.20"},
         {"Goods_name=" + kTotal, "Qty=1.0000", "Amt=4.20"}},
        {"receipt summary",
         "TFrmSKBillHZTJB",
         {},
         {"杭州百货|110.00", "宁波商店|50.50"},
         {"Cust_Name=" + kTotal, "Amt=160.50"}},
        {"payment summary",
         "TFrmFKBillHZTJB",
         {},
         {"华东五金厂|80.00"},
         {"Cust_Name=" + kTotal, "Amt=80.00"}},
        {"payment summary of a supplier without bills",
         "TFrmFKBillHZTJB",
         [](ReportController& c) {
             // P2 has no payment bill, so the rows are empty while the total still shows zero.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "P2");
         },
         {},
         {"Cust_Name=" + kTotal, "Amt=0.00"}},
    };
    // Definition keys seen are collected so the last check catches a definition with no case.
    QSet<QString> covered;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = report(QString::fromLatin1(k.key));
        // Nothing can be printed before the first run.
        EXPECT_FALSE(c->canPrint());
        if (k.filters)
            k.filters(*c);
        c->run();
        EXPECT_EQ(shownRows(*c), k.rows);
        EXPECT_EQ(shownTotals(*c), k.totals);
        // After a run, printing is possible exactly when the definition names a template.
        EXPECT_EQ(c->canPrint(), !c->def().templateName.isEmpty());
        covered.insert(c->def().key);
    }
    EXPECT_EQ(covered.size(), reportDefs().size()) << "every definition has a case";
}

TEST_P(ReportTest, ValuesTravelAsBoundParametersAndTheTypeUsesTheKey) {
    auto c = report("TFrmXSFHMXB");
    c->setFilterChecked(1, true);
    // No customer has code K'1, so no rows come back; neither the code nor a quoted 'FH' may
    // appear in the statement text, showing both travel as bound values.
    c->setFilterCode(1, "K'1");
    c->run(); // a quote is just a character of the code
    EXPECT_TRUE(c->result().rows.isEmpty());
    EXPECT_FALSE(c->statement().contains("K'1"));
    EXPECT_FALSE(c->statement().contains("'FH'"));

    // EXPLAIN QUERY PLAN is SQLite syntax, so the plan check runs only on that engine.
    if (!isPostgres()) {
        // The bill type alone reads the bills of the type through the key,
        // never every line.
        auto summary = report("TFrmCGJHHZTJB");
        const SqlCondition cond = summary->condition();
        QSqlQuery plan = runSql(
            db(), "EXPLAIN QUERY PLAN " + cond.sql(summary->def().select, summary->def().tail), cond.params);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString text = steps.join(" / ");
        // A range on BillNo shows the bill type is read through the bill-number key; a SCAN D step
        // would mean every line is read.
        EXPECT_TRUE(text.contains("BillNo>? AND BillNo<?")) << text.toStdString();
        EXPECT_FALSE(text.contains("SCAN D")) << text.toStdString();
    }
}

TEST_P(ReportTest, PrintCarriesTheFiltersAndTotals) {
    auto c = report("TFrmXSFHMXB");
    dates(*c, {2026, 12, 1}, {2026, 12, 31});
    c->setFilterChecked(0, true);
    c->setFilterCode(0, "G01");
    // Ticked with no code, filter 1 yields an empty partner name in the print labels.
    c->setFilterChecked(1, true); // ticked, nothing chosen: an empty name
    c->run();
    EXPECT_EQ(c->filterName(0), "螺丝刀");
    // The print date is passed in, so the footer text is fixed.
    const layout::ReportData data = c->printData({2026, 12, 13});
    // Dates reach the labels as yyyyMMdd text.
    EXPECT_EQ(data.labels.value("DateFrom"), "20261201");
    EXPECT_EQ(data.labels.value("DateTo"), "20261231");
    EXPECT_EQ(data.labels.value("GoodsName"), "螺丝刀");
    EXPECT_EQ(data.labels.value("PartnerName"), "");
    EXPECT_EQ(data.labels.value("SalesmanName"), "");
    // Totals sit under totalLabel keys: 26.97 + 19.98 + 9.99 = 56.94 and 3 + 2 + 1 = 6.00.
    EXPECT_EQ(data.labels.value(layout::totalLabel("Amt")), "56.94");
    EXPECT_EQ(data.labels.value(layout::totalLabel("Qty")), "6.00");

    // The definition's default template lays out the data, not a shipped file; the three rows fit
    // on one page.
    const QList<layout::Page> pages = layout::layoutPages(defaultReportTemplate(c->def()), data);
    ASSERT_EQ(pages.size(), 1);
    QStringList texts;
    for (const layout::PlacedItem& item : pages.first().items)
        texts << item.text;
    for (const char* expected :
         {"销售发、退货明细表", "日期：", "20261201", "货品名称：", "螺丝刀", "客户名称", "26.97", "56.94",
          "6.00", "打印日期：2026-12-13", "第 1 页 共 1 页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

TEST_P(ReportTest, ALongRunCanBeCancelledAndLeavesTheGridEmpty) {
    // A statement that would count for a long time.
    const QString slow =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000000) "
        "SELECT count(*) AS Qty FROM n";
    // Runs a statement in the background, so waitFor can time out and cancel can stop it.
    InterruptibleQuery query(data().dataLink(), db());
    QElapsedTimer clock;
    clock.start();
    query.start(slow, {});
    // The wait times out because the count is still running after 200 milliseconds.
    EXPECT_FALSE(query.waitFor(200));
    query.cancel();
    EXPECT_TRUE(query.waitFor(5000)) << "the statement stops when cancelled";
    EXPECT_LT(clock.elapsed(), 5000);
    // Taking the rows of a cancelled statement throws RunCancelled instead of returning a partial
    // result.
    EXPECT_THROW(query.takeRows(), RunCancelled);
    // The reader goes on with the next statement.
    query.start("SELECT 2 AS n", {});
    EXPECT_EQ(query.takeRows().rows.value(0).value(0).toInt(), 2);

    // Through the controller: a cancelled run leaves no rows and zero totals.
    auto c = report("TFrmCGJHHZTJB");
    // A runner that cancels at once: run then returns false, the result has no rows and a zero Amt
    // total, and no dialog is shown.
    c->setStatementRunner([&](const QString& sql, const SqlParams& params) {
        InterruptibleQuery q(data().dataLink(), db());
        q.start(sql, params);
        q.cancel();
        return q.takeRows();
    });
    EXPECT_FALSE(c->run());
    EXPECT_TRUE(c->result().rows.isEmpty());
    EXPECT_EQ(c->result().total("Amt"), "0.00");
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Run in the background to the end, the rows are those of the direct run.
    c->setStatementRunner([&](const QString& sql, const SqlParams& params) {
        InterruptibleQuery q(data().dataLink(), db());
        q.start(sql, params);
        return q.takeRows();
    });
    EXPECT_TRUE(c->run());
    EXPECT_EQ(c->result().rows.size(), 3);
}

// The reader keeps its connection from one statement to the next (what a
// connection keeps of its own: a temporary table, a session setting) until it
// is told to let go; a statement that failed leaves it ready for the next.
TEST_P(ReportTest, AReaderKeepsItsConnectionUntilItIsToldToLetGo) {
    InterruptibleQuery reader(data().dataLink(), db());
    const auto read = [&](const QString& sql) {
        reader.start(sql, {});
        return reader.takeRows().rows.value(0).value(0).toString();
    };
    // The mark lives only as long as its connection: a session setting on PostgreSQL, a temporary
    // table on SQLite.
    const QString mark = isPostgres() ? "SELECT current_setting('qv.mark')" : "SELECT x FROM temp.kept";
    if (isPostgres()) {
        read("SELECT set_config('qv.mark', 'kept', false)");
    } else {
        read("CREATE TEMP TABLE kept (x TEXT)");
        read("INSERT INTO kept VALUES ('kept')");
    }
    EXPECT_EQ(read(mark), "kept");
    EXPECT_EQ(read(mark), "kept");
    // After the release the next read runs on a new connection without the mark and fails with
    // DbError, yet the reader still runs the following statement.
    releaseHeldConnections();
    EXPECT_THROW(read(mark), DbError);
    EXPECT_EQ(read("SELECT 3 AS n"), "3");

    // Left idle, it lets go by itself.
    InterruptibleQuery idle(data().dataLink(), db(), std::chrono::milliseconds(50));
    idle.start(
        isPostgres() ? "SELECT set_config('qv.mark', 'kept', false)" : "CREATE TEMP TABLE kept (x TEXT)", {});
    idle.takeRows();
    QThread::msleep(300);
    // current_setting with true returns null rather than failing for an unknown setting, so
    // PostgreSQL gives an empty text, while SQLite fails because the temporary table went with the
    // old connection.
    idle.start(isPostgres() ? "SELECT current_setting('qv.mark', true)" : "SELECT count(*) FROM temp.kept",
               {});
    if (isPostgres())
        EXPECT_TRUE(idle.takeRows().rows.value(0).value(0).toString().isEmpty());
    else
        EXPECT_THROW(idle.takeRows(), DbError);
}

QV_INSTANTIATE_FOR_ENGINES(ReportTest);

TEST(ReportTemplates, ShippedFilesAreTheDefaults) {
    // QUORVEL_SOURCE_DIR is a string macro joined at compile time with the Report folder that
    // holds the shipped .rtm files.
    const QDir shipped(QStringLiteral(QUORVEL_SOURCE_DIR "/Report"));
    int printing = 0;
    for (const ReportDef& def : reportDefs()) {
        if (def.templateName.isEmpty())
            continue;
        ++printing;
        const layout::LayoutTemplate defaults = defaultReportTemplate(def);
        // Landscape is expected for list definitions other than the two money lists TFrmSKMXB and
        // TFrmFKMXB, and portrait for every other printed definition.
        EXPECT_EQ(defaults.page.width > defaults.page.height,
                  def.kind == ReportKind::List && def.key != "TFrmSKMXB" && def.key != "TFrmFKMXB")
            << "goods detail lists print in landscape";
        const layout::LayoutTemplate file = layout::loadTemplate(shipped.filePath(def.templateName + ".rtm"));
        // Comparing serialized forms checks the whole loaded file against the default built from
        // the definition.
        EXPECT_EQ(layout::serializeTemplate(file), layout::serializeTemplate(defaults))
            << def.templateName.toStdString() << ".rtm differs: run make_default_templates Report";
    }
    // Exactly twelve definitions name a template; the rest are skipped above.
    EXPECT_EQ(printing, 12);
}

} // namespace
} // namespace qv::test
