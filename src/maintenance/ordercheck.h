#pragma once

#include "maintenance/datacheck.h"

#include <QSqlDatabase>

namespace qv::ordercheck {

// Check 04: order lines whose executed quantity is not the sum of the posted
// receipt or delivery lines that execute them (order, goods, stored,
// expected).
CheckTable findings(const QSqlDatabase& db);

// Sets every order line's executed quantity to that sum, in one transaction
// that holds the order lines against postings meanwhile; returns the lines
// changed.
int repair(const QSqlDatabase& db);

// The button "单据的完整性与正确性校验04": the findings, and when there are
// any the repair after the operator's yes; returns what to show (the
// findings as they are after the repair).
CheckTable checkAndOfferRepair(const QSqlDatabase& db, Dialogs& dialogs);

} // namespace qv::ordercheck
