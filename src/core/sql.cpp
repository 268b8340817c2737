#include "core/sql.h"

#include "core/errors.h"
#include "core/numberinput.h"

#include <QDebug>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>

namespace qv {

namespace {

QString driverText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

} // namespace

void raiseSqlError(const QSqlError& error, const QString& sql) {
    qWarning().noquote() << "SQL failed:" << error.text() << "|" << sql;
    throw DbError(QStringLiteral("数据库操作失败：%1").arg(driverText(error)), error.nativeErrorCode());
}

namespace {

[[noreturn]] void raise(const QSqlError& error, const QString& sql) {
    raiseSqlError(error, sql);
}

QSqlQuery prepareAndRun(const QSqlDatabase& db, const QString& sql, const SqlParams& params,
                        bool forwardOnly) {
    QSqlQuery query(db);
    // PostgreSQL hands forward-only results over row by row, and a second
    // query on the same connection while the first is still being read
    // silently drops the rest of the first ("Query results lost"). Callers
    // walk a result and look things up on the same connection all the time,
    // so there each result is fetched whole.
    query.setForwardOnly(forwardOnly && engineOf(db) == SqlEngine::Sqlite);
    if (!query.prepare(sql))
        raise(query.lastError(), sql);
    // Control characters never reach a table, whichever box they came from.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value().typeId() == QMetaType::QString
                                             ? QVariant(withoutControlCharacters(it.value().toString()))
                                             : it.value());
    if (!query.exec())
        raise(query.lastError(), sql);
    return query;
}

} // namespace

SqlEngine engineOf(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL") ? SqlEngine::Postgres : SqlEngine::Sqlite;
}

QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return prepareAndRun(db, sql, params, true);
}

QSqlQuery runScrollableSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return prepareAndRun(db, sql, params, false);
}

QVariant sqlScalar(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    QSqlQuery query = runSql(db, sql, params);
    return query.next() ? query.value(0) : QVariant();
}

void execDirect(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        raise(query.lastError(), sql);
}

namespace {

// Connections are named process-wide and each is used by one thread, but the
// threads share this record.
QMutex& openTransactionsMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<QString>& openTransactions() {
    static QSet<QString> names;
    return names;
}

// Registers the connection; false when it already holds a transaction.
bool claimConnection(const QString& name) {
    const QMutexLocker locker(&openTransactionsMutex());
    if (openTransactions().contains(name))
        return false;
    openTransactions().insert(name);
    return true;
}

void releaseConnection(const QString& name) {
    const QMutexLocker locker(&openTransactionsMutex());
    openTransactions().remove(name);
}

} // namespace

NestedTransaction::NestedTransaction(const QString& connectionName)
    : DbError(QStringLiteral("程序错误：数据库连接“%1”上的事务尚未结束，不能在其中再开始一个事务；"
                             "这一步没有执行，已在进行的事务不受影响。")
                  .arg(connectionName)) {}

bool inTransaction(const QString& connectionName) {
    const QMutexLocker locker(&openTransactionsMutex());
    return openTransactions().contains(connectionName);
}

Transaction::Transaction(const QSqlDatabase& db) : db_(db), name_(db.connectionName()) {
    if (!claimConnection(name_))
        throw NestedTransaction(name_);
    try {
        execDirect(db_, engineOf(db_) == SqlEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                           : QStringLiteral("BEGIN"));
    } catch (...) {
        releaseConnection(name_);
        throw;
    }
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_)
        return;
    QSqlQuery rollback(db_);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        qWarning().noquote() << "ROLLBACK failed:" << rollback.lastError().text();
    releaseConnection(name_);
}

void Transaction::commit() {
    execDirect(db_, QStringLiteral("COMMIT"));
    open_ = false;
    releaseConnection(name_);
}

} // namespace qv
