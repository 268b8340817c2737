/*
 * Checks that the bill-amount views, the sales-statistics view, the stock-alarm view and the
 * money_round function agree to the cent with the C++ money helpers, on each database engine the
 * suite is instantiated for. Each test seeds rows through addBill or direct inserts, reads a view
 * back, and recomputes the expected figure with tradeLineAmount, stockLineAmount, grossProfit or
 * roundMoney. Line amounts are compared with exact equality, so any rounding difference between
 * SQL and C++ fails. Two tests open a second connection without the program's functions, or
 * inspect the server's plan, to show the views do not depend on those functions.
 */
#include "core/money.h"
#include "core/schema.h"
#include "core/sql.h"
#include "support/test_database.h"

#include <QRandomGenerator>
#include <QSqlRecord>

namespace qv::test {
namespace {

struct Line {
    // One detail line: quantity, unit price, discount factor (ZheKou) and average cost price
    // (AvgPrice).
    double qty, price, discount, avgPrice;
};

// Tie cases in binary (x.xx5 exactly representable) and the classic
// non-ties that look like ties in decimal.
const Line kTieLines[] = {
    {1, 0.125, 1, 0.125},  {3, 0.125, 1, 0.125},       {1, 0.375, 1, 0.625},      {0.5, 0.25, 1, 0.25},
    {1, 2.675, 1, 1.005},  {5, 0.025, 1, 0.005},       {2, 10.5625, 0.5, 3.0625}, {-3, 0.125, 1, 0.125},
    {7, 1.0005, 0.9, 2.5}, {1, 1e6 + 0.125, 1, 0.375},
};

class ViewAmountsTest : public EngineTest {
protected:
    // Inserts one unposted or posted bill header plus one detail row per line. The period is the
    // six characters after the two-letter type prefix plus "BB", so "FH2026121200010001" gives
    // "202612BB". Book quantity is fixed at 10 and counted quantity is 10 + qty, so a stock-taking
    // view that takes counted minus book recovers qty.
    void addBill(const QString& billNo, bool posted, const QList<Line>& lines) {
        runSql(db(),
               "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YYYYMMXX, PostFlag) "
               "VALUES (:no, '0001', 'K001', :period, :flag)",
               {{"no", billNo}, {"period", billNo.mid(2, 6) + "BB"}, {"flag", posted ? "已记帐" : "未记帐"}});
        for (const Line& l : lines)
            runSql(db(),
                   "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, ZheKou, AvgPrice, ZhangMianQty, "
                   "ShiJiQty) "
                   "VALUES (:no, 'G001', :qty, :price, :zk, :avg, :book, :counted)",
                   {{"no", billNo},
                    {"qty", l.qty},
                    {"price", l.price},
                    {"zk", l.discount},
                    {"avg", l.avgPrice},
                    {"book", 10.0},
                    {"counted", 10.0 + l.qty}});
    }

    // Fixed-seed generator, so every run and every engine get the same lines. bounded(a, b)
    // excludes b: quantities are eighths from 0.125 to 249.875, prices 0.001 to 99.999, discounts
    // 0.50 to 1.00, and average prices 0.0001 to 9.9999.
    static QList<Line> randomLines(int count) {
        QRandomGenerator random(20261212);
        QList<Line> lines;
        for (int i = 0; i < count; ++i)
            lines << Line{random.bounded(1, 2000) / 8.0, random.bounded(1, 100000) / 1000.0,
                          random.bounded(50, 101) / 100.0, random.bounded(1, 100000) / 10000.0};
        return lines;
    }
};

TEST_P(ViewAmountsTest, LineAmountsEqualTheWindowsToTheCent) {
    QList<Line> lines(std::begin(kTieLines), std::end(kTieLines));
    lines << randomLines(300);
    // The same lines go into one bill of each of five types; the view's amount rule depends on
    // whether the prefix is a trade type.
    for (const char* type : {"CG", "FH", "LL", "RK", "PD"})
        addBill(QString::fromLatin1(type) + "2026121200010001", false, lines);

    QSqlQuery q = runSql(db(), "SELECT BillNo, Qty, Price, ZheKou, AvgPrice, Amt FROM ViewCKBillAmt");
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString type = q.value(0).toString().left(2);
        const double qty = q.value(1).toDouble();
        // Trade bills price by quantity, price and discount; the other types price by quantity and
        // average cost.
        const double expected = isTradeBillType(type)
                                    ? tradeLineAmount(qty, q.value(2).toDouble(), q.value(3).toDouble())
                                    : stockLineAmount(qty, q.value(4).toDouble());
        ASSERT_EQ(q.value(5).toDouble(), expected)
            << type.toStdString() << " qty " << qty << " price " << q.value(2).toDouble() << " zk "
            << q.value(3).toDouble() << " avg " << q.value(4).toDouble();
    }
    // Every detail line of all five bills must appear exactly once in the view.
    EXPECT_EQ(rows, 5 * lines.size());
}

TEST_P(ViewAmountsTest, StockTakingQuantityIsTheCountedDifference) {
    // Counted 7 against book 10 gives quantity -3, and the amount is -3 × 3.0 = -9.
    addBill("PD2026121200010001", false, {Line{-3, 0, 1, 3.0}});
    QSqlQuery q = runSql(db(), "SELECT Qty, Amt FROM ViewCKBillAmt");
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), -3);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), -9.0);
}

