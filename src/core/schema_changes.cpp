#include "core/schema.h"

namespace qv::schema {

// The tables whose names the windows show next to codes, with the columns
// the name lookups read. A counter row per table moves on with every change
// of those columns, whoever makes it: triggers bump it in the same
// transaction, so that every workstation's name cache can tell cheaply when
// its copy is stale. Postings, which update goods' stock and cost but no
// name, leave the counter alone.
const QList<WatchedTable>& watchedTables() {
    static const QList<WatchedTable> tables = {
        {"stockCode", {"Stock_no", "Stock_name"}},
        {"YeWuYuan", {"YeWuYuan_No", "YeWuYuan_Name"}},
        {"Cust", {"Cust_No", "Cust_Name"}},
        {"Area", {"Area_no", "Area_Name"}},
        {"GongYing", {"Cust_No", "Cust_Name"}},
        {"goods", {"Goods_no", "Goods_name", "Unit_name", "UnitSpec"}},
        {"GoodsType", {"GoodsType_no", "GoodsType_name"}},
        {"YuanGong", {"YuanGong_No", "YuanGong_Name"}},
        {"SFkCode", {"ShouFu_No", "ShouFu_Name"}},
    };
    return tables;
}

QStringList changeCounterStatements(SqlEngine engine) {
    QStringList statements;
    statements << "CREATE TABLE MasterChanges (TableName VARCHAR(30) NOT NULL PRIMARY KEY, "
                  "Counter INTEGER NOT NULL DEFAULT 0)";
    if (engine == SqlEngine::Postgres)
        statements
            << "CREATE OR REPLACE FUNCTION bump_master_change() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN UPDATE MasterChanges SET Counter = Counter + 1 WHERE TableName = TG_ARGV[0]; "
               "RETURN NULL; END $$";
    for (const WatchedTable& t : watchedTables()) {
        const QString key = t.table.toLower();
        statements << "INSERT INTO MasterChanges (TableName, Counter) VALUES ('" + key + "', 0)";
        const QString columns = t.columns.join(u',');
        if (engine == SqlEngine::Postgres) {
            // One bump per statement: an import of many rows costs one update.
            statements << "CREATE TRIGGER trg_" + key + "_changes AFTER INSERT OR DELETE OR UPDATE OF " +
                              columns + " ON " + t.table +
                              " FOR EACH STATEMENT EXECUTE FUNCTION bump_master_change('" + key + "')";
            continue;
        }
        const QString bump =
            " BEGIN UPDATE MasterChanges SET Counter = Counter + 1 WHERE TableName = '" + key + "'; END";
        statements << "CREATE TRIGGER trg_" + key + "_insert AFTER INSERT ON " + t.table + bump;
        statements << "CREATE TRIGGER trg_" + key + "_delete AFTER DELETE ON " + t.table + bump;
        statements << "CREATE TRIGGER trg_" + key + "_update AFTER UPDATE OF " + columns + " ON " + t.table +
                          bump;
    }
    return statements;
}

} // namespace qv::schema
