/*
 * Keeps the main window's rights state: a set of disabled entry captions, a once-only flag, and
 * the MainValues that other windows read. The constructor fills in where the database is.
 * ApplyRights then loads the operator's rights and the print counts a single time. isEnabled,
 * CheckMenuRight and CheckWindowRight all answer from disabled_, so before ApplyRights runs every
 * entry counts as enabled.
 */
#include "mainwindow/mainwindowcontroller.h"

#include "core/errors.h"
#include "core/sql.h"
#include "security/rights.h"

#include <QtMath>

namespace qv {

MainWindowController::MainWindowController(AppContext& context) : context_(context) {
    const DataLink& link = context_.data.dataLink();
    // Only one of the two fields is set: the file path for an embedded database, otherwise the
    // server description. The other keeps its default.
    if (link.isEmbedded())
        values_.DatabaseFilePath = link.databasePath;
    else
        values_.serverTarget = link.describeTarget();
}

void MainWindowController::disableAllGuarded() {
    for (const NavEntry& entry : navigationEntries())
        if (!entry.right.isEmpty())
            disabled_.insert(entry.caption);
}

void MainWindowController::ApplyRights() {
    if (applied_)
        return;
    // The flag is set before any query, so a failed load is not tried again on a later call.
    applied_ = true;
    const QSqlDatabase db = context_.data.cntRemote();

    try {
        const OperatorRights rights = OperatorRights::load(db, context_.login.OperatorId());
        for (const QString& caption : rights.disabledMenuEntries())
            disabled_.insert(caption);
        values_.PostRight = rights.PostRight();
        values_.UnpostRight = rights.UnpostRight();
    } catch (const Error& e) {
        // Every entry that names a right column is disabled, while PostRight and UnpostRight keep
        // the defaults they already had.
        disableAllGuarded();
        context_.dialogs.ShowError(e.message());
    }

    // This block has its own try, so the print counts are still read when loading the rights
    // failed.
    try {
        QSqlQuery row = runSql(db, "SELECT FHPrintCount, CGPrintCount, CKPrintCount FROM DanWei "
                                   "WHERE 单位编码 = '0001'");
        // When there is no company row, the counts keep their earlier values. qRound turns a
        // stored 2.5 into 3.
        if (row.next()) {
            values_.DeliveryPrintCount = qRound(row.value("FHPrintCount").toDouble());
            values_.PurchasePrintCount = qRound(row.value("CGPrintCount").toDouble());
            values_.WarehousePrintCount = qRound(row.value("CKPrintCount").toDouble());
        }
    } catch (const Error& e) {
        context_.dialogs.ShowError(e.message());
    }
}

namespace {

const QString kNoRight = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");

} // namespace

bool MainWindowController::CheckMenuRight(const NavEntry& entry) {
    // Entries without openCheck pass even while disabled. Their menu actions are greyed out
    // separately by the window.
    if (!entry.openCheck || isEnabled(entry))
        return true;
    context_.dialogs.ShowWarning(kNoRight);
    return false;
}

bool MainWindowController::CheckWindowRight(const QString& key) {
    const NavEntry* entry = entryByWindow(key);
    // A query window falls back to its bill window's entry, but only when the full key has no
    // entry of its own: "TFrmXSFHBillCX" has none, and chopped(2) gives "TFrmXSFHBill".
    if (!entry && key.endsWith(QStringLiteral("CX")))
        entry = entryByWindow(key.chopped(2));
    // A key with no entry, or whose entry has no right column, passes silently.
    if (!entry || entry->right.isEmpty() || isEnabled(*entry))
        return true;
    context_.dialogs.ShowWarning(kNoRight);
    return false;
}

} // namespace qv
