/*
 * Runs a unit of work in one database transaction and repeats it when it fails in a way another
 * run may avoid. isRetryableConflict sorts a DbError by its native code and, for a unique
 * violation, by the index its message names. runInTransaction loops with growing random pauses
 * until a commit, an error that is not retryable, or the attempt limit.
 */
#include "posting/transactionretry.h"

#include "core/errors.h"
#include "core/sql.h"

#include <QRandomGenerator>
#include <QThread>

namespace qv {

namespace {

bool namesBalanceIndex(const QString& message) {
    return message.contains(QLatin1String("ux_ckmxz_balance"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("ux_yingshou_balance"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("ux_yingfu_balance"), Qt::CaseInsensitive);
}

// Short random pauses that grow with each attempt, so two workstations that
// collided do not collide again in lockstep.
void pauseBeforeAttempt(int attempt) {
    // Attempt 1 waits 1 to 5 ms and attempt 3 up to 45 ms. From attempt 7 on (5*49 = 245) the
    // ceiling stays at 200 ms.
    const int ceilingMs = qMin(5 * attempt * attempt, 200);
    QThread::msleep(1 + QRandomGenerator::global()->bounded(ceilingMs));
}

} // namespace

bool isRetryableConflict(const DbError& error) {
    const QString& code = error.nativeCode();
    if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
        return true;
    return code == QLatin1String("23505") && namesBalanceIndex(error.message());
}

int runInTransaction(const QSqlDatabase& db, const std::function<void()>& work, int maxAttempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            work();
            tx.commit();
            return attempt;
        } catch (const DbError& error) {
            if (attempt >= maxAttempts || !isRetryableConflict(error))
                throw;
        }
        pauseBeforeAttempt(attempt);
    }
}

} // namespace qv
