/*
 * Seeds the small company the report tests share and provides the fixture that runs a test on it.
 * seedReportCompany inserts goods and code rows directly, builds goods and money bills through
 * addGoodsBill and addMoneyBill, which turn fixture lines into seed records, and then posts all
 * but one bill with postSeededBills on one fixed date. ReportCompanyTest pins the clock in SetUp
 * when it was given a valid time, seeds the company, and unpins the clock in TearDown; report
 * builds a controller for a window key on the test's data and recording dialogs.
 */
#include "report_fixture.h"

#include "core/clock.h"
#include "core/sql.h"
#include "support/seeding.h"

namespace qv::test {

void addGoodsBill(const QSqlDatabase& db, const QString& billNo, const QString& stockNo,
                  const QString& custNo, const QString& salesmanNo, const QList<FixtureLine>& lines) {
    // Fixture lines are copied field by field; the other SeedBill and SeedLine members are left
    // false or empty, and nothing is posted here.
    SeedBill bill{billNo, stockNo, custNo, salesmanNo, false, {}, {}};
    for (const FixtureLine& l : lines)
        bill.lines << SeedLine{l.goodsNo, l.qty, l.price, l.avgPrice, l.zheKou, {}, {}};
    seedGoodsBill(db, bill);
}

void addMoneyBill(const QSqlDatabase& db, const QString& billNo, const QString& custNo, double amount,
                  const QString& ticket) {
    // Every money bill is settled with method F1, the single SFkCode row.
    seedMoneyBill(db, {billNo, custNo, amount, "F1", ticket, {}});
}

void seedReportCompany(const QSqlDatabase& db) {
    const QList<QStringList> goods = {
        {"G01", "螺丝刀", "把", "6寸"}, {"G02", "扳手", "把", "8寸"}, {"G03", "钳子", "只", "中号"}};
    for (const QStringList& g : goods)
        runSql(db, "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec) VALUES (:a, :b, :c, :d)",
               {{"a", g[0]}, {"b", g[1]}, {"c", g[2]}, {"d", g[3]}});
    auto codeRow = [&](const QString& table, const QString& codeColumn, const QString& nameColumn,
                       const QString& code, const QString& name) {
        // Table and column names are spliced into the text because they cannot be bound; only the
        // code and name values are bound, and every caller passes fixed names.
        runSql(db, "INSERT INTO " + table + " (" + codeColumn + ", " + nameColumn + ") VALUES (:c, :n)",
               {{"c", code}, {"n", name}});
    };
    codeRow("stockCode", "Stock_no", "Stock_name", "S1", "一号仓");
    codeRow("stockCode", "Stock_no", "Stock_name", "S2", "二号仓");
    codeRow("GongYing", "Cust_No", "Cust_Name", "P1", "华东五金厂");
    codeRow("GongYing", "Cust_No", "Cust_Name", "P2", "南方工具公司");
    codeRow("Cust", "Cust_No", "Cust_Name", "K1", "杭州百货");
    codeRow("Cust", "Cust_No", "Cust_Name", "K2", "宁波商店");
    codeRow("YeWuYuan", "YeWuYuan_No", "YeWuYuan_Name", "Y1", "张业务");
    codeRow("YeWuYuan", "YeWuYuan_No", "YeWuYuan_Name", "Y2", "李业务");
    codeRow("YuanGong", "YuanGong_No", "YuanGong_Name", "E1", "王领料");
    codeRow("SFkCode", "ShouFu_No", "ShouFu_Name", "F1", "现金");

    // Line fields are goods, quantity, price, average cost and discount; an unset average cost is
    // 0 and an unset discount 1, so this line's amount is 10 × 4 = 40.00.
    addGoodsBill(db, "CG2026110100010001", "S1", "P1", "Y1", {{"G01", 10, 4}, {"G02", 0, 3.3}});
    addGoodsBill(db, "CG2026120100010001", "S1", "P2", "Y2", {{"G01", 5, 4.4}, {"G03", 1, 0.125}});
    addGoodsBill(db, "CT2026111500010001", "S1", "P1", "Y1", {{"G01", 2, 4}});
    // The 0.9 is the first line's discount: 3 × 9.99 × 0.9 = 26.97 in the sales tests.
    addGoodsBill(db, "FH2026120200010001", "S1", "K1", "Y1", {{"G01", 3, 9.99, 4, 0.9}, {"G02", 1, 20, 3}});
    addGoodsBill(db, "FH2026120500010001", "S2", "K2", "Y2", {{"G01", 2, 9.99, 4}});
    addGoodsBill(db, "XT2026120600010001", "S1", "K1", "Y1", {{"G01", 1, 9.99, 4}});
    // Requisitions are valued at the average cost on each line, rounded per
    // line: 0.125 twice gives 0.12 + 0.12, not 0.25; the price is ignored.
    addGoodsBill(db, "LL2026120300010001", "S1", "E1", "", {{"G02", 1, 7, 0.125}, {"G02", 1, 7, 0.125}});
    addGoodsBill(db, "TL2026120400010001", "S1", "E1", "", {{"G02", 1, 99, 3}});
    addGoodsBill(db, "RK2026120900010001", "S2", "E1", "", {{"G03", 4, 0, 2.5}});
    // For a transfer the partner argument is the receiving warehouse: S1 to S2 here, S2 to S1 on
    // the next bill.
    addGoodsBill(db, "DB2026121000010001", "S1", "S2", "", {{"G01", 1, 0, 4.2}});
    addGoodsBill(db, "DB2026121100010001", "S2", "S1", "", {{"G01", 2, 0, 4.2}});
    addMoneyBill(db, "SK2026111000010001", "K1", 10, "P-001");
    addMoneyBill(db, "SK2026120200010001", "K1", 100, "P-002");
    addMoneyBill(db, "SK2026120300010001", "K2", 50.5, "P-003");
    addMoneyBill(db, "FK2026120200010001", "P1", 80, "F-001");

    // FH2026120500010001 is the only bill missing from this list, so it stays unposted.
    postSeededBills(db,
                    {"CG2026110100010001", "CG2026120100010001", "CT2026111500010001", "FH2026120200010001",
                     "XT2026120600010001", "LL2026120300010001", "TL2026120400010001", "RK2026120900010001",
                     "DB2026121000010001", "DB2026121100010001", "SK2026111000010001", "SK2026120200010001",
                     "SK2026120300010001", "FK2026120200010001"},
                    QDate(2026, 12, 12));
}

void ReportCompanyTest::SetUp() {
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    // The default invalid time leaves the real clock in use.
    if (now_.isValid())
        setFixedDateTimeForTests(now_);
    seedReportCompany(db());
}

void ReportCompanyTest::TearDown() {
    // Cleared so no later test runs on the pinned time.
    if (now_.isValid())
        setFixedDateTimeForTests({});
    EngineTest::TearDown();
}

std::unique_ptr<ReportController> ReportCompanyTest::report(const QString& key) {
    const ReportDef* def = reportDef(key);
    // An unknown key is reported as a failure with the key in the message.
    EXPECT_NE(def, nullptr) << key.toStdString();
    return std::make_unique<ReportController>(*def, data(), dialogs, nullptr);
}

} // namespace qv::test
