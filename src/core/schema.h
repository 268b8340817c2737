#pragma once

#include "core/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::schema {

enum class ColumnType { Text, Memo, Double, Money, Date, Bool, AutoNumber };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 20;       // Text only
    QString defaultValue; // an SQL literal, the same in both engines
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey; // empty: the table has none
    // SQLite keeps the rows in the primary key's order, without a rowid:
    // ranges of a key are then read in one sweep instead of a lookup per row.
    bool withoutRowid = false;
};

struct Index {
    QString name;
    QString table;
    QStringList terms; // columns or expressions, e.g. "substr(BillNo,3,8)"
    bool unique = false;
    QString where; // partial index condition, empty for a full index
};

struct View {
    QString name;
    QString select; // plain SQL of the engine: answers in any client or tool
};

const QList<Table>& tables();
const QList<Index>& indexes();
const QList<View>& views(SqlEngine engine);

// The SQL of roundMoney(value) for one engine: the same steps on the same
// doubles, as a plain expression (no function of ours, so that any tool can
// run it, and PostgreSQL's planner sees through it).
QString moneyRoundSql(SqlEngine engine, const QString& value);

// A master table whose name columns the lookups cache, with those columns.
struct WatchedTable {
    QString table;
    QStringList columns;
};
const QList<WatchedTable>& watchedTables();

// The change counters of the watched tables (MasterChanges) and the triggers
// that keep them.
QStringList changeCounterStatements(SqlEngine engine);

// The yes/no rights columns of the Users table, in their order.
const QStringList& rightsColumns();

// Declared width of a text column (for input limits), 0 when unknown.
int columnWidth(const QString& table, const QString& column);

// The DDL of the current schema for one engine, in the order it must run.
QStringList createStatements(SqlEngine engine);

// Number of the newest schema; stored in SchemaVersion.Version.
int latestVersion();

// The stored sums of the ledgers, kept by posting in the posting's
// transaction so that reports over whole months need not read every movement:
// per goods, warehouse and month the stock ledger's receipts and issues, per
// partner and month each partner ledger's debits and credits, per day the
// posted sales the analyses read. The month is that of the date inside the
// bill number, as the reports filter by it.
struct SumSource {
    QString table;       // "StockMonthSum"
    QString ledger;      // what the rows sum: "CKMXZ", "View销售统计"
    QStringList keys;    // the primary key
    QStringList values;  // the summed columns
    QStringList sources; // per key and value: its expression over the ledger's rows
    QString where;       // the ledger rows summed (no balance rows)
    QString caption;     // for the operator: "库存月汇总"
    // The bill types whose lines the ledger holds once their header is marked
    // posted: posting adds them after the mark, unposting takes them out
    // before it; empty where the ledger writers keep the sums themselves.
    QStringList postedBillTypes;
};
const QList<SumSource>& sumSources();
QList<Table> monthSumTables();
QList<Index> monthSumIndexes();
// The index of a sums table that holds its rows in period order with every
// value (a period's rows of all keys read from a few pages); empty: none.
QString periodIndexOf(const QString& sumsTable);
// The unique index of a ledger's balance rows (BillNo '当前余额'); empty: none.
QString balanceIndexOf(const QString& ledgerTable);
// The source's rows summed from the ledger, restricted by condition (" AND
// …"), each value times sign: INSERT … SELECT … GROUP BY that adds to the
// stored rows.
QString addLedgerSumsSql(const SumSource& source, const QString& condition, int sign);
// INSERT of rows of keys and values (positional placeholders) that adds to
// the stored rows; the keys of the rows must differ.
QString addSumRowSql(const SumSource& source, int rows = 1);
// The sums as the ledger rows give them, in key order (for the check).
QString ledgerSumsSelect(const SumSource& source);
// Empties the stored sums and fills them from the ledgers: one statement per
// table. progress (may be empty) hears of each table (its caption) before it
// is filled.
void refillMonthSums(const QSqlDatabase& db,
                     const std::function<void(int done, int total, const QString& caption)>& progress = {});
// The same for one table.
void refillSums(const QSqlDatabase& db, const SumSource& source);

// Whether the database holds an index of that name (in the current schema).
bool indexExists(const QSqlDatabase& db, const QString& name);

// Told about the steps of a long schema upgrade (at start-up, a progress
// dialog); empty: nobody listens.
using UpgradeProgress = std::function<void(int done, int total, const QString& what)>;
void setUpgradeProgress(UpgradeProgress progress);

// Brings the database to the newest schema. An empty database gets the whole
// schema and the delivered rows; an older one runs the numbered migrations;
// a database of a newer program version, or one that is not ours, is refused
// with a DbError and left untouched.
void ensureSchema(const QSqlDatabase& db);

} // namespace qv::schema