TEST_P(ViewAmountsTest, SalesStatisticsHoldPostedSalesWithReturnsNegative) {
    const QList<Line> lines(std::begin(kTieLines), std::end(kTieLines));
    addBill("FH2026121200010001", true, lines);
    // A return bill, which the view must carry with negated amount and profit.
    addBill("XT2026121300010001", true, lines);
    addBill("FH2026121400010001", false, lines); // not posted: not a sale yet
    addBill("CG2026121200010001", true, lines);  // not a sale

    QSqlQuery q =
        runSql(db(), "SELECT BillNo, Qty, Price, ZheKou, AvgPrice, Amt, 毛利润, YYYYMMDD, YYYYMMXX, YYYYMM "
                     "FROM View销售统计 ORDER BY BillNo");
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QSqlRecord r = q.record();
        // Only posted FH and XT bills reach the view, so each row here is either a sale or its
        // return.
        const bool isReturn = r.value("BillNo").toString().startsWith("XT");
        const double amount = tradeLineAmount(r.value("Qty").toDouble(), r.value("Price").toDouble(),
                                              r.value("ZheKou").toDouble());
        const double profit = grossProfit(amount, r.value("Qty").toDouble(), r.value("AvgPrice").toDouble());
        EXPECT_EQ(r.value("Amt").toDouble(), isReturn ? -amount : amount);
        EXPECT_EQ(r.value("毛利润").toDouble(), isReturn ? -profit : profit);
        // The day key is the eight characters after the type prefix of the bill number.
        EXPECT_EQ(r.value("YYYYMMDD").toString(), r.value("BillNo").toString().mid(2, 8));
        EXPECT_EQ(r.value("YYYYMM").toString(), "202612");
        EXPECT_EQ(r.value("YYYYMMXX").toString(), "202612BB");
    }
    // Only the posted delivery and the return qualify, each with the full line set.
    EXPECT_EQ(rows, 2 * lines.size());

    // The report sums rounded amounts per period; a delivery and its full
    // return cancel to zero at the cent.
    EXPECT_EQ(roundMoney(sqlScalar(db(), "SELECT sum(money_round(Amt)) FROM View销售统计").toDouble()), 0.0);
}

// Stock alarm compares goods.StockSum with the sum of QiMoQty over CKMXZ rows whose BillNo is the
// balance marker. For G001 the two balance rows give 2.5 + 2.5 = 5, matching StockSum 5. The CG
// row holds RuKuQty 9 and no QiMoQty, and is not a balance row. G002 has no rows and sums to 0
// against 4, so exactly one goods differs.
TEST_P(ViewAmountsTest, StockAlarmSumsTheBalanceRows) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, StockSum, StockMax, StockMin) VALUES ('G001', "
                 "'A', 5, 10, 1)");
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, StockSum) VALUES ('G002', 'B', 4)");
    for (const char* stock : {"0001", "0002"})
        runSql(db(),
               "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty) VALUES ('当前余额', "
               "'G001', :s, 2.5, 2.5)",
               {{"s", stock}});
    runSql(db(), "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, RuKuQty) VALUES ('CG2026121200010001', "
                 "'G001', '0001', 9)");

    QSqlQuery q = runSql(db(), "SELECT Goods_no, StockSum, QiMoQty之sum FROM 库存报警 ORDER BY Goods_no");
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 5.0);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0.0); // never posted: listed as differing from StockSum 4
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM 库存报警 WHERE NOT (stocksum = QiMoQty之sum)").toInt(),
              1);
}

