#pragma once

#include "core/dialogs.h"

#include <QSqlDatabase>
#include <QString>

namespace qv {

// "执行删除" of the window "系统维护工具": takes a goods bill whose posting
// broke off back out of the ledgers. Only what the ledgers hold for the bill
// is reversed (a line counts as posted when its movement row is there, the
// partner amount when the bill's partner row is there), all in one
// transaction, and the bill is marked "未记帐". For a fully posted bill the
// result equals unposting it in its window. A bill of the closed period is
// left alone.
class FailedPostingTool {
public:
    FailedPostingTool(QSqlDatabase db, Dialogs& dialogs, QString operatorName);

    // Returns whether the bill was taken out of the ledgers.
    bool removeLedgerEntries(const QString& typedBillNo);

private:
    QSqlDatabase db_;
    Dialogs& dialogs_;
    QString operatorName_;
};

} // namespace qv
