// What an operator arranges in a report window and what a summary's row
// opens: layouts kept per operator and window, relative periods, drill-downs
// checked by the rows their targets show, and the paper a wide print takes.
#include "core/clock.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/sql.h"
#include "report_fixture.h"
#include "reports/reportcontroller.h"
#include "reports/reportlayout.h"
#include "support/recording_dialogs.h"

#include <QSqlQuery>
#include <atomic>
#include <thread>

namespace qv::test {
namespace {

class LayoutTest : public ReportCompanyTest {
protected:
    LayoutTest() : ReportCompanyTest(QDateTime(QDate(2026, 12, 13), QTime(10, 0))) {}

    static QStringList column(const DataTable& t, const QString& field) {
        QStringList out;
        for (int r = 0; r < t.rows.size(); ++r)
            out << t.value(r, field).toString();
        return out;
    }

    static int rowOf(const ReportController& c, const QStringList& fields, const QStringList& codes) {
        for (int r = 0; r < c.result().rows.size(); ++r) {
            bool all = true;
            for (int i = 0; i < fields.size(); ++i)
                all = all && c.result().value(r, fields[i]).toString() == codes[i];
            if (all)
                return r;
        }
        return -1;
    }

};

ReportLayout arranged(const ReportDef& def, const QString& firstField, const QString& code) {
    ReportLayout l = defaultLayout(def);
    l.columns = {{firstField, 140}, {"Amt", 0}};
    l.sortField = "Amt";
    l.sortDescending = true;
    l.dateChecked = true;
    l.period = {PeriodKind::LastMonth, {}, {}};
    l.filterChecked[0] = true;
    l.filterCodes[0] = code;
    return l;
}

TEST_P(LayoutTest, LayoutsAreKeptPerOperatorAndWindow) {
    const ReportDef& summary = *reportDef("TFrmXSFHHZTJB");
    const ReportDef& list = *reportDef("TFrmCGJHMXB");
    const ReportLayout a1 = arranged(summary, "Goods_name", "S1");
    const ReportLayout a2 = arranged(summary, "Goods_no", "S2");
    ReportLayout b1 = arranged(list, "BillNo", "G01");
    b1.choice = 2;
    saveReportLayout(db(), "0001", summary.key, a1);
    saveReportLayout(db(), "0002", summary.key, a2);
    saveReportLayout(db(), "0001", list.key, b1);
    // Saving again replaces the row: one layout per operator and window.
    saveReportLayout(db(), "0001", summary.key, a1);

    EXPECT_EQ(loadReportLayout(db(), "0001", summary), a1);
    EXPECT_EQ(loadReportLayout(db(), "0002", summary), a2);
    EXPECT_EQ(loadReportLayout(db(), "0001", list), b1);
    EXPECT_FALSE(loadReportLayout(db(), "0002", list).has_value());
    QSqlQuery count = runSql(db(), "SELECT count(*) FROM ReportLayouts");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 3);

    // "恢复默认" forgets only that operator's layout of that window.
    forgetReportLayout(db(), "0001", summary.key);
    EXPECT_FALSE(loadReportLayout(db(), "0001", summary).has_value());
    EXPECT_EQ(loadReportLayout(db(), "0002", summary), a2);
    EXPECT_EQ(loadReportLayout(db(), "0001", list), b1);
}

// The same operator closing the same report at two workstations at once:
// neither gets an error, and one whole layout stays.
TEST_P(LayoutTest, TwoWorkstationsSavingAtOnceLeaveOneLayout) {
    const ReportDef& summary = *reportDef("TFrmXSFHHZTJB");
    const ReportLayout layouts[2] = {arranged(summary, "Goods_name", "S1"), arranged(summary, "Goods_no", "S2")};
    const DataLink link = database().link();
    std::atomic<int> ready{0};
    QStringList errors[2];
    const auto workstation = [&](int w) {
        const QString name = QStringLiteral("layouts-%1").arg(w);
        {
            const QSqlDatabase own = openConnection(link, name);
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round)
                try {
                    saveReportLayout(own, "0001", summary.key, layouts[w]);
                } catch (const std::exception& e) {
                    errors[w] << errorText(e);
                }
        }
        closeConnection(name);
    };
    std::thread first(workstation, 0);
    std::thread second(workstation, 1);
    first.join();
    second.join();
    EXPECT_EQ(errors[0] + errors[1], QStringList{});
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM ReportLayouts").toInt(), 1);
    const std::optional<ReportLayout> kept = loadReportLayout(db(), "0001", summary);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept == layouts[0] || *kept == layouts[1]);
}

