/*
 * Keeps one prepared QSqlQuery per SQL text for a single connection and runs it with bound values.
 * Any prepare or exec failure is raised as DbError through raiseSqlError. The connection's native
 * handle is stored when the object is built. revalidate compares that handle with the current one
 * and empties the cache when they differ, so a statement prepared on an earlier connection is
 * never reused. run and runWrite both go through prepared, and the queries they return stay owned
 * by the cache.
 */
#include "posting/preparedstatements.h"

#include "core/errors.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>

namespace qv {

namespace {

[[noreturn]] void raise(const QSqlError& error, const QString& sql) {
    raiseSqlError(error, sql);
}

// A closed connection, or one without a driver, gives an invalid QVariant. sameHandle never counts
// that as equal, so revalidate then clears the cache.
QVariant connectionHandle(const QSqlDatabase& db) {
    return db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
}

bool sameHandle(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid() || a.metaType() != b.metaType())
        return false;
    // Both drivers hand out a pointer to their native connection.
    return *static_cast<void* const*>(a.constData()) == *static_cast<void* const*>(b.constData());
}

} // namespace

QVariant nullDouble() {
    return QVariant(QMetaType::fromType<double>());
}

PreparedStatements::PreparedStatements(QSqlDatabase db)
    : db_(std::move(db)), postgres_(engineOf(db_) == SqlEngine::Postgres), handle_(connectionHandle(db_)) {}

QString PreparedStatements::forUpdate(const char* of) const {
    if (!postgres_)
        return {};
    return of ? QStringLiteral(" FOR UPDATE OF ") + QLatin1String(of) : QStringLiteral(" FOR UPDATE");
}

void PreparedStatements::revalidate() {
    const QVariant current = connectionHandle(db_);
    if (sameHandle(current, handle_))
        return;
    // Dropping the queries makes prepared prepare each text again on the live connection at its
    // next use.
    statements_.clear();
    handle_ = current;
}

QSqlQuery& PreparedStatements::prepared(const QString& sql) {
    // The SQL text itself is the key, so the same statement text built twice shares one entry.
    auto found = statements_.constFind(sql);
    if (found != statements_.constEnd())
        return **found;
    auto query = std::make_shared<QSqlQuery>(db_);
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        raise(query->lastError(), sql);
    statements_.insert(sql, query);
    return *query;
}

QSqlQuery& PreparedStatements::run(const QString& sql, std::initializer_list<Binding> bindings) {
    // Each name gets a ':' prefix, so the binding {"goodsNo", x} fills :goodsNo.
    QSqlQuery& query = prepared(sql);
    for (const Binding& b : bindings)
        query.bindValue(QLatin1Char(':') + QLatin1String(b.first), b.second);
    if (!query.exec())
        raise(query.lastError(), sql);
    return query;
}

int PreparedStatements::runWrite(const QString& sql, std::initializer_list<Binding> bindings) {
    QSqlQuery& query = run(sql, bindings);
    const int rows = query.numRowsAffected();
    // finish() frees the result set while keeping the statement prepared for the next call.
    query.finish();
    return rows;
}

int PreparedStatements::runWrite(const QString& sql, const QVariantList& values) {
    QSqlQuery& query = prepared(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values.at(i));
    if (!query.exec())
        raise(query.lastError(), sql);
    const int rows = query.numRowsAffected();
    query.finish();
    return rows;
}

} // namespace qv
