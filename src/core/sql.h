#pragma once

#include "core/errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qv {

enum class SqlEngine { Sqlite, Postgres };
SqlEngine engineOf(const QSqlDatabase& db);

// Named parameters without their colon: {{"billNo", no}} binds ":billNo".
using SqlParams = QVariantMap;

// Prepares and runs a statement with bound values. Throws DbError with the
// driver's text. The returned query is positioned before the first row; other
// statements may run on the same connection while it is being read.
QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// The same, but the query can move backwards: what a QSqlQueryModel needs,
// which reads its rows lazily as a view scrolls.
QSqlQuery runScrollableSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// Throws the DbError of a failed statement: the driver's text for the
// operator, the engine's code in nativeCode(); the statement goes to the log.
[[noreturn]] void raiseSqlError(const QSqlError& error, const QString& sql);

// First column of the first row; an invalid QVariant when there is no row.
QVariant sqlScalar(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// Runs a statement without parameters through exec(), for DDL and pragmas.
void execDirect(const QSqlDatabase& db, const QString& sql);

// Beginning a transaction on a connection that is already in one. PostgreSQL
// would only warn and let the inner COMMIT commit the outer work half-way;
// SQLite would refuse the BEGIN. Either way the caller's work must not go on.
class NestedTransaction : public DbError {
public:
    explicit NestedTransaction(const QString& connectionName);
};

// Commits when told to, rolls back when it leaves scope otherwise (also when
// an exception passes). Write transactions on SQLite start with
// BEGIN IMMEDIATE so that two writers queue on the busy timeout instead of
// failing half-way when both try to upgrade a read lock. A connection holds
// one transaction at a time: a second one throws NestedTransaction and leaves
// the first as it was.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    QSqlDatabase db_;
    QString name_;
    bool open_ = false;
};

// Whether a Transaction is open on the named connection.
bool inTransaction(const QString& connectionName);

} // namespace qv
