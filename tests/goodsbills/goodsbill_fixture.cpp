/*
 * Builds the fixture the goods-bill tests share. SetUp fixes the clock, logs in, and makes the app
 * context and the pick service over the scripted pick UI, then seeds warehouses, partners, staff,
 * five goods and one stock balance; TearDown undoes these in reverse order. open gives each window
 * its own connection and controller, so two windows behave like two sessions. choose and
 * chooseGoods queue the row the next pick answers with, so each must run before the pick it feeds.
 * The remaining helpers enter whole bills or read back headers, lines, flags and balances with
 * plain SQL.
 */
#include "goodsbill_fixture.h"

#include "core/clock.h"
#include "core/sql.h"
#include "picks/billsearch.h"

#include <QSqlField>

namespace qv::test {

namespace {

// Builds a pick answer row: each field is typed from its value's meta type and then set, so the
// controller reads the column the same way it reads a real query row.
QSqlRecord recordOf(const QList<QPair<QString, QVariant>>& values) {
    QSqlRecord record;
    for (const auto& [name, value] : values) {
        record.append(QSqlField(name, value.metaType()));
        record.setValue(name, value);
    }
    return record;
}

} // namespace

void GoodsBillTest::choose(const QString& column, const QString& value) {
    // Queues a one-column row for the next pick; a test calls it before pickWarehouse, pickPartner
    // or pickSalesman.
    pickUi.ok(recordOf({{column, value}}));
}

QSqlRecord GoodsBillTest::goodsRow(const QString& goodsNo, double price, double avgPrice) {
    return recordOf({{"Goods_no", goodsNo}, {"Price", price}, {"AvgPrice", avgPrice}});
}

void GoodsBillTest::chooseGoods(const QString& goodsNo, double price, double avgPrice) {
    pickUi.ok(goodsRow(goodsNo, price, avgPrice));
}

void GoodsBillTest::SetUp() {
    EngineTest::SetUp();
    // When the engine is not available the base skips the test, and nothing may be seeded.
    if (IsSkipped())
        return;
    setFixedDateTimeForTests(QDateTime(kToday, QTime(10, 0)));
    login.SetLoginContext("0001", "张三", "系统默认", "测试公司", "北京路1号 1234567", "税号", "银行");
    // Built after the login is set, so the context starts with this operator; TearDown resets
    // picks before context.
    context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
    picks = std::make_unique<Picks>(data(), pickUi);

    const QSqlDatabase d = db();
    runSql(d, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓'), ('02', '分仓')");
    runSql(d, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K01', '华联商场')");
    runSql(d, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S01', '宏达五金')");
    runSql(d, "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('E01', '李四')");
    runSql(d, "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('Y01', '王五')");
    const QString goods =
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, StockSum)"
        " VALUES (:no, :name, :spec, :unit, :price, :avg, :sum)";
    struct G {
        const char *no, *name, *spec, *unit;
        double price, avg, sum;
    };
    for (const G& g :
         {G{"G01", "锤子", "500g", "把", 10, 6, 0}, G{"G02", "螺丝", "M6", "盒", 0.125, 0.375, 0},
          G{"G03", "插座", "五孔", "个", 2.5, 12.345, 0}, G{"G04", "灯泡", "40W", "只", 5, 3, 10},
          G{"G05", "开关", "单联", "个", 8, 4, 0}})
        runSql(d, goods,
               {{"no", g.no},
                {"name", g.name},
                {"spec", g.spec},
                {"unit", g.unit},
                {"price", g.price},
                {"avg", g.avg},
                {"sum", g.sum}});
    // Only G04 gets a stock balance, 10 in warehouse 01; the other goods start with none.
    addBalance("G04", "01", 10);
}

void GoodsBillTest::TearDown() {
    setFixedDateTimeForTests({});
    picks.reset();
    context.reset();
    login = LoginContext();
    dialogs.clear();
    pickUi.answers.clear();
    pickUi.captions.clear();
    EngineTest::TearDown();
}

GoodsBillTest::Window GoodsBillTest::open(const QString& prefix, GoodsBillController::Rights rights,
                                          GoodsBillController::Mode mode) {
    Window window;
    // Each window has its own connection, which is how two windows of one operator can race for a
    // bill number.
    window.connection = data().newOwnConnection();
    window.connection->OpenOwnConnection(false);
    const BillType* type = billTypeByPrefix(prefix);
    EXPECT_NE(type, nullptr) << prefix.toStdString();
    window.controller = std::make_unique<GoodsBillController>(
        *type, *context, dialogs, window.connection->database(), picks.get(), rights, mode);
    window.controller->open();
    return window;
}

QString GoodsBillTest::partnerOf(const QString& prefix) {
    // Supplier types map to S01, customer types to K01, requisition types to employee E01, and a
    // transfer to destination warehouse 02; a type with no partner gets an empty code.
    if (prefix == u"CG" || prefix == u"CT" || prefix == u"CD")
        return "S01";
    if (prefix == u"FH" || prefix == u"XT" || prefix == u"XD")
        return "K01";
    if (prefix == u"LL" || prefix == u"TL")
        return "E01";
    if (prefix == u"DB")
        return "02";
    return {};
}

QString GoodsBillTest::enterBill(GoodsBillController& bill, const QStringList& goods, const QString& stock,
                                 const QString& partner) {
    bill.addBill();
    const BillType& type = bill.type();
    if (type.hasWarehouse()) {
        choose("Stock_no", stock);
        bill.pickWarehouse();
    }
    if (type.hasPartner()) {
        // The pick column follows the partner kind: a warehouse partner is picked by Stock_no, an
        // employee by YuanGong_No, and customers and suppliers both by Cust_No.
        const QString column = type.partner() == PartnerKind::Warehouse  ? "Stock_no"
                               : type.partner() == PartnerKind::Employee ? "YuanGong_No"
                                                                           : "Cust_No";
        choose(column, partner.isEmpty() ? partnerOf(type.prefix) : partner);
        bill.pickPartner();
    }
    for (const QString& code : goods)
        EXPECT_TRUE(bill.scanBarcode(code)) << code.toStdString();
    // Read after the scans have written the header, so the number is the one actually claimed, not
    // just the first free one shown.
    const QString number = bill.billNo();
    bill.saveBill();
    // If the save was refused, the failure shows every dialog text recorded so far.
    EXPECT_FALSE(bill.isEditing()) << dialogs.texts().join(" | ").toStdString();
    return number;
}

void GoodsBillTest::type(GoodsBillController& bill, const QString& field, const QString& text) {
    // Writes into whichever line is current; a refused cell fails the test with the field and
    // text.
    EXPECT_TRUE(bill.setLineText(bill.currentLine(), field, text))
        << field.toStdString() << "=" << text.toStdString();
}

QList<StoredLine> GoodsBillTest::storedLines(const QString& billNo) {
    QSqlQuery q =
        runSql(db(), "SELECT Goods_no, Qty, Price, AvgPrice FROM CRBillD WHERE BillNo = :b ORDER BY Line_ID",
               {{"b", billNo}});
    QList<StoredLine> lines;
    while (q.next())
        lines << StoredLine{q.value(0).toString(), q.value(1), q.value(2).toDouble(), q.value(3).toDouble()};
    return lines;
}

int GoodsBillTest::headerCount(const QString& billNo) {
    return sqlScalar(db(), "SELECT count(*) FROM CRBillM WHERE BillNo = :b", {{"b", billNo}}).toInt();
}

QString GoodsBillTest::postFlag(const QString& billNo) {
    return sqlScalar(db(), "SELECT PostFlag FROM CRBillM WHERE BillNo = :b", {{"b", billNo}}).toString();
}

std::optional<double> GoodsBillTest::balance(const QString& goodsNo, const QString& stockNo) {
    const QVariant value = sqlScalar(
        db(), "SELECT QiMoQty FROM CKMXZ WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'",
        {{"g", goodsNo}, {"s", stockNo}});
    // No row gives an invalid value and hence nullopt, so "no balance row" differs from a balance
    // of 0.
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

std::optional<double> GoodsBillTest::partnerBalance(bool receivable, const QString& custNo) {
    // The flag picks the receivables or payables table; both are read through the same
    // current-balance row.
    const QString table = receivable ? "YingShouZKMXZ" : "YingFuZKMXZ";
    const QVariant value =
        sqlScalar(db(), "SELECT 期末余额 FROM " + table + " WHERE Cust_No = :c AND BillNo = '当前余额'",
                  {{"c", custNo}});
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

double GoodsBillTest::goodsAvgPrice(const QString& goodsNo) {
    return sqlScalar(db(), "SELECT AvgPrice FROM goods WHERE Goods_no = :g", {{"g", goodsNo}}).toDouble();
}

double GoodsBillTest::goodsStock(const QString& goodsNo) {
    return sqlScalar(db(), "SELECT StockSum FROM goods WHERE Goods_no = :g", {{"g", goodsNo}}).toDouble();
}

void GoodsBillTest::addBalance(const QString& goodsNo, const QString& stockNo, double qty) {
    // The opening and closing quantities are both qty and the in and out quantities 0, so the row
    // stands for a balance with no movement.
    runSql(db(),
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty) "
           "VALUES (:d, '当前余额', :g, :s, :q, :q2, 0, 0)",
           {{"d", QDate(2026, 1, 2)}, {"g", goodsNo}, {"s", stockNo}, {"q", qty}, {"q2", qty}});
}

} // namespace qv::test
