#include "reports/interruptiblequery.h"

#include "core/connection.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <chrono>

#include <sqlite3.h>

namespace qv {

FetchedRows fetchAll(QSqlQuery& query, const std::atomic<bool>* stop) {
    FetchedRows out;
    out.fields = query.record();
    const int columns = out.fields.count();
    while ((!stop || !*stop) && query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        out.rows << row;
    }
    return out;
}

InterruptibleQuery::InterruptibleQuery(DataLink link, QSqlDatabase control)
    : link_(std::move(link)), control_(std::move(control)) {}

InterruptibleQuery::~InterruptibleQuery() {
    if (worker_.joinable()) {
        cancel();
        join();
    }
}

void InterruptibleQuery::start(const QString& sql, const SqlParams& params) {
    join();
    done_ = false;
    cancelled_ = false;
    rows_ = {};
    error_.reset();
    worker_ = std::thread([this, sql, params] { work(sql, params); });
}

void InterruptibleQuery::work(QString sql, SqlParams params) {
    const QString name = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        QSqlDatabase db = openConnection(link_, name);
        const bool server = engineOf(db) == SqlEngine::Postgres;
        {
            const std::lock_guard lock(mutex_);
            if (server) {
                serverPid_ = sqlScalar(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            } else {
                const QVariant handle = db.driver()->handle();
                if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                    sqliteHandle_ = *static_cast<void* const*>(handle.constData());
            }
        }
        if (!cancelled_) {
            QSqlQuery query = runSql(db, sql, params);
            rows_ = fetchAll(query, &cancelled_);
        }
    } catch (const DbError& e) {
        error_ = std::make_unique<DbError>(e);
    } catch (const Error& e) {
        error_ = std::make_unique<DbError>(e.message());
    }
    {
        const std::lock_guard lock(mutex_);
        sqliteHandle_ = nullptr;
        serverPid_ = 0;
    }
    closeConnection(name);
    done_ = true;
}

bool InterruptibleQuery::waitFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done_) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        QThread::msleep(2);
    }
    return true;
}

void InterruptibleQuery::cancel() {
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    if (sqliteHandle_)
        sqlite3_interrupt(static_cast<sqlite3*>(sqliteHandle_));
    if (serverPid_ != 0) {
        QSqlQuery stop(control_);
        stop.prepare(QStringLiteral("SELECT pg_cancel_backend(:pid)"));
        stop.bindValue(QStringLiteral(":pid"), serverPid_);
        stop.exec(); // a statement that ended meanwhile has nothing to cancel
    }
}

void InterruptibleQuery::join() {
    if (worker_.joinable())
        worker_.join();
}

FetchedRows InterruptibleQuery::takeRows() {
    join();
    if (cancelled_)
        throw RunCancelled();
    if (error_)
        throw DbError(*error_);
    return std::move(rows_);
}

} // namespace qv