TEST_P(LayoutTest, ALayoutSetsTheFiltersColumnsAndSortOfARun) {
    auto c = report("TFrmXSFHHZTJB");
    ReportLayout l = arranged(c->def(), "Goods_name", "S1");
    l.period = {PeriodKind::ThisMonth, {}, {}};
    l.sortDescending = false; // against the statement's goods order
    c->applyLayout(l);
    EXPECT_EQ(c->dateFrom(), QDate(2026, 12, 1));
    EXPECT_EQ(c->dateTo(), QDate(2026, 12, 31));
    EXPECT_EQ(c->filterName(0), "一号仓");
    ASSERT_TRUE(c->run());
    const DataTable grid = c->gridTable();
    ASSERT_EQ(grid.columns.size(), 2);
    EXPECT_EQ(grid.columns[0].field, "Goods_name");
    EXPECT_EQ(column(grid, "Goods_name"), (QStringList{"扳手", "螺丝刀"})) << "by amount";
    EXPECT_EQ(column(grid, "Amt"), (QStringList{"20", "26.97"}));
    EXPECT_EQ(grid.totals.value(1), "46.97");
    EXPECT_EQ(c->layout(), l) << "what is applied is what would be kept";

    // Back to the default: the definition's columns, the statement's order at
    // once, no filter.
    c->applyLayout(defaultLayout(c->def()));
    EXPECT_EQ(column(c->gridTable(), "Goods_no"), (QStringList{"G01", "G02"}));
    EXPECT_FALSE(c->dateChecked());
    EXPECT_FALSE(c->filterChecked(0));
    ASSERT_TRUE(c->run());
    EXPECT_EQ(c->gridTable().columns.size(), c->def().gridFields.size());
    EXPECT_EQ(column(c->gridTable(), "Goods_no"), (QStringList{"G01", "G02"}));
}

TEST(Periods, RelativePeriodsResolveAgainstToday) {
    struct Case {
        PeriodKind kind;
        QDate today;
        QDate from;
        QDate to;
    };
    const QList<Case> cases = {
        {PeriodKind::Today, {2026, 12, 13}, {2026, 12, 13}, {2026, 12, 13}},
        {PeriodKind::ThisMonth, {2026, 12, 13}, {2026, 12, 1}, {2026, 12, 31}},
        {PeriodKind::LastMonth, {2026, 12, 13}, {2026, 11, 1}, {2026, 11, 30}},
        {PeriodKind::LastMonth, {2027, 1, 31}, {2026, 12, 1}, {2026, 12, 31}}, // across the year
        {PeriodKind::LastMonth, {2028, 3, 31}, {2028, 2, 1}, {2028, 2, 29}},   // a leap February
        {PeriodKind::ThisMonth, {2027, 2, 1}, {2027, 2, 1}, {2027, 2, 28}},
        {PeriodKind::Fixed, {2026, 12, 13}, {2026, 5, 1}, {2026, 5, 9}},
    };
    for (const Case& k : cases) {
        const Period period{k.kind, k.kind == PeriodKind::Fixed ? QDate(2026, 5, 1) : QDate(),
                            k.kind == PeriodKind::Fixed ? QDate(2026, 5, 9) : QDate()};
        const DateRange r = resolvePeriod(period, k.today);
        EXPECT_EQ(r.from, k.from) << k.today.toString().toStdString();
        EXPECT_EQ(r.to, k.to) << k.today.toString().toStdString();
    }
}

TEST(Periods, AKeptLayoutSurvivesChangesOfTheProgram) {
    const ReportDef& def = *reportDef("TFrmXSFHMXB");
    ReportLayout l = defaultLayout(def);
    l.period = {PeriodKind::LastMonth, {}, {}};
    l.choice = 2;
    const ReportLayout back = layoutFromJson(def, layoutToJson(l));
    EXPECT_EQ(back, l);
    EXPECT_EQ(back.period.kind, PeriodKind::LastMonth) << "kept relative, not as last month's dates";

    // A column this version no longer has, a filter list of another length and
    // a choice out of range each fall back alone.
    const ReportLayout odd =
        layoutFromJson(def, R"({"columns":[{"field":"Gone","width":9},{"field":"Amt","width":80}],
                 "filters":[{"checked":true,"code":"G01"}],"choice":7,"sortField":"Gone",
                 "period":{"kind":"fixed","from":"2026-05-01","to":"2026-05-09"}})");
    EXPECT_EQ(odd.columns, (QList<LayoutColumn>{{"Amt", 80}}));
    EXPECT_EQ(odd.filterChecked, defaultLayout(def).filterChecked);
    EXPECT_EQ(odd.choice, 0);
    EXPECT_TRUE(odd.sortField.isEmpty());
    EXPECT_EQ(odd.period, (Period{PeriodKind::Fixed, {2026, 5, 1}, {2026, 5, 9}}));
    EXPECT_EQ(layoutFromJson(def, "not json"), defaultLayout(def));
    EXPECT_EQ(layoutFromJson(def, R"({"columns":[]})").columns, defaultLayout(def).columns)
        << "a grid without columns is not kept";
}

