/*
 * Tests that the stored stock, partner and sales sums (month, year and day tables) equal sums
 * recomputed from the ledger rows after every writer of those rows: posting, unposting, money
 * bills, opening balances and the failed-posting tool. It also checks that the month-sum check
 * finds and repairs hand changes, and that schema upgrades from older versions create, fill and
 * re-index the tables and report progress. storedSums and ledgerSums render the eight tables in
 * the same text form, so one string comparison covers all of them. expectSumsMatchLedgers then
 * also runs every analysis and every summary report and compares their rows with plain queries
 * over the views, covering the paths that read the sums.
 */
#include "core/schema.h"
#include "core/sql.h"
#include "maintenance/datacheck.h"
#include "maintenance/failedposting.h"
#include "maintenance/rebuild.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "reports/analysisdefs.h"
#include "reports/ledgerdefs.h"
#include "reports/reportcontroller.h"
#include "reports/reportledgers.h"
#include "support/recording_dialogs.h"

#include <functional>

namespace qv::test {
namespace {

// The stored sums against sums written out here over the ledger rows: each
// table as text, one line per key that holds anything, figures at their
// precision. A key whose sums went back to zero may stay stored.
QString storedSums(const QSqlDatabase& db) {
    // Each entry pairs a statement with the number of leading key columns; the remaining columns
    // are figures.
    const QList<std::pair<QString, int>> tables = {
        {"SELECT Goods_no, Stock_no, YM, RuKuQty, ChuKuQty, RuKuAmt, ChuKuAmt FROM StockMonthSum", 3},
        {"SELECT Goods_no, Stock_no, Y, RuKuQty, ChuKuQty, RuKuAmt, ChuKuAmt FROM StockYearSum", 3},
        {"SELECT Cust_No, YM, 借方发生, 贷方发生 FROM YingShouMonthSum", 2},
        {"SELECT Cust_No, YM, 借方发生, 贷方发生 FROM YingFuMonthSum", 2},
        {"SELECT Cust_No, Y, 借方发生, 贷方发生 FROM YingShouYearSum", 2},
        {"SELECT Cust_No, Y, 借方发生, 贷方发生 FROM YingFuYearSum", 2},
        {"SELECT Day, BillType, Goods_no, Stock_no, Cust_No, Qty, Amt, 毛利润, LineCount FROM SalesDaySum",
         5},
        {"SELECT BillType, YM, Goods_no, Qty, Amt, LineCount FROM GoodsMonthSum", 3},
    };
    QStringList out;
    for (const auto& [select, keys] : tables) {
        QStringList lines;
        QSqlQuery q = runSql(db, select + " ORDER BY 1, 2, 3");
        while (q.next()) {
            QStringList line;
            bool any = false;
            // Keys are kept as text and figures printed to four decimals, the same form ledgerSums
            // produces.
            for (int i = 0; i < q.record().count(); ++i) {
                if (i < keys) {
                    line << q.value(i).toString();
                    continue;
                }
                const double v = q.value(i).toDouble();
                // A row whose figures are all within 1e-9 of zero is left out, so a key whose
                // stored sums went back to zero matches a ledger that has no rows for it.
                any = any || std::abs(v) > 1e-9;
                // Adding 0.0 turns a negative zero into positive zero, so it prints without a
                // minus sign.
                line << QString::number(v + 0.0, 'f', 4);
            }
            if (any)
                lines << line.join(' ');
        }
        // The separator marks each table's end, so rows cannot shift from one table to the next
        // unnoticed.
        out << lines.join('\n') << "--";
    }
    return out.join('\n');
}

QString ledgerSums(const QSqlDatabase& db) {
    // Balance rows carry balances rather than movements, so they are excluded from every movement
    // sum.
    const QString notBalance = " WHERE BillNo <> '当前余额'";
    const QString partner =
        "SELECT Cust_No, %2, sum(借方发生), sum(贷方发生) FROM %1" + notBalance + " GROUP BY Cust_No, %2";
    const QString stock =
        "SELECT Goods_no, Stock_no, %1, sum(RuKuQty), sum(ChuKuQty),"
        " sum(money_round(RuKuQty * Price)), sum(money_round(ChuKuQty * Price)) FROM CKMXZ" +
        notBalance + " GROUP BY Goods_no, Stock_no, %1";
    const QList<std::pair<QString, int>> tables = {
        {stock.arg("substr(BillNo,3,6)"), 3},
        {stock.arg("substr(BillNo,3,4)"), 3},
        {partner.arg("YingShouZKMXZ", "substr(BillNo,3,6)"), 2},
        {partner.arg("YingFuZKMXZ", "substr(BillNo,3,6)"), 2},
        {partner.arg("YingShouZKMXZ", "substr(BillNo,3,4)"), 2},
        {partner.arg("YingFuZKMXZ", "substr(BillNo,3,4)"), 2},
        {"SELECT substr(m.BillNo,3,8), substr(m.BillNo,1,2), d.Goods_no, m.Stock_no, m.Cust_No, sum(d.Qty),"
         " sum(money_round(d.Qty * d.Price * d.ZheKou) * CASE WHEN m.BillNo LIKE 'XT%' THEN -1 ELSE 1 END),"
         " sum(money_round(money_round(d.Qty * d.Price * d.ZheKou) - d.Qty * d.AvgPrice)"
         " * CASE WHEN m.BillNo LIKE 'XT%' THEN -1 ELSE 1 END), count(*)"
         " FROM CRBillM m JOIN CRBillD d ON d.BillNo = m.BillNo WHERE m.PostFlag = '已记帐'"
         " AND substr(m.BillNo,1,2) IN ('FH','XT')"
         " GROUP BY substr(m.BillNo,3,8), substr(m.BillNo,1,2), d.Goods_no, m.Stock_no, m.Cust_No",
         5},
        // The figures the goods summaries show of a line.
        {"SELECT substr(BillNo,1,2), substr(BillNo,3,6), Goods_no, sum(Qty), sum(Amt), count(*)"
         " FROM ViewCKBillAmt WHERE PostFlag = '已记帐'"
         " AND substr(BillNo,1,2) IN ('CG','CT','FH','XT','LL','TL','RK','DB')"
         " GROUP BY substr(BillNo,1,2), substr(BillNo,3,6), Goods_no",
         3},
    };
    QStringList out;
    for (const auto& [select, keys] : tables) {
        QStringList lines;
        QSqlQuery q = runSql(db, select + " ORDER BY 1, 2, 3");
        while (q.next()) {
            QStringList line;
            bool any = false;
            for (int i = 0; i < q.record().count(); ++i) {
                if (i < keys) {
                    line << q.value(i).toString();
                    continue;
                }
                const double v = q.value(i).toDouble();
                any = any || std::abs(v) > 1e-9;
                line << QString::number(v + 0.0, 'f', 4);
            }
            if (any)
                lines << line.join(' ');
        }
        out << lines.join('\n') << "--";
    }
    return out.join('\n');
}

class MonthSumsTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addStock("01");
        addStock("02");
        addSupplier("S1");
        addCustomer("C1", 120);
        addCustomer("C2");
        for (const char* g : {"G1", "G2", "G3"})
            addGoods(g);
    }
    // Every posting and unposting goes through PostingService under the same operator.
    void post(const QString& billNo) { PostingService(db()).postGoodsBill(billNo, "张三"); }
    void unpost(const QString& billNo) { PostingService(db()).unpostGoodsBill(billNo, "张三"); }
    // Upgrades the database, answering what the start-up was told: "done/total what".
    QStringList upgradeTelling() {
        QStringList told;
        // The callback records "done/total what"; it is reset afterwards because it captures the
        // local list by reference.
        schema::setUpgradeProgress([&](int done, int total, const QString& what) {
            told << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(what);
        });
        schema::ensureSchema(db());
        schema::setUpgradeProgress({});
        return told;
    }
    void expectSumsMatchLedgers() {
        const QString ledger = ledgerSums(db());
        EXPECT_EQ(storedSums(db()), ledger);
        EXPECT_GT(ledger.size(), 12) << "the case left the ledgers empty";
        expectSalesReportsAsFromTheLines();
    }
    // "key|figure|..." per row, to the cent.
    static QStringList cents(const QList<QVariantList>& rows) {
        QStringList out;
        for (const QVariantList& row : rows) {
            // The first column is kept as text and every later one printed to cents, with negative
            // zero normalised.
            QStringList cells{row.value(0).toString()};
            for (qsizetype i = 1; i < row.size(); ++i)
                cells << QString::number(row.at(i).toDouble() + 0.0, 'f', 2);
            out << cells.join(u'|');
        }
        return out;
    }
    static QList<QVariantList> rowsOf(QSqlQuery q) {
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        return rows;
    }
    // The analyses and the sales summaries read the day sums (and the lines
    // of the bills not posted): the same rows as the lines give.
    void expectSalesReportsAsFromTheLines() {
        const QDate from(2026, 1, 1), to(2026, 3, 31);
        // Each analysis period is paired with the view column that groups it.
        const QList<std::pair<AnalysisPeriod, QString>> periods = {{AnalysisPeriod::Day, "YYYYMMDD"},
                                                                   {AnalysisPeriod::TenDays, "YYYYMMXX"},
                                                                   {AnalysisPeriod::Month, "YYYYMM"}};
        for (const AnalysisDef& analysis : analysisDefs())
            for (const auto& [period, key] : periods)
                for (int choice = 0; choice < 3; ++choice) {
                    SCOPED_TRACE(analysis.key.toStdString() + " " + key.toStdString() + " " +
                                 std::to_string(choice));
                    // For every analysis, period and each of three choices, over the first quarter
                    // of 2026.
                    ReportDef def = analysisReportDef(analysis);
                    setAnalysisPeriod(def, period);
                    ReportController report(def, data(), dialogs, nullptr);
                    report.setChoice(choice);
                    report.setDateChecked(true);
                    report.setDateRange(from, to);
                    ASSERT_TRUE(report.run());
                    // The expected rows group the sales view by the period key with the condition
                    // the report's chosen bill types and dates give.
                    const QString select =
                        "SELECT " + key + ", sum(" + analysis.valueField + ") FROM View销售统计";
                    EXPECT_EQ(cents(report.result().rows),
                              cents(rowsOf(runSql(db(), select,
                                                  billTypeCondition(report.chosenBillTypes(), from, to),
                                                  " GROUP BY " + key + " ORDER BY " + key))));
                }
        expectSummariesAsFromTheLines();
    }
    // The goods summaries read the month sums without a filter, the day sums
    // for sales by a filter those keep, the lines otherwise; the days at the
    // ends of the period and the bills not posted always from the lines. The
    // same rows as the lines give, whichever is read.
    void expectSummariesAsFromTheLines() {
        struct Period {
            const char* name;
            QDate from, to;
        };
        const QList<Period> periods = {
            {"whole months", {2026, 2, 1}, {2026, 3, 31}},
            {"partial ends", {2026, 1, 15}, {2026, 3, 10}},
            {"partial start", {2026, 2, 10}, {2026, 3, 31}},
            {"one day", {2026, 3, 5}, {2026, 3, 5}},
            {"all dates", {}, {}},
        };
        struct Filter {
            int filter; // -1: none
            const char* code;
            const char* reads; // the sums table read, "" for the lines
        };
        int summaries = 0;
        for (const ReportDef& def : reportDefs()) {
            // Only report definitions with stored sums are checked here; they are counted and
            // exactly eight are expected.
            if (def.storedSums.from.isEmpty())
                continue;
            ++summaries;
            // A summary counts as sales when its bill types are just FH or just XT.
            const bool sales = def.billTypes == QStringList{"FH"} || def.billTypes == QStringList{"XT"};
            // Without a filter the month sums are read; with filter 0 set to 01 sales read the day
            // sums and the others read the lines.
            QList<Filter> filters = {{-1, "", "GoodsMonthSum"}, {0, "01", sales ? "SalesDaySum" : ""}};
            if (def.filters.size() > 1)
                filters << Filter{1, sales ? "C1" : "S1", sales ? "SalesDaySum" : ""};
            if (sales) // the sums keep no salesman
                filters << Filter{2, "Y1", ""};
            for (const Period& period : periods)
                for (const Filter& filter : filters) {
                    SCOPED_TRACE(def.key.toStdString() + " " + period.name + " filter " +
                                 std::to_string(filter.filter) + " " + filter.code);
                    ReportController report(def, data(), dialogs, nullptr);
                    report.setDateChecked(period.from.isValid());
                    if (period.from.isValid())
                        report.setDateRange(period.from, period.to);
                    if (filter.filter >= 0) {
                        report.setFilterChecked(filter.filter, true);
                        report.setFilterCode(filter.filter, QString::fromLatin1(filter.code));
                    }
                    // The statement must name exactly the sums table listed for the case, or none
                    // when the lines are read.
                    for (const char* table : {"GoodsMonthSum", "SalesDaySum"})
                        EXPECT_EQ(report.statement().contains(QLatin1String(table)),
                                  qstrcmp(table, filter.reads) == 0)
                            << table;
                    ASSERT_TRUE(report.run());
                    // Only goods, quantity and amount are compared, since the report's other
                    // columns vary by definition.
                    const int goods = report.result().columnIndex("Goods_no");
                    const int qty = report.result().columnIndex("Qty");
                    const int amt = report.result().columnIndex("Amt");
                    QList<QVariantList> shown;
                    for (const QVariantList& row : report.result().rows)
                        shown << QVariantList{row.value(goods), row.value(qty), row.value(amt)};
                    EXPECT_EQ(cents(shown),
                              cents(rowsOf(runSql(db(), def.select, report.condition(), def.tail))));
                }
        }
        EXPECT_EQ(summaries, 8);
    }
    // Purchases and sales over two months.
    void postBasics() {
        // Purchases and sales in February and March, on the two stocks and both customers.
        for (const char* billNo :
             {"CG2026020300010001", "FH2026021000010001", "CG2026030200010001", "FH2026030500010001"})
            post(billNo);
    }
    RecordingDialogs dialogs;
};

