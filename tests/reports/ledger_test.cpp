// The ledger kinds on a company whose bills went through the posting
// service: running balances, period overviews from either side, ageing, the
// cost list and the stock alarm.
#include "core/clock.h"
#include "core/sql.h"
#include "posting/postingservice.h"
#include "printing/templatefile.h"
#include "report_fixture.h"
#include "reports/ledgerdefs.h"
#include "reports/reportcontroller.h"
#include "reports/reportledgers.h"
#include "support/recording_dialogs.h"

#include <QDir>
#include <QSqlQuery>

namespace qv::test {
namespace {

// The fixture fixes "today" at 2026-12-31 10:00, and every posting below uses that date.
class LedgerTest : public ReportCompanyTest {
protected:
    LedgerTest() : ReportCompanyTest(QDateTime(QDate(2026, 12, 31), QTime(10, 0))) {}

    // Rows as "field=value" texts of the chosen fields, formatted as shown.
    static QStringList rows(const ReportController& c, const QStringList& fields) {
        // The cells are formatted with the column's own format, so the expectations read as on
        // screen, for example "1,000.00". Cells are joined with '|'.
        const DataTable& t = c.result();
        QStringList out;
        for (const QVariantList& row : t.rows) {
            QStringList cells;
            for (const QString& f : fields) {
                const int at = t.columnIndex(f);
                cells << formatCell(row.value(at), t.columns[at].format);
            }
            out << cells.join(u'|');
        }
        return out;
    }

    static QStringList totals(const ReportController& c) {
        // The totals come from the grid table, and only non-empty total cells are listed, as
        // "field=text".
        const DataTable t = c.gridTable();
        QStringList out;
        for (int col = 0; col < t.columns.size(); ++col)
            if (!t.totals.value(col).isEmpty())
                out << t.columns[col].field + "=" + t.totals[col];
        return out;
    }

    void addCustomer(const QString& code, const QString& name) {
        runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES (:c, :n)", {{"c", code}, {"n", name}});
    }
    // A delivery of one line of G01 worth amount, posted.
    void deliver(const QString& billNo, const QString& cust, double amount) {
        // amount / 10 units at 10 each, so deliver(..., 500) posts 50 units worth 500.00.
        addGoodsBill(db(), billNo, "S1", cust, "Y1", {{"G01", amount / 10, 10, 4}});
        PostingService(db()).postGoodsBill(billNo, "张三", QDate(2026, 12, 31));
    }
    void receive(const QString& billNo, const QString& cust, double amount) {
        addMoneyBill(db(), billNo, cust, amount);
        PostingService(db()).postMoneyBill(billNo, "张三", QDate(2026, 12, 31));
    }

