#pragma once

#include "core/datalink.h"
#include "core/errors.h"
#include "core/heldconnections.h"
#include "core/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qv {

// The rows of a statement as read: the columns' names (a record without
// values) and each row's values in that order.
struct FetchedRows {
    QSqlRecord fields;
    QList<QVariantList> rows;
};

// Reads every row of an executed query.
FetchedRows fetchAll(QSqlQuery& query, const std::atomic<bool>* stop = nullptr);

// Thrown by a run that the operator cancelled.
class RunCancelled : public Error {
public:
    RunCancelled() : Error(QStringLiteral("已取消")) {}
};

// Where a running statement of a connection is interrupted: its SQLite
// handle, or its server process, cancelled through the caller's connection.
struct InterruptTarget {
    void* sqlite = nullptr; // sqlite3*
    qint64 serverPid = 0;

    static InterruptTarget of(const QSqlDatabase& db);
    void interrupt(const QSqlDatabase& control) const;
};

// Statements read whole, one at a time, on a connection of its own in a
// worker thread, so that the window stays responsive and a statement can be
// interrupted: in SQLite through sqlite3_interrupt, on the server through
// pg_cancel_backend, asked on the caller's connection. The worker and its
// connection stay for the next statement: a window's next run finds the pages
// of the last in the connection's cache (until another connection writes) and
// needs no new connection. A restore or rebuild has it let go first
// (releaseHeldConnections).
class InterruptibleQuery : public HeldConnection {
public:
    // `control` is a connection of the calling thread (the shared one): the
    // server's cancel request travels on it.
    // The connection closes after keepIdle without a statement.
    InterruptibleQuery(DataLink link, QSqlDatabase control,
                       std::chrono::milliseconds keepIdle = std::chrono::minutes(1));
    ~InterruptibleQuery(); // cancels, and the worker closes its connection

    InterruptibleQuery(const InterruptibleQuery&) = delete;
    InterruptibleQuery& operator=(const InterruptibleQuery&) = delete;

    void start(const QString& sql, const SqlParams& params);
    // True when the statement has finished (or failed) within ms.
    bool waitFor(int ms);
    void cancel();
    // The rows; throws the statement's DbError, or RunCancelled.
    FetchedRows takeRows();

    void releaseConnection() override;

private:
    enum class Job { None, Read, Release, Stop };
    void work();
    // False when it failed.
    bool read(std::optional<QSqlDatabase>& db, const QString& name);
    // Hands a job to the worker (started on first use) and waits until it
    // is done, or only until it is taken for a read.
    void hand(Job job);

    DataLink link_;
    QSqlDatabase control_;
    std::chrono::milliseconds keepIdle_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job job_ = Job::None;
    QString sql_;
    SqlParams params_;
    bool running_ = false;   // a statement runs: cancel interrupts it
    InterruptTarget target_; // while the connection is open
    bool done_ = true;
    std::atomic<bool> cancelled_{false};
    FetchedRows rows_;
    std::unique_ptr<DbError> error_;
};

// One statement read on a connection of its own in a worker thread and
// handed over in batches as the rows arrive, so that a window shows the first
// rows at once and takes the rest while it stays responsive. The worker
// stops reading while `bufferRows` rows wait to be taken, so a stream nobody
// drains holds no more than that in memory. Cancelling interrupts the
// statement as InterruptibleQuery does.
class RowStream {
public:
    RowStream(DataLink link, QSqlDatabase control, int bufferRows = 20000);
    ~RowStream(); // cancels and waits for the worker

    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    void start(const QString& sql, const SqlParams& params);
    // Several statements read one after the other as one stream.
    struct Part {
        QString sql;
        SqlParams params;
    };
    void start(const QList<Part>& parts);
    // True when rows wait to be taken or the statement has ended (or
    // failed) within ms.
    bool waitForRows(int ms);
    // The statement's columns; empty until its first row or its end.
    QSqlRecord fields();
    // At most `max` of the rows read so far, in order; throws the
    // statement's DbError once the rows before it are taken.
    QList<QVariantList> take(int max);
    // Every row has been read and taken (a failed statement is not at its
    // end: take throws its error).
    bool atEnd();
    bool cancelled() const { return cancelled_; }
    void cancel();

private:
    void work(QList<Part> parts);

    DataLink link_;
    QSqlDatabase control_;
    const int bufferRows_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    InterruptTarget target_;
    bool done_ = false;
    std::atomic<bool> cancelled_{false};
    QSqlRecord fields_;
    std::deque<QVariantList> rows_;
    std::unique_ptr<DbError> error_;
};

} // namespace qv
