/*
 * Implements the posting fixture: clock setup, seeding helpers that write master data, ledger rows
 * and bills straight into the tables, and readers that turn ledger rows back into the structs
 * tests compare. Balance rows are CKMXZ or partner-ledger rows whose BillNo is the marker
 * addBalance writes, and every other row counts as a movement. The readers keep the two kinds
 * apart by that BillNo.
 */
#include "posting_fixture.h"

#include "core/clock.h"
#include "core/sql.h"
#include "support/seeding.h"

namespace qv::test {

void PostingTest::SetUp() {
    EngineTest::SetUp();
    // Pins the clock at a fixed time on kToday, so postings date their rows with a known day
    // distinct from the seeded bill dates.
    setFixedDateTimeForTests(QDateTime(kToday, QTime(10, 0)));
}

void PostingTest::TearDown() {
    // Hands the clock an empty date-time in place of the SetUp one before the base teardown runs.
    setFixedDateTimeForTests({});
    EngineTest::TearDown();
}

void PostingTest::addGoods(const QString& goodsNo, double stockSum, double avgPrice) {
    // The name is built from the number, so callers give only the number and the starting stock
    // figures.
    runSql(db(),
           "INSERT INTO goods (Goods_no, Goods_name, StockSum, AvgPrice) VALUES (:no, :name, :sum, :avg)",
           {{"no", goodsNo}, {"name", "货品" + goodsNo}, {"sum", stockSum}, {"avg", avgPrice}});
}

void PostingTest::addStock(const QString& stockNo) {
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:no, :name)",
           {{"no", stockNo}, {"name", "仓库" + stockNo}});
}

void PostingTest::addCustomer(const QString& custNo, double openingAmount) {
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES (:no, :name, :amt)",
           {{"no", custNo}, {"name", "客户" + custNo}, {"amt", openingAmount}});
}

void PostingTest::addSupplier(const QString& custNo, double openingAmount) {
    runSql(db(), "INSERT INTO GongYing (Cust_No, Cust_Name, QichuAmt) VALUES (:no, :name, :amt)",
           {{"no", custNo}, {"name", "供应商" + custNo}, {"amt", openingAmount}});
}

void PostingTest::addBalance(const QString& goodsNo, const QString& stockNo, double qty, QDate postDate) {
    // Opening and closing both get qty, with no inflow or outflow, which is what balance() later
    // checks. The same value is bound under two placeholder names.
    runSql(db(),
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty) "
           "VALUES (:d, '当前余额', :g, :s, :q, :q2, 0, 0)",
           {{"d", postDate}, {"g", goodsNo}, {"s", stockNo}, {"q", qty}, {"q2", qty}});
}

void PostingTest::addMovement(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                              double inQty, double outQty) {
    // Dated before kToday at price 1. Opening and closing are left out, and movements() expects
    // them null.
    runSql(db(),
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price) "
           "VALUES (:d, :b, :g, :s, :r, :c, 1)",
           {{"d", QDate(2026, 1, 2)},
            {"b", billNo},
            {"g", goodsNo},
            {"s", stockNo},
            {"r", inQty},
            {"c", outQty}});
}

void PostingTest::addGoodsBill(const QString& billNo, const QString& stockNo, const QString& custNo,
                               const QList<TestLine>& lines, bool cashSale) {
    // Dated before kToday, so rows dated kToday can only come from posting.
    SeedBill bill{billNo, stockNo, custNo, {}, cashSale, QDate(2026, 3, 1), {}};
    for (const TestLine& l : lines)
        bill.lines << SeedLine{l.goodsNo, l.qty, l.price, l.avgPrice, l.discount, l.counted, l.booked};
    seedGoodsBill(db(), bill);
}

void PostingTest::addMoneyBill(const QString& billNo, const QString& custNo, double amount) {
    seedMoneyBill(db(), {billNo, custNo, amount, "0001", {}, QDate(2026, 3, 1)});
}

