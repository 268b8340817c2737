#include "core/sql.h"

#include "core/errors.h"
#include "core/numberinput.h"

#include <QDebug>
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

Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    execDirect(db_, engineOf(db_) == SqlEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN"));
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_)
        return;
    QSqlQuery rollback(db_);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        qWarning().noquote() << "ROLLBACK failed:" << rollback.lastError().text();
}

void Transaction::commit() {
    execDirect(db_, QStringLiteral("COMMIT"));
    open_ = false;
}

} // namespace qv
