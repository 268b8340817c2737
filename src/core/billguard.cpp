/*
 * Refuses writes to a bill that is posted, missing or in a closed period. writeUnpostedBill opens
 * a transaction, reads the header's PostFlag, checks the period, runs the caller's write and
 * commits. Each refusal is thrown as BillWriteRefused, whose message follows its reason.
 */
#include "core/billguard.h"

#include "core/billlist.h"
#include "core/businesscontrols.h"
#include "core/sql.h"

namespace qv {

// Posted gets the edit-refusal text; any other reason passed here gets the missing-bill text
// naming billNo.
BillWriteRefused::BillWriteRefused(Reason reason, const QString& billNo)
    : Error(reason == Reason::Posted ? billchecks::postedText(BillCommand::Edit)
                                     : QStringLiteral("单据“%1”不存在！").arg(billNo)),
      reason_(reason) {}

BillWriteRefused BillWriteRefused::closed(const QDate& closingDate) {
    return BillWriteRefused(Reason::Closed, Text{closedPeriodText(closingDate)});
}

BusinessControls requireOpenPeriod(const QSqlDatabase& db, const QString& billNo) {
    const BusinessControls controls = readBusinessControls(db, ControlsRead::ForWrite);
    if (isInClosedPeriod(controls, billNo))
        throw BillWriteRefused::closed(controls.closingDate);
    return controls;
}

void writeUnpostedBill(const QSqlDatabase& db, const QString& headerTable, const QString& billNo,
                       const std::function<void()>& write) {
    Transaction transaction(db);
    // On PostgreSQL, FOR UPDATE holds the header row until commit, so the flag checked here cannot
    // change before the write. SQLite gets no clause.
    const QString lock = engineOf(db) == SqlEngine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    QSqlQuery header = runSql(db, "SELECT PostFlag FROM " + headerTable + " WHERE BillNo = :billNo" + lock,
                              {{"billNo", billNo}});
    if (!header.next())
        throw BillWriteRefused(BillWriteRefused::Reason::Gone, billNo);
    if (header.value(0).toString() == kPostedFlag)
        throw BillWriteRefused(BillWriteRefused::Reason::Posted, billNo);
    // Releases the header result before further statements run on the same connection.
    header.finish();
    requireOpenPeriod(db, billNo);
    // write runs inside the transaction, after every check; the commit is reached only if it
    // returns.
    write();
    transaction.commit();
}

} // namespace qv