    // The customer of the opening balance of 1000.00, a delivery of 500.00
    // and a receipt of 300.00 in October, and a receipt of 200.00 in November.
    void seedK9() {
        // K9's balance runs 1000, 1500 and 1200 by the end of October, and 1000 after the November
        // receipt.
        addCustomer("K9", "温州商行");
        PostingService(db()).bookOpeningBalance(PartnerLedger::Receivable, "K9", 1000, QDate(2026, 10, 1));
        deliver("FH2026101000010001", "K9", 500);
        receive("SK2026102000010001", "K9", 300);
        receive("SK2026111100010001", "K9", 200);
    }

};

TEST_P(LedgerTest, ReceivableLedgerRunsFromTheOpeningBalance) {
    seedK9();
    auto c = report("TFrmYSZKMXZ");
    c->setDateRange(QDate(2026, 10, 1), QDate(2026, 10, 31));
    c->setFilterCode(0, "K9");
    ASSERT_TRUE(c->run());
    // The receipt of November is after the period: the ledger ends on the
    // balance of October 31, not on today's.
    EXPECT_EQ(rows(*c, {"BillNo", "业务类型", "期初余额", "借方发生", "贷方发生", "期末余额"}),
              (QStringList{"CS202610010001|初始化|0.00|1,000.00|0.00|1,000.00",
                           "FH2026101000010001|销售发货|1,000.00|500.00|0.00|1,500.00",
                           "SK2026102000010001|销售收款|1,500.00|0.00|300.00|1,200.00"}));
    // Opening a bill becomes possible once the run has succeeded.
    EXPECT_TRUE(c->canOpenBill());
    EXPECT_EQ(c->openableBillNo(0), QString()); // an opening balance opens nothing
    EXPECT_EQ(c->openableBillNo(1), "FH2026101000010001");

    // Up to today the last row is today's balance.
    c->setDateRange(QDate(2026, 10, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(c->run());
    EXPECT_EQ(rows(*c, {"期末余额"}).last(), "1,000.00");

    // A period after the last movement: no rows.
    c->setDateRange(QDate(2026, 12, 20), QDate(2026, 12, 31));
    ASSERT_TRUE(c->run());
    EXPECT_TRUE(c->result().rows.isEmpty());
}

TEST_P(LedgerTest, LedgersRefuseToRunWithoutTheirPicks) {
    struct Case {
        const char* key;
        QStringList codes;
        QString message;
    };
    // Empty and whitespace-only codes are both rejected, each with the message for its own filter.
    const QList<Case> cases = {
        {"TFrmCKHPMXZ", {"", "G01"}, "请选择仓库!"},
        {"TFrmCKHPMXZ", {"S1", " "}, "请选择货品名称!"},
        {"TFrmYSZKMXZ", {""}, "请选择客户名称!"},
        {"TFrmYFZKMXZ", {"  "}, "请选择供应商名称!"},
    };
    for (const Case& k : cases) {
        auto c = report(k.key);
        c->setDateRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
        for (int i = 0; i < k.codes.size(); ++i)
            c->setFilterCode(i, k.codes[i]);
        // Clearing the dialogs makes each case count only its own message.
        dialogs.clear();
        EXPECT_FALSE(c->run()) << k.key;
        EXPECT_FALSE(c->hasRun());
        EXPECT_FALSE(c->canOpenBill());
        // A refused run leaves no result and shows exactly one message.
        ASSERT_EQ(dialogs.messages().size(), 1u) << k.key;
        EXPECT_EQ(dialogs.messages().front().text, k.message);
    }
}

TEST_P(LedgerTest, StockLedgerTakesLaterMovementsOutAndOpensTheBillTypesItLists) {
    auto c = report("TFrmCKHPMXZ");
    c->setDateRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    c->setFilterCode(0, "S1");
    c->setFilterCode(1, "G01");
    ASSERT_TRUE(c->run());
    // S1/G01: +10 −2 in November, then these four, then +2 on the 11th.
    EXPECT_EQ(rows(*c, {"Stock_name", "BillNo", "QiChuQty", "RuKuQty", "ChuKuQty", "QiMoQty"}),
              (QStringList{"一号仓|CG2026120100010001|8|5|0|13", "一号仓|FH2026120200010001|13|0|3|10",
                           "一号仓|XT2026120600010001|10|1|0|11", "一号仓|DB2026121000010001|11|0|1|10"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(c->openableBillNo(row).isEmpty());

    // Stock-taking and price adjustment rows open nothing.
    runSql(db(),
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty) "
           "VALUES (:d, 'PD2026120800010001', 'G01', 'S1', 0, 0)",
           {{"d", QDate(2026, 12, 8)}});
    runSql(db(),
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty) "
           "VALUES (:d, 'TJ2026120800010001', 'G01', 'S1', 0, 0)",
           {{"d", QDate(2026, 12, 8)}});
    ASSERT_TRUE(c->run());
    ASSERT_EQ(c->result().rows.size(), 6);
    EXPECT_EQ(c->openableBillNo(4), QString());
    EXPECT_EQ(c->openableBillNo(5), QString());

    // A pair without movements in the period: empty.
    c->setDateRange(QDate(2027, 1, 1), QDate(2027, 1, 31));
    ASSERT_TRUE(c->run());
    EXPECT_TRUE(c->result().rows.isEmpty());
}

TEST_P(LedgerTest, ReceivableSummaryListsEveryPartnerWithABalance) {
    seedK9();
    auto c = report("TFrmYSZKHZTJ");
    c->setDateRange(QDate(2026, 10, 1), QDate(2026, 10, 31));
    ASSERT_TRUE(c->run());
    // K1 and K2 moved only in November and December: listed with their
    // balance of October, zero here; K9's later receipt is added back.
    EXPECT_EQ(rows(*c, {"Cust_No", "Cust_Name", "期初余额", "借方发生", "贷方发生", "期末余额"}),
              (QStringList{"K1|杭州百货|0.00|0.00|0.00|0.00", "K2|宁波商店|0.00|0.00|0.00|0.00",
                           "K9|温州商行|0.00|1,500.00|300.00|1,200.00"}));
    // The total row's label text, padding included, is part of the expected output.
    EXPECT_EQ(totals(*c), (QStringList{"Cust_Name=     合                计", "期初余额=0.00",
                                       "借方发生=1,500.00", "贷方发生=300.00", "期末余额=1,200.00"}));

    // After the last movement: nothing moves, opening equals closing.
    c->setDateRange(QDate(2026, 12, 20), QDate(2026, 12, 31));
    ASSERT_TRUE(c->run());
    // From December 20 on, K9 has only its balance: 1000 + 500 - 300 - 200 = 1000.
    EXPECT_EQ(rows(*c, {"Cust_No", "期初余额", "借方发生", "贷方发生", "期末余额"}).last(),
              "K9|1,000.00|0.00|0.00|1,000.00");
}

// Both ways to the balance at the end of a period give the same figures.
TEST_P(LedgerTest, OverviewsAgreeFromEitherSide) {
    seedK9();
    const QList<QPair<QDate, QDate>> periods = {
        {QDate(2026, 1, 1), QDate(2026, 1, 31)},   // before every movement
        {QDate(2026, 10, 1), QDate(2026, 10, 31)}, // to-date before today with later movements
        {QDate(2026, 12, 1), QDate(2026, 12, 10)},
        {QDate(2026, 12, 20), QDate(2027, 3, 1)},
    };
    for (const char* key : {"TFrmCKSFYLB", "TFrmYSZKHZTJ", "TFrmYFZKHZTJ"}) {
        const ReportDef& def = *reportDef(key);
        for (const auto& [from, to] : periods) {
            // "Today" is passed as 2026-12-31 and no codes are given, so every partner or pair is
            // listed.
            const LedgerRunInput input{from, to, QDate(2026, 12, 31), {}, engineOf(db()), {}};
            const StatementReader read = [&](const QString& sql, const SqlParams& params) {
                QSqlQuery q = runSql(db(), sql, params);
                return fetchAll(q);
            };
            const FetchedRows later = runLedgerReport(def, input, read, OverviewSide::Later);
            const FetchedRows earlier = runLedgerReport(def, input, read, OverviewSide::Earlier);
            // Requiring rows keeps the comparison from passing on two empty results.
            ASSERT_FALSE(later.rows.isEmpty()) << key;
            ASSERT_EQ(later.rows.size(), earlier.rows.size()) << key;
            for (int r = 0; r < later.rows.size(); ++r)
                for (int col = 0; col < later.rows[r].size(); ++col)
                    EXPECT_EQ(later.rows[r][col].toString(), earlier.rows[r][col].toString())
                        << key << " " << from.toString().toStdString() << " row " << r << " col " << col;
        }
    }
}

TEST_P(LedgerTest, StockOverviewTakesLaterMovementsOutAndSubCategoriesIn) {
    // Category T1 holds G01 and, through its sub-category T2, G03.
    for (const QStringList& t : QList<QStringList>{{"T1", "五金", "0000"}, {"T2", "钳类", "T1"}})
        runSql(db(), "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES (:a, :b, :c)",
               {{"a", t[0]}, {"b", t[1]}, {"c", t[2]}});
    // The tree rows link each category to itself and T1 to T2, so a T1 filter reaches G03 through
    // the tree.
    for (const QStringList& t : QList<QStringList>{{"T1", "T1"}, {"T2", "T2"}, {"T1", "T2"}})
        runSql(db(), "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES (:a, :a, :b)",
               {{"a", t[0]}, {"b", t[1]}});
    runSql(db(), "UPDATE goods SET GoodsType_no = 'T1' WHERE Goods_no = 'G01'");
    runSql(db(), "UPDATE goods SET GoodsType_no = 'T2' WHERE Goods_no = 'G03'");

    auto c = report("TFrmCKSFYLB");
    c->setDateRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    ASSERT_TRUE(c->run());
    const QStringList fields{"Stock_no", "Goods_no", "Goods_name", "QiChuQty",
                             "RuKuQty",  "ChuKuQty", "QiMoQty"};
    const QStringList all = rows(*c, fields);
    // S1/G01 goes from 8 with +6 and -4 to 10.
    EXPECT_TRUE(all.contains("S1|G01|螺丝刀|8|6|4|10")) << all.join('\n').toStdString();
    EXPECT_EQ(all.size(), 5);

    // Filter 1 is the goods category and filter 0 the warehouse.
    c->setFilterChecked(1, true);
    c->setFilterCode(1, "T1");
    ASSERT_TRUE(c->run());
    QStringList goods = rows(*c, {"Goods_no"});
    goods.removeDuplicates();
    EXPECT_EQ(goods, (QStringList{"G01", "G03"}));

    c->setFilterChecked(0, true);
    c->setFilterCode(0, "S2");
    ASSERT_TRUE(c->run());
    EXPECT_EQ(rows(*c, {"Stock_no", "Goods_no"}), (QStringList{"S2|G01", "S2|G03"}));
    EXPECT_EQ(c->gridTable().totals.size(), c->def().gridFields.size()) << "a total cell per grid column";
}

TEST_P(LedgerTest, AlarmOnlyOutsideDifferentLimits) {
    struct Case {
        const char* goods;
        double max, min, stock;
        bool alarm;
    };
    // An alarm is expected when stock is above max or below min, not at either limit. None is
    // expected when both limits are 0 or when min equals max.
    const QList<Case> cases = {
        {"A1", 100, 10, 100, false}, {"A2", 100, 10, 101, true}, {"A3", 100, 10, 9, true},
        {"A4", 100, 10, 10, false},  {"A5", 0, 0, 5, false},     {"A6", 50, 50, 60, false},
    };
    for (const Case& k : cases)
        runSql(
            db(),
            "INSERT INTO goods (Goods_no, Goods_name, StockMax, StockMin, StockSum) VALUES (:g, '测试', :a, "
            ":b, :s)",
            {{"g", k.goods}, {"a", k.max}, {"b", k.min}, {"s", k.stock}});
    auto c = report("TFrmGoodsKCBJ");
    ASSERT_TRUE(c->run());
    QStringList expected;
    // The expected list keeps case order, so the report must list the goods in that order.
    for (const Case& k : cases)
        if (k.alarm)
            expected << k.goods;
    EXPECT_EQ(rows(*c, {"Goods_no"}), expected);
}

TEST_P(LedgerTest, CostAndBalanceValuesEachPair) {
    // S1 holds 12 of G01: 12 x 4.125 = 49.50.
    runSql(db(), "UPDATE goods SET AvgPrice = 4.125 WHERE Goods_no = 'G01'");
    auto c = report("TFrmLedger");
    c->setFilterChecked(0, true);
    c->setFilterCode(0, "S1");
    ASSERT_TRUE(c->run());
    const QStringList shown = rows(*c, {"Stock_no", "Goods_no", "AvgPrice", "QiMoQty", "期末金额"});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "S1|G01|4.125|12|49.50");
    for (const QString& row : shown)
        EXPECT_TRUE(row.startsWith("S1|"));
}

TEST_P(LedgerTest, CostAndBalanceTotalRoundsTheExactSumOnce) {
    // S1 holds 12 of G01 and 1 of G03: values 0.0042 and 0.004, each shown
    // as 0.00, together 0.0082, which is 0.01.
    runSql(db(), "UPDATE goods SET AvgPrice = 0");
    // 12 x 0.00035 = 0.0042.
    runSql(db(), "UPDATE goods SET AvgPrice = 0.00035 WHERE Goods_no = 'G01'");
    runSql(db(), "UPDATE goods SET AvgPrice = 0.004 WHERE Goods_no = 'G03'");
    auto c = report("TFrmLedger");
    c->setFilterChecked(0, true);
    c->setFilterCode(0, "S1");
    ASSERT_TRUE(c->run());
    const QStringList shown = rows(*c, {"Goods_no", "QiMoQty", "期末金额"});
    EXPECT_TRUE(shown.contains("G01|12|0.00")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("G03|1|0.00"));
    const int at = c->result().columnIndex("期末金额");
    // The total rounds the exact 0.0082 to 0.01, not the sum of the shown 0.00 + 0.00.
    EXPECT_EQ(c->result().totals.value(at), "0.01");
    // Sorting moves rows, not the total.
    c->setSort("期末金额", true);
    EXPECT_EQ(c->result().totals.value(at), "0.01");
}

// By December 12, the 1000 of debits face 500 of receipts, which clear August's 400 and 100 of
// October. What remains is 200 of October (61-90 days), 200 of November (31-60) and 100 of
// December (0-30).
TEST_P(LedgerTest, AgeingSettlesTheOldestDebitsFirst) {
    addCustomer("K8", "台州五金");
    addCustomer("K7", "绍兴商社");
    deliver("FH2026080100010001", "K8", 400); // 133 days before December 12
    deliver("FH2026100100010001", "K8", 300); // 72 days
    deliver("FH2026110100010001", "K8", 200); // 41 days
    deliver("FH2026120100010001", "K8", 100); // 11 days
    receive("SK2026111500010001", "K8", 500); // settles August and 100 of October
    receive("SK2026122000010001", "K8", 900); // after the date: not counted
    receive("SK2026120500010001", "K7", 50);  // paid ahead
    auto c = report("TFrmYSZKZLFX");
    c->setDateRange(QDate(2026, 12, 12), QDate(2026, 12, 12));
    ASSERT_TRUE(c->run());
    const QStringList fields{"Cust_No",  "Balance",   "Age0_30",      "Age31_60",
                             "Age61_90", "AgeOver90", "CreditBalance"};
    const QStringList shown = rows(*c, fields);
    EXPECT_TRUE(shown.contains("K8|500.00|100.00|200.00|200.00|0.00|0.00")) << shown.join('\n').toStdString();
    // K7 has only a receipt, so its balance is negative and shows as a credit balance.
    EXPECT_TRUE(shown.contains("K7|-50.00|0.00|0.00|0.00|0.00|50.00"));

    // Three months on the same debits are all over 90 days old.
    c->setDateRange(QDate(2027, 3, 15), QDate(2027, 3, 15));
    ASSERT_TRUE(c->run());
    EXPECT_TRUE(rows(*c, fields).contains("K8|-400.00|0.00|0.00|0.00|0.00|400.00"));
}

QV_INSTANTIATE_FOR_ENGINES(LedgerTest);

TEST(LedgerTemplates, ShippedFilesAreTheDefaults) {
    // Each shipped .rtm must serialize the same as the default built from its definition;
    // definitions without a template name are skipped.
    const QDir shipped(QStringLiteral(QUORVEL_SOURCE_DIR "/Report"));
    for (const ReportDef& def : stockAndLedgerDefs()) {
        if (def.templateName.isEmpty())
            continue;
        const layout::LayoutTemplate file = layout::loadTemplate(shipped.filePath(def.templateName + ".rtm"));
        EXPECT_EQ(layout::serializeTemplate(file), layout::serializeTemplate(defaultReportTemplate(def)))
            << def.templateName.toStdString() << ".rtm differs: run make_default_templates Report";
    }
}

} // namespace
} // namespace qv::test
