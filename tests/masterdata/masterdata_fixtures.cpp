/*
 * Test helpers for the master-data tests: free functions insert seed rows (nodes, goods, partners,
 * bills) and read results back through runSql with bound values, while two fixtures build on
 * EngineTest. MasterTest wraps the engine's data and a scripted pick UI in a Picks object and
 * opens MasterDataController instances on it. MasterWindowFixture logs the administrator in and
 * packs data, login and recording dialogs into an AppContext for the window tests. Both fixtures
 * call EngineTest::SetUp first and stop when the engine is skipped, so picks and context stay null
 * for a skipped engine.
 */
#include "masterdata_fixtures.h"

#include "core/sql.h"

namespace qv::test {

QSqlRecord storedRow(const QSqlDatabase& db, const QString& table, const QString& column,
                     const QString& value) {
    // Table and column are spliced into the SQL text; only the value is bound. A missing row
    // records a test failure and returns an empty record.
    QSqlQuery query = runSql(db, "SELECT * FROM " + table + " WHERE " + column + " = :v", {{"v", value}});
    if (!query.next()) {
        ADD_FAILURE() << "no row " << value.toStdString() << " in " << table.toStdString();
        return {};
    }
    return query.record();
}

void addNode(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
             const QString& parent) {
    // Any table other than GoodsType is written to Area.
    const bool goods = table == QLatin1String("GoodsType");
    runSql(db,
           goods ? "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES (:c, :n, :p)"
                 : "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES (:c, :n, :p)",
           {{"c", code}, {"n", name}, {"p", parent}});
}

void addGoods(const QSqlDatabase& db, const QString& code, const QString& name, const QString& category) {
    // Every goods row gets the fixed price 10.
    runSql(db, "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no, Price) VALUES (:c, :n, :t, 10)",
           {{"c", code}, {"n", name}, {"t", category}});
}

void addPartner(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
                const QString& area) {
    // Cust and GongYing share these column names, so the table name selects which partner list the
    // row joins. The phone number is derived from the code, e.g. K01 gives "0571-K01".
    runSql(db, "INSERT INTO " + table + " (Cust_No, Cust_Name, Area_no, TelNo) VALUES (:c, :n, :a, :t)",
           {{"c", code}, {"n", name}, {"a", area}, {"t", "0571-" + code}});
}

void addBill(const QSqlDatabase& db, const QString& billNo, const SqlParams& columns) {
    // BillNo always comes first. Each further column is bound as :p0, :p1 and so on, in the map's
    // iteration order, so two columns give "(BillNo, a, b) VALUES (:billNo, :p0, :p1)".
    QStringList names{"BillNo"}, values{":billNo"};
    SqlParams params{{"billNo", billNo}};
    int i = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++i) {
        names << it.key();
        values << QStringLiteral(":p%1").arg(i);
        params.insert(QStringLiteral("p%1").arg(i), it.value());
    }
    runSql(db, "INSERT INTO CRBillM (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")", params);
}

void addMoneyBill(const QSqlDatabase& db, const QString& billNo, const QString& partner) {
    // Every money bill has the amount 100 and the same maker; only its number and partner vary.
    runSql(db, "INSERT INTO ShouFuKBill (BillNo, Cust_No, Amt, MakeBill) VALUES (:b, :c, 100, '张三')",
           {{"b", billNo}, {"c", partner}});
}

QStringList closureOf(const QSqlDatabase& db, const QString& closureTable, const QString& node) {
    QSqlQuery query = runSql(db, "SELECT Indirect_no, Direct_no FROM " + closureTable + " WHERE Self_no = :n",
                             {{"n", node}});
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString() + u'|' + query.value(1).toString();
    // Sorted, so comparisons do not depend on the order the engine returns rows.
    rows.sort();
    return rows;
}

QString textOf(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return sqlScalar(db, sql, params).toString();
}

void MasterTest::SetUp() {
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    // Runs after EngineTest::SetUp, because Picks needs the engine's data object.
    picks = std::make_unique<Picks>(data(), ui);
}

std::unique_ptr<MasterDataController> MasterTest::window(const QString& key) {
    // The controller is opened before it is returned, so tests can act on it at once.
    auto c = std::make_unique<MasterDataController>(masterDef(key), data(), dialogs, picks.get());
    c->open();
    return c;
}

QStringList MasterTest::codes(const MasterDataController& c) {
    QStringList list;
    for (int i = 0; i < c.rowCount(); ++i)
        list << c.row(i).value(c.def().codeColumn).toString();
    return list;
}

QStringList MasterTest::shown() {
    QStringList texts = dialogs.texts();
    dialogs.clear();
    return texts;
}

void MasterWindowFixture::SetUp() {
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    // Logs in user 0001 before the context is built, so every window in these tests runs as that
    // administrator.
    login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
    context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
}

} // namespace qv::test
