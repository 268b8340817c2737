/*
 * Runs report statements on worker threads that each own a connection, and lets the calling thread
 * interrupt them. InterruptibleQuery keeps one worker and connection across runs. start sets a
 * read job under the mutex, the worker runs it and sets done_, and takeRows waits for done_ before
 * returning the rows or throwing the error or RunCancelled. Release and stop jobs, or an idle
 * timeout, close the connection. RowStream starts a new worker and connection on each start,
 * pushes rows in batches into a bounded queue and blocks while the queue is full; take drains it.
 * Both publish an InterruptTarget while their connection is open, so that cancel can reach the
 * running statement.
 */
#include "reports/interruptiblequery.h"

#include "core/connection.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>
#include <chrono>

#include <sqlite3.h>

namespace qv {

// Checks *stop before each row and returns the rows read so far once it turns true; a null stop
// reads to the end. fields is taken before the first next, so an empty result still has its
// columns.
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

InterruptTarget InterruptTarget::of(const QSqlDatabase& db) {
    InterruptTarget target;
    // pg_cancel_backend needs this connection's server process id, so it is asked here on the
    // worker's own connection while that connection is still idle.
    if (engineOf(db) == SqlEngine::Postgres) {
        target.serverPid = sqlScalar(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    } else {
        const QVariant handle = db.driver()->handle();
        // Any other engine counts only when the driver handle's type is sqlite3*, and the pointer
        // is copied out of the variant. Otherwise the target stays empty and interrupt does
        // nothing.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            target.sqlite = *static_cast<void* const*>(handle.constData());
    }
    return target;
}

void InterruptTarget::interrupt(const QSqlDatabase& control) const {
    if (sqlite)
        sqlite3_interrupt(static_cast<sqlite3*>(sqlite));
    // The cancel goes over the control connection, because the target's own connection is busy
    // with the statement being cancelled.
    if (serverPid != 0) {
        QSqlQuery stop(control);
        stop.prepare(QStringLiteral("SELECT pg_cancel_backend(:pid)"));
        stop.bindValue(QStringLiteral(":pid"), serverPid);
        stop.exec(); // a statement that ended meanwhile has nothing to cancel
    }
}

InterruptibleQuery::InterruptibleQuery(DataLink link, QSqlDatabase control,
                                       std::chrono::milliseconds keepIdle)
    : link_(std::move(link)), control_(std::move(control)), keepIdle_(keepIdle) {
    // Registered as a held connection, and unregistered first thing in the destructor.
    holdConnection(this);
}

InterruptibleQuery::~InterruptibleQuery() {
    // The order matters. cancel interrupts a running read, the Stop job waits until the worker has
    // closed its connection and left its loop, and only then is the thread joined. hand returns at
    // once when no worker was ever started.
    unholdConnection(this);
    cancel();
    hand(Job::Stop);
    if (worker_.joinable())
        worker_.join();
}

void InterruptibleQuery::start(const QString& sql, const SqlParams& params) {
    std::unique_lock lock(mutex_);
    // Waits until any earlier read, release or stop has finished, so sql_ and the results are not
    // replaced while the worker uses them.
    changed_.wait(lock, [&] { return done_ && job_ == Job::None; });
    sql_ = sql;
    params_ = params;
    rows_ = {};
    error_.reset();
    cancelled_ = false;
    done_ = false;
    job_ = Job::Read;
    // The worker is created by the first start; later starts hand their job to the same thread.
    if (!worker_.joinable())
        worker_ = std::thread([this] { work(); });
    changed_.notify_all();
}

void InterruptibleQuery::hand(Job job) {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable())
        return;
    // First waits until no read is pending, then sets the job and waits until the worker has
    // cleared job_, so the connection is closed when this returns.
    changed_.wait(lock, [&] { return done_ && job_ == Job::None; });
    job_ = job;
    changed_.notify_all();
    changed_.wait(lock, [&] { return job_ == Job::None; });
}

void InterruptibleQuery::releaseConnection() {
    hand(Job::Release);
}

void InterruptibleQuery::work() {
    // Each worker gets a new connection name, so its connection never collides with another
    // worker's.
    const QString name = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QSqlDatabase> db;
    // target_ is cleared under the mutex before the connection closes, so a cancel cannot
    // interrupt a closed connection. The QSqlDatabase copy is dropped before closeConnection
    // removes the name.
    const auto close = [&] {
        if (!db)
            return;
        {
            const std::lock_guard lock(mutex_);
            target_ = {};
        }
        db.reset();
        closeConnection(name);
    };
    for (;;) {
        Job job = Job::None;
        {
            std::unique_lock lock(mutex_);
            // A connection left idle lets go of its cache: a window kept
            // open but not used holds no memory of its last run.
            if (!changed_.wait_for(lock, keepIdle_, [&] { return job_ != Job::None; })) {
                lock.unlock();
                close();
                continue;
            }
            job = job_;
        }
        if (job == Job::Read) {
            // A connection that failed may be broken (a server gone away):
            // the next statement opens a new one.
            if (!read(db, name))
                close();
        } else {
            close();
        }
        const std::lock_guard lock(mutex_);
        // Only a read sets done_. Release and stop leave it as it was, so a waiting takeRows or
        // start is not woken early.
        if (job == Job::Read)
            done_ = true;
        job_ = Job::None;
        changed_.notify_all();
        // Stop returns only after notifying, so the destructor's hand stops waiting and the join
        // can go ahead.
        if (job == Job::Stop)
            return;
    }
}

bool InterruptibleQuery::read(std::optional<QSqlDatabase>& db, const QString& name) {
    FetchedRows rows;
    std::unique_ptr<DbError> error;
    try {
        // The connection opens on the first read after a close, and its interrupt target is
        // published for cancel.
        if (!db) {
            db = openConnection(link_, name);
            const InterruptTarget target = InterruptTarget::of(*db);
            const std::lock_guard lock(mutex_);
            target_ = target;
        }
        QString sql;
        SqlParams params;
        bool run = false;
        {
            const std::lock_guard lock(mutex_);
            // running_ is set only when no cancel came first, so a cancel between start and here
            // skips the statement, and a later one finds running_ set and interrupts it.
            run = running_ = !cancelled_;
            sql = sql_;
            params = params_;
        }
        if (run) {
            QSqlQuery query = runSql(*db, sql, params);
            // cancelled_ also stops the fetch between rows.
            rows = fetchAll(query, &cancelled_);
        }
    } catch (const DbError& e) {
        error = std::make_unique<DbError>(e);
    } catch (const Error& e) {
        // Any other Error is wrapped as a DbError with its message, so takeRows has a single error
        // type to throw.
        error = std::make_unique<DbError>(e.message());
    }
    const std::lock_guard lock(mutex_);
    running_ = false;
    rows_ = std::move(rows);
    error_ = std::move(error);
    // A false result makes work close the connection, and the next read opens a new one.
    return !error_;
}

bool InterruptibleQuery::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    // A negative ms is treated as 0, which only checks done_.
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [&] { return done_; });
}