// Each summary's row opens its target with the source's period and filters;
// the target's rows show that they are the row's.
TEST_P(LayoutTest, ADrillDownOpensTheDetailBehindTheRow) {
    struct Case {
        const char* source;
        bool dated;
        QList<std::pair<int, QString>> filters; // source filters ticked with a code
        QStringList rowFields;
        QStringList rowCodes;
        const char* target;
        QStringList bills; // BillNo of the target's rows
    };
    const QList<Case> cases = {
        // The warehouse has no filter in the detail list: it is carried as a condition.
        {"TFrmXSFHHZTJB", true, {{0, "S1"}}, {"Goods_no"}, {"G01"}, "TFrmXSFHMXB", {"FH2026120200010001"}},
        {"TFrmXSTHHZTJB", true, {{1, "K1"}}, {"Goods_no"}, {"G01"}, "TFrmXSFHMXB", {"XT2026120600010001"}},
        // Undated: every bill of the goods, of the summary's type only.
        {"TFrmCGJHHZTJB",
         false,
         {},
         {"Goods_no"},
         {"G01"},
         "TFrmCGJHMXB",
         {"CG2026110100010001", "CG2026120100010001"}},
        {"TFrmCGJHHZTJB", false, {{2, "Y2"}}, {"Goods_no"}, {"G01"}, "TFrmCGJHMXB", {"CG2026120100010001"}},
        // The warehouse summaries open the stock ledger of the goods (a row per line).
        {"TFrmLLBillHZTJB",
         true,
         {{0, "S1"}},
         {"Goods_no"},
         {"G02"},
         "TFrmCKHPMXZ",
         {"FH2026120200010001", "LL2026120300010001", "LL2026120300010001", "TL2026120400010001"}},
        {"TFrmCKSFYLB",
         true,
         {},
         {"Stock_no", "Goods_no"},
         {"S2", "G01"},
         "TFrmCKHPMXZ",
         {"DB2026121000010001", "DB2026121100010001"}},
        // Money and partner summaries open the partner's ledger.
        {"TFrmSKBillHZTJB",
         true,
         {},
         {"Cust_No"},
         {"K1"},
         "TFrmYSZKMXZ",
         {"FH2026120200010001", "XT2026120600010001", "SK2026120200010001"}}, // in posting order
        {"TFrmYFZKHZTJ", true, {}, {"Cust_No"}, {"P1"}, "TFrmYFZKMXZ", {"FK2026120200010001"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.source) + " -> " + k.target);
        auto source = report(k.source);
        source->setDateChecked(k.dated);
        source->setDateRange({2026, 12, 1}, {2026, 12, 31});
        for (const auto& [filter, code] : k.filters) {
            source->setFilterChecked(filter, true);
            source->setFilterCode(filter, code);
        }
        ASSERT_TRUE(source->run());
        const int row = rowOf(*source, k.rowFields, k.rowCodes);
        ASSERT_GE(row, 0);
        const std::optional<DrillRequest> request = source->drillRequest(row);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->target, k.target);

        auto target = report(request->target);
        target->applyDrill(*request);
        ASSERT_TRUE(target->hasRequiredPicks());
        ASSERT_TRUE(target->run());
        QStringList bills = column(target->result(), "BillNo");
        bills.removeAll("当前余额");
        bills.removeIf([](const QString& b) { return b.startsWith("CS"); }); // an opening row
        EXPECT_EQ(bills, k.bills);
    }
}