GoodsState PostingTest::goods(const QString& goodsNo) {
    QSqlQuery q = runSql(db(), "SELECT StockSum, AvgPrice FROM goods WHERE Goods_no = :g", {{"g", goodsNo}});
    // A missing row records a failure but returns zeros, so the caller's own checks still run and
    // report.
    if (!q.next()) {
        ADD_FAILURE() << "no goods row " << goodsNo.toStdString();
        return {};
    }
    return {q.value(0).toDouble(), q.value(1).toDouble()};
}

std::optional<StockBalance> PostingTest::balance(const QString& goodsNo, const QString& stockNo) {
    QSqlQuery q = runSql(db(),
                         "SELECT QiChuQty, QiMoQty, Price, PostDate, RuKuQty, ChuKuQty FROM CKMXZ "
                         "WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'",
                         {{"g", goodsNo}, {"s", stockNo}});
    // No balance row means the pair was never posted; tests compare that with an expected nullopt.
    if (!q.next())
        return std::nullopt;
    // A balance row must carry no inflow or outflow itself.
    EXPECT_EQ(q.value(4).toDouble(), 0.0);
    EXPECT_EQ(q.value(5).toDouble(), 0.0);
    // Price stays a QVariant so a null price, as a stock-out leaves it, can be told from zero.
    return StockBalance{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2), q.value(3).toDate()};
}

QList<StockMovement> PostingTest::movements(const QString& goodsNo, const QString& stockNo) {
    // Rows come in 自动编号 order, which tests use to check which bill's row comes first.
    QSqlQuery q = runSql(db(),
                         "SELECT BillNo, RuKuQty, ChuKuQty, Price, PostDate, QiChuQty, QiMoQty FROM CKMXZ "
                         "WHERE Goods_no = :g AND Stock_no = :s AND BillNo <> '当前余额' ORDER BY 自动编号",
                         {{"g", goodsNo}, {"s", stockNo}});
    QList<StockMovement> rows;
    while (q.next()) {
        EXPECT_TRUE(q.value(5).isNull() && q.value(6).isNull()) << "movement rows carry no balance";
        rows.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3),
                     q.value(4).toDate()});
    }
    return rows;
}

int PostingTest::ledgerRowsOfBill(const QString& billNo) {
    // Sums the bill's rows across the stock ledger and both partner ledgers, binding the number
    // once per subquery. Zero means posting left nothing behind.
    return sqlScalar(db(),
                     "SELECT (SELECT count(*) FROM CKMXZ WHERE BillNo = :b) + "
                     "(SELECT count(*) FROM YingShouZKMXZ WHERE BillNo = :b2) + "
                     "(SELECT count(*) FROM YingFuZKMXZ WHERE BillNo = :b3)",
                     {{"b", billNo}, {"b2", billNo}, {"b3", billNo}})
        .toInt();
}

QString PostingTest::postFlag(const QString& billNo, const QString& table) {
    return sqlScalar(db(), "SELECT PostFlag FROM " + table + " WHERE BillNo = :b", {{"b", billNo}})
        .toString();
}

namespace {
// Column order must match the SELECT lists of partnerBalance and partnerMovements; PostDate is
// read as text.
PartnerRow partnerRow(const QSqlQuery& q) {
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
}
} // namespace

std::optional<PartnerRow> PostingTest::partnerBalance(bool receivable, const QString& custNo) {
    // partnerTable picks the receivable ledger when receivable is true, the payable one otherwise.
    QSqlQuery q = runSql(db(),
                         "SELECT BillNo, PostDate, 期初余额, 借方发生, 贷方发生, 期末余额 FROM " +
                             partnerTable(receivable) + " WHERE Cust_No = :c AND BillNo = '当前余额'",
                         {{"c", custNo}});
    if (!q.next())
        return std::nullopt;
    return partnerRow(q);
}

QList<PartnerRow> PostingTest::partnerMovements(bool receivable, const QString& custNo) {
    QSqlQuery q = runSql(db(),
                         "SELECT BillNo, PostDate, 期初余额, 借方发生, 贷方发生, 期末余额 FROM " +
                             partnerTable(receivable) +
                             " WHERE Cust_No = :c AND BillNo <> '当前余额' ORDER BY 自动编号",
                         {{"c", custNo}});
    QList<PartnerRow> rows;
    while (q.next())
        rows.append(partnerRow(q));
    return rows;
}

} // namespace qv::test
