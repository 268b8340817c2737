/*
 * Answers code-to-name lookups from per-table in-memory copies read over a named connection. Every
 * name read goes through entry. entry refreshes the change counters at most once a second and
 * drops stale copies. It loads a table whole when its copy is not loaded, and for the larger
 * tables it fetches a missing code on its own and caches the result. markChanged is how
 * checkCounters, reopen and master-data windows force a reload.
 */
#include "core/lookups.h"

#include "core/clock.h"
#include "core/sql.h"

#include <QSqlField>

namespace qv {

namespace {

struct Source {
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    bool small; // read whole; a missing code is not asked for on its own
};

const Source& sourceOf(LookupTable table) {
    // These rows are indexed by the enum's value, so they must stay in the same order as
    // LookupTable and match kTableCount.
    static const Source sources[] = {
        {"stockCode", "Stock_no", "Stock_name", true},
        {"YeWuYuan", "YeWuYuan_No", "YeWuYuan_Name", true},
        {"Cust", "Cust_No", "Cust_Name", false},
        {"Area", "Area_no", "Area_Name", false},
        {"GongYing", "Cust_No", "Cust_Name", false},
        {"goods", "Goods_no", "Goods_name", false},
        {"GoodsType", "GoodsType_no", "GoodsType_name", false},
        {"YuanGong", "YuanGong_No", "YuanGong_Name", true},
        {"SFkCode", "ShouFu_No", "ShouFu_Name", true},
    };
    return sources[static_cast<int>(table)];
}

// How often the change counters are read: a name changed at another
// workstation shows within this time, at the cost of one small query.
constexpr qint64 kCounterCheckMs = 1000;

QString selectColumns(LookupTable table) {
    const Source& s = sourceOf(table);
    QString columns = QString::fromUtf8(s.keyColumn) + u',' + QString::fromUtf8(s.nameColumn);
    // Only goods rows carry the extra unit columns; load and fetchOne read them back as values 2
    // and 3.
    if (table == LookupTable::Goods)
        columns += ",Unit_name,UnitSpec";
    return columns;
}

} // namespace

Lookups::Lookups(QString connectionName) : connectionName_(std::move(connectionName)) {}

QSqlDatabase Lookups::db() const {
    return QSqlDatabase::database(connectionName_, false);
}

void Lookups::load(LookupTable table, Cache& cache) {
    const Source& s = sourceOf(table);
    QSqlQuery query = runSql(db(), "SELECT " + selectColumns(table) + " FROM " + QString::fromUtf8(s.table));
    cache.rows.clear();
    while (query.next()) {
        Entry e;
        e.exists = true;
        e.name = query.value(1).toString();
        if (table == LookupTable::Goods)
            e.goods = {e.name, query.value(2).toString(), query.value(3).toString()};
        cache.rows.insert(query.value(0).toString(), e);
    }
    cache.loaded = true;
    cache.loads++;
    // The counter stored with the copy is the one checkCounters last read, or −1 when
    // MasterChanges has no row for the table. Names are lowercased on both sides, so the case of
    // the table name does not matter.
    cache.counter = counters_.value(QString::fromUtf8(s.table).toLower(), -1);
}

// The change counters of every watched table in one query, at most once a
// second; a table whose counter moved since its copy was read is read again
// at its next lookup.
void Lookups::checkCounters() {
    const qint64 now = currentMSecsSinceEpoch();
    // Skips the query within a second of the last check, while a clock that went backwards forces
    // a query. With the last check at 5000 ms, a call at 5600 returns and a call at 6000 reads
    // again.
    if (lastCounterCheck_ >= 0 && now >= lastCounterCheck_ && now - lastCounterCheck_ < kCounterCheckMs)
        return;
    lastCounterCheck_ = now;
    QSqlQuery query = runSql(db(), QStringLiteral("SELECT TableName, Counter FROM MasterChanges"));
    counters_.clear();
    while (query.next())
        counters_.insert(query.value(0).toString().toLower(), query.value(1).toLongLong());
    for (int t = 0; t < kTableCount; ++t) {
        Cache& cache = caches_[t];
        const QString key = QString::fromUtf8(sourceOf(static_cast<LookupTable>(t)).table).toLower();
        if (cache.loaded && cache.counter != counters_.value(key, -1))
            markChanged(static_cast<LookupTable>(t));
    }
}

Lookups::Entry Lookups::fetchOne(LookupTable table, const QString& code) {
    const Source& s = sourceOf(table);
    QSqlQuery query = runSql(db(),
                             "SELECT " + selectColumns(table) + " FROM " + QString::fromUtf8(s.table) +
                                 " WHERE " + QString::fromUtf8(s.keyColumn) + " = :code",
                             {{"code", code}});
    Entry e;
    if (query.next()) {
        e.exists = true;
        e.name = query.value(1).toString();
        if (table == LookupTable::Goods)
            e.goods = {e.name, query.value(2).toString(), query.value(3).toString()};
    }
    return e;
}

const Lookups::Entry& Lookups::entry(LookupTable table, const QString& code) {
    static const Entry none;
    // An empty code gets the shared empty entry without touching the database.
    if (code.isEmpty())
        return none;
    checkCounters();
    Cache& cache = caches_[static_cast<int>(table)];
    if (!cache.loaded)
        load(table, cache);
    // The returned reference points into the cache's hash and stays valid only until the table is
    // reloaded or another code is inserted. name() copies it at once.
    auto it = cache.rows.constFind(code);
    if (it != cache.rows.cend())
        return *it;
    // In a small table the whole-table copy is complete, so a missing code is answered empty
    // without a query.
    if (sourceOf(table).small)
        return none;
    // Remember the answer, found or not, until the table changes.
    return *cache.rows.insert(code, fetchOne(table, code));
}

LookupColumns lookupColumns(LookupTable table) {
    const Source& s = sourceOf(table);
    return {QString::fromUtf8(s.table), QString::fromUtf8(s.keyColumn), QString::fromUtf8(s.nameColumn)};
}

QString Lookups::name(LookupTable table, const QString& code) {
    return entry(table, code).name;
}

std::optional<GoodsColumns> Lookups::goodsColumns(const QString& goodsNo) {
    const Entry& e = entry(LookupTable::Goods, goodsNo);
    if (!e.exists)
        return std::nullopt;
    return e.goods;
}

void Lookups::FillGoodsColumns(QSqlRecord& line) {
    const auto goods = goodsColumns(line.value("goods_no").toString());
    if (!goods)
        return;
    // Only the columns the line has; QSqlRecord finds names regardless of case.
    auto set = [&line](const char* column, const QString& value) {
        if (line.contains(QString::fromUtf8(column)))
            line.setValue(QString::fromUtf8(column), value);
    };
    set("goods_name", goods->name);
    set("Unit_name", goods->unitName);
    set("UnitSpec", goods->unitSpec);
}

void Lookups::markChanged(LookupTable table) {
    Cache& cache = caches_[static_cast<int>(table)];
    // Dropping the rows as well as the flag means the next entry call reloads the whole table and
    // counts another load.
    cache.loaded = false;
    cache.rows.clear();
}

} // namespace qv
