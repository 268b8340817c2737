#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace qv {

// What a check found, as the grid shows it.
struct CheckTable {
    QStringList columns;
    QList<QVariantList> rows;
};

// Values above this (in absolute value) are garbage left by a broken posting.
inline constexpr double kGarbageLimit = 95432112345678.0;

// The consistency checks and repairs of the window "数据一致性校验". Each
// action runs in one transaction on the main connection.
class DataCheckController {
public:
    DataCheckController(QSqlDatabase db, Dialogs& dialogs);

    // Check 01: bill lines whose goods item no longer exists.
    CheckTable checkBillLines();
    // Check 02: the ledgers against their own rows; changes nothing.
    CheckTable checkLedgers();
    // Check 03: the stored month sums against the ledger rows. Differences
    // are listed, and with the operator's consent the sums are computed again
    // from the ledger rows in one transaction and checked once more.
    CheckTable checkMonthSums();
    // Garbage averages and ledger quantities set to 0.
    void repairGarbageNumbers();
    // Goods whose total stock differs from the sum of their balances, as they
    // were before their total was set to that sum.
    CheckTable checkTotalStock();

private:
    QSqlDatabase db_;
    Dialogs& dialogs_;
};

} // namespace qv
