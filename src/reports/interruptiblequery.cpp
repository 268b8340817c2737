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

RowStream::RowStream(DataLink link, QSqlDatabase control, int bufferRows)
    : link_(std::move(link)), control_(std::move(control)), bufferRows_(std::max(1, bufferRows)) {}

RowStream::~RowStream() {
    if (worker_.joinable()) {
        cancel();
        worker_.join();
    }
}

void RowStream::start(const QString& sql, const SqlParams& params) {
    start(QList<Part>{{sql, params}});
}

void RowStream::start(const QList<Part>& parts) {
    if (worker_.joinable()) {
        cancel();
        worker_.join();
    }
    done_ = false;
    cancelled_ = false;
    fields_ = {};
    rows_.clear();
    error_.reset();
    worker_ = std::thread([this, parts] { work(parts); });
}

void RowStream::work(QList<Part> parts) {
    const QString name = QStringLiteral("stream-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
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
        QList<QVariantList> batch;
        auto hand = [&] {
            std::unique_lock lock(mutex_);
            for (QVariantList& row : batch)
                rows_.push_back(std::move(row));
            batch.clear();
            changed_.notify_all();
            changed_.wait(lock, [&] { return cancelled_ || int(rows_.size()) < bufferRows_; });
        };
        for (const Part& part : parts) {
            if (cancelled_)
                break;
            // Nothing else runs on this connection, so the server may hand
            // the rows over one by one as they come instead of all at the end.
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.prepare(part.sql))
                raiseSqlError(query.lastError(), part.sql);
            for (auto it = part.params.cbegin(); it != part.params.cend(); ++it)
                query.bindValue(u':' + it.key(), it.value());
            if (!query.exec())
                raiseSqlError(query.lastError(), part.sql);
            const QSqlRecord record = query.record();
            {
                const std::lock_guard lock(mutex_);
                if (fields_.isEmpty())
                    fields_ = record;
            }
            const int columns = record.count();
            while (!cancelled_ && query.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << query.value(c);
                batch << std::move(row);
                // Small hand-overs, so the first screen does not wait for a big one.
                if (batch.size() >= 256)
                    hand();
            }
            if (query.lastError().isValid() && !cancelled_)
                raiseSqlError(query.lastError(), part.sql);
        }
        hand();
    } catch (const DbError& e) {
        const std::lock_guard lock(mutex_);
        error_ = std::make_unique<DbError>(e);
    } catch (const Error& e) {
        const std::lock_guard lock(mutex_);
        error_ = std::make_unique<DbError>(e.message());
    }
    {
        const std::lock_guard lock(mutex_);
        sqliteHandle_ = nullptr;
        serverPid_ = 0;
    }
    closeConnection(name);
    const std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

bool RowStream::waitForRows(int ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)),
                             [&] { return done_ || !rows_.empty(); });
}

QSqlRecord RowStream::fields() {
    const std::lock_guard lock(mutex_);
    return fields_;
}

QList<QVariantList> RowStream::take(int max) {
    std::unique_lock lock(mutex_);
    QList<QVariantList> out;
    const int n = std::min<int>(max, int(rows_.size()));
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        out << std::move(rows_.front());
        rows_.pop_front();
    }
    changed_.notify_all();
    if (out.isEmpty() && done_ && error_ && !cancelled_)
        throw DbError(*error_);
    return out;
}

bool RowStream::atEnd() {
    const std::lock_guard lock(mutex_);
    return done_ && rows_.empty() && (!error_ || cancelled_);
}

void RowStream::cancel() {
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
    if (sqliteHandle_)
        sqlite3_interrupt(static_cast<sqlite3*>(sqliteHandle_));
    if (serverPid_ != 0) {
        QSqlQuery stop(control_);
        stop.prepare(QStringLiteral("SELECT pg_cancel_backend(:pid)"));
        stop.bindValue(QStringLiteral(":pid"), serverPid_);
        stop.exec(); // a statement that ended meanwhile has nothing to cancel
    }
}

} // namespace qv
