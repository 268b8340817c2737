#pragma once

#include <QSqlDatabase>
#include <functional>

namespace qv {

class DbError;

// True for the failures after which running the same transaction again is the
// right answer: a PostgreSQL serialization failure (40001) or deadlock
// (40P01), and the unique violation (23505) of a ledger's one-balance-row
// index when another workstation created the first balance row of the same
// key at the same moment.
bool isRetryableConflict(const DbError& error);

// Runs work inside one transaction and commits it. When the transaction fails
// with a retryable conflict it is rolled back and work runs again from the
// start (so work must derive everything it writes from what it reads inside
// the transaction), up to maxAttempts times; any other error, and the last
// conflict, reach the caller after the rollback. Returns the attempts used.
int runInTransaction(const QSqlDatabase& db, const std::function<void()>& work, int maxAttempts = 10);

} // namespace qv