TEST_P(LayoutTest, ADrillDownCarriesWhatTheTargetCannotFilterIntoItsHeader) {
    auto source = report("TFrmCGJHHZTJB");
    source->setDateChecked(true);
    source->setDateRange({2026, 11, 1}, {2026, 11, 30});
    source->setFilterChecked(0, true);
    source->setFilterCode(0, "S1");
    source->setFilterChecked(1, true);
    source->setFilterCode(1, "P1");
    ASSERT_TRUE(source->run());
    const auto request = source->drillRequest(rowOf(*source, {"Goods_no"}, {"G01"}));
    ASSERT_TRUE(request.has_value());
    auto target = report(request->target);
    target->applyDrill(*request);
    EXPECT_EQ(target->choice(), 1) << "进货, the summary's type";
    EXPECT_EQ(target->filterName(0), "螺丝刀");
    EXPECT_EQ(target->filterName(1), "华东五金厂");
    ASSERT_EQ(target->fixedConditions().size(), 1);
    ASSERT_TRUE(target->run());
    EXPECT_EQ(target->otherConditions(), "仓库：一号仓；类别：进货");
    // The header says what the run applied, not what was ticked after it.
    target->setFilterChecked(1, false);
    const layout::ReportData printed = target->printData({2026, 12, 13});
    EXPECT_EQ(printed.labels.value("Conditions"), "仓库：一号仓；类别：进货");
    EXPECT_EQ(printed.labels.value("PartnerName"), "华东五金厂");
    EXPECT_EQ(printed.labels.value("DateFrom"), "20261101");

    // A warehouse summary without a warehouse opens the stock ledger waiting
    // for one, rather than warning on its own.
    auto requisitions = report("TFrmLLBillHZTJB");
    ASSERT_TRUE(requisitions->run());
    const auto open = requisitions->drillRequest(0);
    ASSERT_TRUE(open.has_value());
    auto ledger = report(open->target);
    ledger->applyDrill(*open);
    EXPECT_FALSE(ledger->hasRequiredPicks());
    EXPECT_EQ(ledger->filterCode(1), "G02");
    EXPECT_EQ(ledger->dateFrom(), kEarliestDay) << "an undated summary counts every day";

    // Lists open their bills; they drill nowhere.
    auto list = report("TFrmSKMXB");
    ASSERT_TRUE(list->run());
    EXPECT_FALSE(list->drillRequest(0).has_value());
    EXPECT_EQ(list->openableBillNo(0), "SK2026111000010001");
}

QList<TableColumn> widened(const ReportDef& def, const QStringList& fields, int extra) {
    QList<TableColumn> out = def.tableColumns(fields);
    out.first().chars += extra;
    return out;
}

TEST(WidePrint, ColumnsTakeTheFirstPaperTheyFit) {
    const ReportDef& summary = *reportDef("TFrmXSFHHZTJB"); // portrait by definition
    const ReportDef& list = *reportDef("TFrmXSFHMXB");      // landscape by definition
    struct Case {
        const ReportDef* def;
        QList<TableColumn> columns;
        bool landscape;
        bool scaled;
    };
    const QList<Case> cases = {
        {&summary, summary.tableColumns(summary.gridFields), false, false},
        {&summary, widened(summary, summary.gridFields, 30), true, false},
        {&summary, widened(summary, summary.gridFields, 120), true, true},
        {&list, list.tableColumns({"Cust_Name"}), true, false}, // never narrower than its definition
        {&list, list.tableColumns(layoutFields(list)), true, false},
        {&list, widened(list, layoutFields(list), 60), true, true},
    };
    for (const Case& k : cases) {
        const PrintFit fit = fitPrint(*k.def, k.columns);
        EXPECT_EQ(fit.landscape, k.landscape) << k.def->key.toStdString() << k.columns.size();
        EXPECT_EQ(fit.scale < 1, k.scaled) << k.def->key.toStdString() << k.columns.size();
        const layout::LayoutTemplate t = fittedReportTemplate(*k.def, k.columns);
        EXPECT_EQ(t.page.width, k.landscape ? 297 : 210);
        // Every column is on the paper, the last one ending at the margin; a
        // scaled print shrinks its texts with its columns.
        const layout::Band* detail = t.band(layout::BandKind::Detail);
        ASSERT_EQ(detail->items.size(), k.columns.size());
        EXPECT_NEAR(detail->items.last().rect.right(), t.page.contentWidth(), 0.01);
        EXPECT_NEAR(detail->items.first().font.pointSize, 9 * fit.scale, 0.01);
    }
}

QV_INSTANTIATE_FOR_ENGINES(LayoutTest);

} // namespace
} // namespace qv::test