void InterruptibleQuery::cancel() {
    cancelled_ = true;
    // Only a statement that runs is interrupted: the connection stays for
    // the next, which an interrupt of an idle one must not reach.
    const std::lock_guard lock(mutex_);
    // Taking the mutex keeps running_ and target_ consistent with read and close, which change
    // them under the same lock.
    if (running_)
        target_.interrupt(control_);
}

FetchedRows InterruptibleQuery::takeRows() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    // A cancel takes precedence: a cancelled run throws RunCancelled even when rows or an error
    // were stored.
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
    // A running stream is cancelled and joined before its state is reset, because the old worker
    // still writes that state.
    if (worker_.joinable()) {
        cancel();
        worker_.join();
    }
    done_ = false;
    cancelled_ = false;
    fields_ = {};
    rows_.clear();
    error_.reset();
    // parts is copied into the lambda, so the caller's list may change or go away after start.
    worker_ = std::thread([this, parts] { work(parts); });
}

void RowStream::work(QList<Part> parts) {
    const QString name = QStringLiteral("stream-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        QSqlDatabase db = openConnection(link_, name);
        {
            const InterruptTarget target = InterruptTarget::of(db);
            const std::lock_guard lock(mutex_);
            target_ = target;
        }
        QList<QVariantList> batch;
        // Moves the batch into the queue and wakes readers. It then blocks until the queue is
        // below bufferRows or the stream is cancelled. The queue can exceed bufferRows by at most
        // one batch.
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
            // Forward-only reading lets the driver drop rows already passed instead of keeping the
            // whole result.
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
                // The first part's record sets the stream's columns; the records of later parts
                // are not stored.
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
            // A read error ends the stream with that error, except after a cancel, whose interrupt
            // also surfaces as an error.
            if (query.lastError().isValid() && !cancelled_)
                raiseSqlError(query.lastError(), part.sql);
        }
        // Hands over the last partial batch, even an empty one, which also wakes waiting readers.
        // After a cancel the wait inside returns at once.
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
        // target_ is cleared before the connection closes, so a late cancel interrupts nothing.
        target_ = {};
    }
    closeConnection(name);
    const std::lock_guard lock(mutex_);
    // done_ is set last, after the connection is gone and any error is stored; waitForRows and
    // atEnd watch it.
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

// Taking rows frees buffer space, so the notify wakes a worker blocked in hand. The stored error
// is thrown only once the queue is drained, and never after a cancel.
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
    // A failed stream is not at its end unless it was cancelled, so the caller goes on to take and
    // receives the error.
    return done_ && rows_.empty() && (!error_ || cancelled_);
}

void RowStream::cancel() {
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
    // The notify releases a worker blocked on a full buffer; the interrupt ends a statement still
    // executing. With no open connection target_ is empty and nothing is interrupted.
    target_.interrupt(control_);
}

} // namespace qv
