#pragma once

#include "core/datalink.h"
#include "core/errors.h"
#include "core/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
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

// One statement read whole on a connection of its own in a worker thread, so
// that the window stays responsive and the statement can be interrupted: in
// SQLite through sqlite3_interrupt, on the server through
// pg_cancel_backend, asked on the caller's connection.
class InterruptibleQuery {
public:
    // `control` is a connection of the calling thread (the shared one): the
    // server's cancel request travels on it.
    InterruptibleQuery(DataLink link, QSqlDatabase control);
    ~InterruptibleQuery(); // cancels and waits for the worker

    InterruptibleQuery(const InterruptibleQuery&) = delete;
    InterruptibleQuery& operator=(const InterruptibleQuery&) = delete;

    void start(const QString& sql, const SqlParams& params);
    // True when the statement has finished (or failed) within ms.
    bool waitFor(int ms);
    void cancel();
    // The rows; throws the statement's DbError, or RunCancelled.
    FetchedRows takeRows();

private:
    void work(QString sql, SqlParams params);
    void join();

    DataLink link_;
    QSqlDatabase control_;
    std::thread worker_;
    std::mutex mutex_;
    void* sqliteHandle_ = nullptr; // sqlite3*, while the statement runs
    qint64 serverPid_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
    FetchedRows rows_;
    std::unique_ptr<DbError> error_;
};

} // namespace qv
