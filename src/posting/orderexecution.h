#pragma once

#include "posting/postingerror.h"

#include <QString>

namespace qv {

class PreparedStatements;

namespace ordertext {
inline QString overExecuted() {
    return QStringLiteral("超过订单未执行数量，仍然记帐吗？");
}
} // namespace ordertext

// What a receipt or delivery does to the order lines its lines execute
// (OrderLine_ID), inside the posting transaction of that bill.
namespace orderexecution {

// Locks the order lines the bill executes (after the goods rows, as every
// posting locks) and refuses what cannot be executed: an order line gone, an
// order not approved or closed, of another partner, or of other goods.
// Returns whether the bill takes more than some line has open.
bool check(PreparedStatements& sql, const QString& billNo, const QString& orderType,
           const QString& partnerNo);

// Locks the order lines the bill executes and their orders.
void lockFor(PreparedStatements& sql, const QString& billNo);

// Adds (post) or takes back (unpost) the bill's quantities on the order lines
// it executes, in one statement, on the rows as they are now: two bills
// posted at once against one order line add up.
void apply(PreparedStatements& sql, const QString& billNo, bool post);

// Withdrawing an order's approval: refused while any line of it is executed.
void requireUnexecuted(PreparedStatements& sql, const QString& orderNo);

} // namespace orderexecution
} // namespace qv