TEST_P(ViewAmountsTest, MoneyRoundMatchesOnBothEngines) {
    // Wraps the engine-specific rounding expression over a cast subquery, so the inline SQL form
    // is checked as well as the money_round function.
    const QString plain = "SELECT " + schema::moneyRoundSql(engineOf(db()), "t.v") +
                          " FROM (SELECT CAST(:v AS DOUBLE PRECISION) AS v) t";
    // Binary ties, decimal non-ties, signed zeros, the double just below one half, and values near
    // the 15-digit integer limit are all checked against roundMoney.
    for (double value : {0.125, 0.375, -0.125, -0.375, 2.675, 1.005, 123456.785, 0.0, -0.0, -0.001, 0.005, 0.015,
                         -0.005, 0.49999999999999994, 45035996273704.96, 99999999999999.995, -99999999999999.995,
                         1e14 + 0.125}) {
        EXPECT_EQ(sqlScalar(db(), "SELECT money_round(:v)", {{"v", value}}).toDouble(), roundMoney(value))
            << value;
        EXPECT_EQ(sqlScalar(db(), plain, {{"v", value}}).toDouble(), roundMoney(value)) << value;
    }
    // A NULL argument must stay NULL rather than become zero.
    EXPECT_TRUE(sqlScalar(db(), "SELECT money_round(NULL)").isNull());
}

// Another client of the database (the sqlite3 shell, a spreadsheet's data
// link, psql) has none of the program's functions: the views answer there
// with the same figures.
TEST_P(ViewAmountsTest, ViewsAnswerTheSameOnAPlainConnection) {
    const QList<Line> lines(std::begin(kTieLines), std::end(kTieLines));
    addBill("FH2026121200010001", true, lines + randomLines(50));
    addBill("PD2026121200010001", true, lines);
    const QString sums = "SELECT (SELECT sum(Amt) FROM ViewCKBillAmt), (SELECT sum(Amt) FROM View销售统计),"
                         " (SELECT sum(毛利润) FROM View销售统计)";
    QSqlQuery inProgram = runSql(db(), sums);
    ASSERT_TRUE(inProgram.next());
    {
        const QSqlDatabase own = db();
        // A second connection with the same driver and credentials under its own name never goes
        // through the program's setup.
        QSqlDatabase plain = QSqlDatabase::addDatabase(own.driverName(), "plain-client");
        plain.setDatabaseName(own.databaseName());
        plain.setHostName(own.hostName());
        plain.setPort(own.port());
        plain.setUserName(own.userName());
        plain.setPassword(own.password());
        ASSERT_TRUE(plain.open());
        QSqlQuery outside = runSql(plain, sums);
        ASSERT_TRUE(outside.next());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(outside.value(c).toDouble(), inProgram.value(c).toDouble()) << c;
        // Guards against both connections agreeing only because the sums are zero.
        EXPECT_NE(inProgram.value(0).toDouble(), 0.0);
        plain.close();
    }
    QSqlDatabase::removeDatabase("plain-client");
}

// The server's money_round is one expression the planner takes into the
// query (a STRICT function over a subquery cost 3.3 s per million rows).
TEST_P(ViewAmountsTest, MoneyRoundIsInlinedOnTheServer) {
    if (!isPostgres())
        GTEST_SKIP() << "a server-side function";
    QSqlQuery plan(db()); // EXPLAIN cannot be prepared
    ASSERT_TRUE(plan.exec("EXPLAIN VERBOSE SELECT money_round(Qty * Price) FROM CRBillD"));
    QString text;
    while (plan.next())
        text += plan.value(0).toString() + '\n';
    // An inlined function leaves no money_round call in the plan, only its CASE expression.
    EXPECT_FALSE(text.contains("money_round")) << text.toStdString();
    EXPECT_TRUE(text.contains("CASE WHEN")) << text.toStdString();
}

// Runs every test of the fixture once per supported engine.
QV_INSTANTIATE_FOR_ENGINES(ViewAmountsTest);

} // namespace
} // namespace qv::test