TEST_P(MonthSumsTest, StoredSumsFollowEveryWriterOfTheLedgers) {
    addGoodsBill("CG2026020300010001", "01", "S1", {{"G1", 10, 2.5}, {"G2", 4, 1.25}, {"G1", 2, 2.0}});
    addGoodsBill("FH2026021000010001", "01", "C1", {{"G1", 3, 4.0, 0, 0.9}, {"G2", 1, 3.333}});
    addGoodsBill("CG2026030200010001", "02", "S1", {{"G3", 7, 1.1}});
    addGoodsBill("FH2026030500010001", "02", "C2", {{"G3", 2, 2.2}});
    addGoodsBill("XT2026030600010001", "01", "C1", {{"G1", 1, 4.0}});
    addGoodsBill("DB2026030700010001", "01", "02", {{"G2", 2, 0, 1.25}});
    addGoodsBill("PD2026030800010001", "01", "", {{"G1", 0, 0, 2.4, 1, 8.5, 9}});
    addGoodsBill("TJ2026030900010001", "", "", {{"G3", 1.5}});
    // Dated January but posted after the March bills, so earlier months' sums must change.
    addGoodsBill("CG2026011500010001", "01", "S1", {{"G2", 6, 1.0}}); // back-dated
    addGoodsBill("FH2026031100010001", "01", "C1", {{"G1", 1, 5.0}, {"G2", 1, 2.0}});
    addGoodsBill("CT2026031000010001", "01", "S1", {{"G1", 1, 2.555}});
    addGoodsBill("LL2026022000010001", "01", "", {{"G2", 2, 0, 1.333}});
    // Never posted, so it must stay out of both the stored and the recomputed sums.
    addGoodsBill("LL2026022500010001", "01", "", {{"G1", 1, 0, 2.5}}); // never posted
    addGoodsBill("TL2026031200010001", "01", "", {{"G2", 1, 0, 1.333}});
    addGoodsBill("RK2026012000010001", "02", "", {{"G3", 3, 0, 1.115}});
    addMoneyBill("SK2026031200010001", "C1", 20.5);
    addMoneyBill("FK2026031200010001", "S1", 15.25);

    // The cases run in order on one database, each building on the state the earlier ones left,
    // with the sums checked after each.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const QList<Case> cases = {
        {"postings over two months", [&] { postBasics(); }},
        {"a return, a transfer",
         [&] {
             post("XT2026030600010001");
             post("DB2026030700010001");
         }},
        {"a stock-taking and a price adjustment",
         [&] {
             post("PD2026030800010001");
             post("TJ2026030900010001");
         }},
        {"a back-dated purchase", [&] { post("CG2026011500010001"); }},
        {"a purchase return, materials out and back, products in",
         [&] {
             for (const char* billNo :
                  {"CT2026031000010001", "LL2026022000010001", "TL2026031200010001", "RK2026012000010001"})
                 post(billNo);
         }},
        {"money bills and opening balances",
         [&] {
             PostingService(db()).postMoneyBill("SK2026031200010001", "张三");
             PostingService(db()).postMoneyBill("FK2026031200010001", "张三");
             // Opening balances for the receivable ledger are booked as of kToday.
             PostingService(db()).bookOpeningBalances(PartnerLedger::Receivable, kToday);
         }},
        {"unpostings",
         [&] {
             unpost("FH2026021000010001");
             unpost("CG2026030200010001");
             unpost("DB2026030700010001");
             unpost("LL2026022000010001");
         }},
        {"posting again after unposting",
         [&] {
             post("FH2026021000010001");
             post("DB2026030700010001");
         }},
        {"the failed-posting tool on a sale and a purchase",
         [&] {
             post("FH2026031100010001");
             post("CG2026030200010001");
             // The tool runs on the sale and purchase just posted, confirming each question.
             for (const char* billNo : {"FH2026031100010001", "CG2026030200010001"}) {
                 dialogs.answer(true);
                 ASSERT_TRUE(FailedPostingTool(db(), dialogs, "李四").removeLedgerEntries(billNo));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        expectSumsMatchLedgers();
    }
    // What the check compares, too.
    dialogs.clear();
    // The built-in check must agree with the comparison above: no rows and only its all-consistent
    // message.
    EXPECT_TRUE(DataCheckController(db(), dialogs).checkMonthSums().rows.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"数据检验完毕，月汇总数据与明细帐一致"});

    dialogs.answer(true);
    // After the confirmed rebuild every sums table must be empty.
    ASSERT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    for (const schema::SumSource& s : schema::sumSources())
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM " + s.table).toInt(), 0) << s.table.toStdString();
}

TEST_P(MonthSumsTest, CheckThreeFindsASumChangedByHandAndRepairsIt) {
    addGoodsBill("CG2026020300010001", "01", "S1", {{"G1", 10, 2.5}});
    addGoodsBill("FH2026021000010001", "01", "C1", {{"G1", 3, 4.0}});
    addGoodsBill("CG2026030200010001", "02", "S1", {{"G3", 7, 1.1}});
    addGoodsBill("FH2026030500010001", "02", "C2", {{"G3", 2, 2.2}});
    postBasics();
    // Three hand changes: G1's February receipt goes from 10 to 15, C2's receivable month sum (2 *
    // 2.2 = 4.4) is deleted, and FH's G3 amount goes from 4.4 to 5.4.
    runSql(db(), "UPDATE StockMonthSum SET RuKuQty = RuKuQty + 5 WHERE Goods_no = 'G1' AND YM = '202602'");
    runSql(db(), "DELETE FROM YingShouMonthSum WHERE Cust_No = 'C2'");
    runSql(db(), "UPDATE GoodsMonthSum SET Amt = Amt + 1 WHERE BillType = 'FH' AND Goods_no = 'G3'");

    // Declining the repair leaves the found differences in place.
    dialogs.answer(false); // look only
    CheckTable found = DataCheckController(db(), dialogs).checkMonthSums();
    QStringList problems;
    for (const QVariantList& row : found.rows)
        problems << QStringList{row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(),
                                row[4].toString()}
                        .join('|');
    // Each row reads table, key, column, stored value and ledger value; the deleted sum has an
    // empty stored value.
    EXPECT_EQ(problems, (QStringList{"库存月汇总|G1 / 01 / 202602|RuKuQty|15|10",
                                     "应收帐款月汇总|C2 / 202603|借方发生||4.4",
                                     "货品月汇总|FH / 202603 / G3|Amt|5.4|4.4"}));
    EXPECT_EQ(dialogs.texts(), QStringList{"月汇总数据与明细帐有3处不符，按明细帐重新计算月汇总数据吗？"});
    EXPECT_NE(storedSums(db()), ledgerSums(db())) << "declining changed nothing";

    dialogs.clear();
    dialogs.answer(true);
    // The repairing run still returns the three differences it found, and its second message
    // reports a clean recheck.
    found = DataCheckController(db(), dialogs).checkMonthSums();
    EXPECT_EQ(found.rows.size(), 3);
    EXPECT_EQ(dialogs.texts().value(1), "月汇总数据已按明细帐重新计算，复查与明细帐一致");
    expectSumsMatchLedgers();
}

// A company from before the stored sums: the upgrade makes the tables and
// fills them from the ledger rows, telling the start-up as it goes.
TEST_P(MonthSumsTest, TheUpgradeFillsTheSumsOfACompanyMadeWithoutThem) {
    addGoodsBill("CG2026020300010001", "01", "S1", {{"G1", 10, 2.5}, {"G2", 3, 1.5}});
    addGoodsBill("FH2026021000010001", "01", "C1", {{"G1", 3, 4.0}});
    addGoodsBill("CG2026030200010001", "02", "S1", {{"G3", 7, 1.1}});
    addGoodsBill("FH2026030500010001", "02", "C2", {{"G3", 2, 2.2}});
    postBasics();
    const QString expected = ledgerSums(db());
    // With every sums table dropped and the version set back to 5, the upgrade must run every step
    // since then.
    for (const schema::SumSource& s : schema::sumSources())
        execDirect(db(), "DROP TABLE " + s.table);
    runSql(db(), "UPDATE SchemaVersion SET Version = 5"); // the version before the sums

    QStringList told = upgradeTelling();
    EXPECT_EQ(storedSums(db()), expected);
    // Nine messages: one "done/8 name" before each of the eight tables, then "8/8 " with no text
    // to mark the end.
    EXPECT_EQ(told.size(), 9);
    EXPECT_EQ(told.value(0), "0/8 正在建立库存月汇总");
    EXPECT_EQ(told.value(1), "1/8 正在建立库存年汇总");
    EXPECT_EQ(told.value(5), "5/8 正在建立货品月汇总");
    EXPECT_EQ(told.value(7), "7/8 正在建立应付帐款年汇总");
    EXPECT_EQ(told.value(8), "8/8 ");

    // Postings go on keeping them.
    addGoodsBill("FH2026031100010001", "01", "C1", {{"G2", 1, 5.0}});
    post("FH2026031100010001");
    expectSumsMatchLedgers();

    // Day sums from before they counted their lines are filled again.
    execDirect(db(), "ALTER TABLE SalesDaySum DROP COLUMN LineCount");
    runSql(db(), "UPDATE SchemaVersion SET Version = 10");
    told = upgradeTelling();
    EXPECT_EQ(told, (QStringList{"0/1 正在建立销售日汇总", "1/1 "}));
    expectSumsMatchLedgers();

    // A company from before the goods month sums gets them filled.
    execDirect(db(), "DROP TABLE GoodsMonthSum");
    // Version 11 without GoodsMonthSum reruns only that fill and ends at the latest version.
    runSql(db(), "UPDATE SchemaVersion SET Version = 11");
    told = upgradeTelling();
    EXPECT_EQ(told, (QStringList{"0/1 正在建立货品月汇总", "1/1 "}));
    EXPECT_EQ(sqlScalar(db(), "SELECT Version FROM SchemaVersion").toInt(), schema::latestVersion());
    expectSumsMatchLedgers();

    // Before the year sums, SQLite's sums tables had a rowid: they are
    // rebuilt in key order with their rows, and the year sums are filled.
    for (const char* table : {"StockYearSum", "YingShouYearSum", "YingFuYearSum"})
        execDirect(db(), "DROP TABLE " + QString::fromLatin1(table));
    // On SQLite, StockMonthSum is recreated as an ordinary rowid table with its rows copied over;
    // the upgrade from 12 must rebuild it and keep those rows.
    if (engineOf(db()) == SqlEngine::Sqlite) {
        execDirect(db(), "ALTER TABLE StockMonthSum RENAME TO Old");
        execDirect(db(),
                   "CREATE TABLE StockMonthSum (Goods_no VARCHAR(20) NOT NULL, Stock_no VARCHAR(8) NOT NULL,"
                   " YM VARCHAR(6) NOT NULL, RuKuQty REAL DEFAULT 0, ChuKuQty REAL DEFAULT 0,"
                   " RuKuAmt REAL DEFAULT 0, ChuKuAmt REAL DEFAULT 0, PRIMARY KEY (Goods_no,Stock_no,YM))");
        execDirect(db(), "INSERT INTO StockMonthSum SELECT * FROM Old");
        execDirect(db(), "DROP TABLE Old");
    }
    runSql(db(), "UPDATE SchemaVersion SET Version = 12");
    told = upgradeTelling();
    EXPECT_EQ(told, (QStringList{"0/3 正在建立库存年汇总", "1/3 正在建立应收帐款年汇总",
                                 "2/3 正在建立应付帐款年汇总", "3/3 "}));
    if (engineOf(db()) == SqlEngine::Sqlite) {
        for (const schema::SumSource& s : schema::sumSources())
            EXPECT_TRUE(sqlScalar(db(), "SELECT sql FROM sqlite_master WHERE name = :n", {{"n", s.table}})
                            .toString()
                            .contains("WITHOUT ROWID"))
                << s.table.toStdString();
    }
    expectSumsMatchLedgers();

    // Before the key-and-day indexes: the key indexes are replaced, each
    // told to the start-up.
    for (const auto& [made, old] :
         {std::pair{"ix_ckmxz_key_day", "ix_ckmxz_key ON CKMXZ (Goods_no,Stock_no)"},
          std::pair{"ix_yingshou_cust_day", "ix_yingshou_cust ON YingShouZKMXZ (Cust_No)"},
          std::pair{"ix_yingfu_cust_day", "ix_yingfu_cust ON YingFuZKMXZ (Cust_No)"}}) {
        // The new indexes are replaced by the older key-only ones, so the upgrade from 13 has all
        // three to redo.
        execDirect(db(), "DROP INDEX " + QString::fromLatin1(made));
        execDirect(db(), "CREATE INDEX " + QString::fromLatin1(old));
    }
    runSql(db(), "UPDATE SchemaVersion SET Version = 13");
    told = upgradeTelling();
    EXPECT_EQ(told, (QStringList{"0/3 正在建立库存明细帐的索引", "1/3 正在建立应收帐款明细帐的索引",
                                 "2/3 正在建立应付帐款明细帐的索引", "3/3 "}));
    for (const char* name : {"ix_ckmxz_key_day", "ix_yingshou_cust_day", "ix_yingfu_cust_day"})
        EXPECT_TRUE(schema::indexExists(db(), QString::fromLatin1(name))) << name;
    for (const char* name : {"ix_ckmxz_key", "ix_yingshou_cust", "ix_yingfu_cust"})
        EXPECT_FALSE(schema::indexExists(db(), QString::fromLatin1(name))) << name;

    // Before the stock sums' period indexes: the month sums' index of the
    // month alone is replaced, the year sums get one.
    execDirect(db(), "DROP INDEX ix_stockmonthsum_period");
    execDirect(db(), "DROP INDEX ix_stockyearsum_period");
    // The month-only index stands in for the period index, and the year sums have none; the
    // upgrade from 14 must replace the first and create the second.
    execDirect(db(), "CREATE INDEX ix_stockmonthsum_ym ON StockMonthSum (YM)");
    runSql(db(), "UPDATE SchemaVersion SET Version = 14");
    told = upgradeTelling();
    EXPECT_EQ(told, (QStringList{"0/2 正在建立库存月汇总的索引", "1/2 正在建立库存年汇总的索引", "2/2 "}));
    EXPECT_TRUE(schema::indexExists(db(), "ix_stockmonthsum_period"));
    EXPECT_TRUE(schema::indexExists(db(), "ix_stockyearsum_period"));
    EXPECT_FALSE(schema::indexExists(db(), "ix_stockmonthsum_ym"));
    expectSumsMatchLedgers();
}

// The in/out overview over years of history reads whole years, whole
// months, a year less its other months, and the movements of partial months:
// every way gives the figures the movements give, in either engine's form of
// the statement.
TEST_P(MonthSumsTest, TheStockOverviewReadsYearsAndMonthsAsTheMovementsGiveThem) {
    // Movements from 2024 to 2026, each one line at price 2.0, spread so the periods below cut
    // years and months in different places.
    const QList<std::tuple<const char*, const char*, double>> bills = {
        {"CG2024021000010001", "G1", 40}, {"FH2024111800010001", "G1", 5}, {"CG2025011200010001", "G2", 30},
        {"FH2025012000010001", "G1", 3},  {"FH2025061500010001", "G2", 4}, {"CG2025063000010001", "G1", 8},
        {"FH2025120100010001", "G1", 2},  {"FH2025123100010001", "G2", 1}, {"CG2026020900010001", "G2", 6},
        {"FH2026021100010001", "G1", 7},  {"FH2026031400010001", "G2", 2},
    };
    for (const auto& [billNo, goods, qty] : bills) {
        const bool sale = QString::fromLatin1(billNo).startsWith("FH");
        addGoodsBill(billNo, "01", sale ? "C1" : "S1", {{goods, qty, 2.0}});
        post(billNo);
    }
    // Unposting and reposting the same sale must leave the sums as if it were posted once; the
    // December sale stays unposted.
    unpost("FH2025061500010001"); // what the sums took out stays out
    post("FH2025061500010001");
    unpost("FH2025120100010001");
    expectSumsMatchLedgers();

    // The reader runs each statement the report builds on the test connection.
    const StatementReader read = [&](const QString& sql, const SqlParams& params) {
        QSqlQuery q = runSql(db(), sql, params);
        return fetchAll(q);
    };
    // Per key: opening, in, out, closing from the movement rows alone.
    const auto fromMovements = [&](const QDate& from, const QDate& to) {
        QStringList figures;
        QSqlQuery q = runSql(
            db(),
            "SELECT Stock_no, Goods_no,"
            " sum(CASE WHEN substr(BillNo,3,8) < :f THEN RuKuQty - ChuKuQty ELSE 0 END),"
            " sum(CASE WHEN substr(BillNo,3,8) BETWEEN :f AND :t THEN RuKuQty ELSE 0 END),"
            " sum(CASE WHEN substr(BillNo,3,8) BETWEEN :f AND :t THEN ChuKuQty ELSE 0 END)"
            " FROM CKMXZ WHERE BillNo <> '当前余额' GROUP BY Stock_no, Goods_no ORDER BY Stock_no, Goods_no",
            {{"f", from.toString("yyyyMMdd")}, {"t", to.toString("yyyyMMdd")}});
        while (q.next()) {
            const double opening = q.value(2).toDouble(), in = q.value(3).toDouble(),
                         out = q.value(4).toDouble();
            figures << QStringList{q.value(0).toString(),    q.value(1).toString(),
                                   QString::number(opening), QString::number(in),
                                   QString::number(out),     QString::number(opening + in - out)}
                           .join('|');
        }
        return figures;
    };
    const QList<std::pair<QDate, QDate>> periods = {
        {QDate(2025, 6, 1), QDate(2025, 6, 30)},   // a month in the middle
        {QDate(2025, 2, 1), QDate(2025, 12, 31)},  // a year less January
        {QDate(2025, 1, 1), QDate(2025, 11, 30)},  // a year less December
        {QDate(2025, 3, 1), QDate(2025, 4, 30)},   // months of a year
        {QDate(2024, 11, 15), QDate(2026, 2, 10)}, // partial months, a part of a year, a whole year
        {QDate(2024, 1, 1), QDate(2025, 12, 31)},  // whole years
        {QDate(2024, 2, 10), QDate(2026, 3, 15)},  // all dates
        {QDate(2025, 12, 31), QDate(2025, 12, 31)},
        {QDate(2026, 4, 1), QDate(2026, 12, 31)}, // after every movement
        {QDate(2023, 1, 1), QDate(2023, 12, 31)}, // before every movement
        {QDate(2023, 12, 1), QDate(2024, 2, 29)}, // across the first movement
        {QDate(2026, 3, 1), QDate(2027, 12, 31)}, // across the last movement
    };
    const ReportDef& def = *reportDef("TFrmCKSFYLB");
    for (const auto& [from, to] : periods)
        for (const OverviewSide side : {OverviewSide::Later, OverviewSide::Earlier})
            for (const SqlEngine form : {SqlEngine::Sqlite, SqlEngine::Postgres}) {
                SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " " +
                             to.toString(Qt::ISODate).toStdString() +
                             (side == OverviewSide::Later ? " later" : " earlier") +
                             (form == SqlEngine::Sqlite ? " sqlite form" : " server form"));
                const FetchedRows got =
                    runLedgerReport(def, {from, to, kToday, {}, engineOf(db()), form}, read, side);
                const int keys = 2;
                QStringList shown;
                for (const QVariantList& row : got.rows) {
                    QStringList cells{row.value(0).toString(), row.value(1).toString()};
                    // Skips the two columns after the keys and takes the next four, compared with
                    // opening, in, out and closing.
                    for (int i = keys + 2; i < keys + 6; ++i)
                        cells << QString::number(row.value(i).toDouble());
                    shown << cells.join('|');
                }
                EXPECT_EQ(shown, fromMovements(from, to));
            }
}

} // namespace

// Every MonthSumsTest runs once per engine.
QV_INSTANTIATE_FOR_ENGINES(MonthSumsTest);

} // namespace qv::test
