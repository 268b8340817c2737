/*
 * Checks and books how a bill's lines execute the order lines they reference through OrderLine_ID.
 * A posting calls check, which first locks the referenced order lines and their headers through
 * lockFor. It then refuses any line that cannot be executed and reports whether the bill takes
 * more than an order line has open. apply then moves ExecQty by the bill's quantities, in both
 * directions. requireUnexecuted stands apart and guards withdrawing an order's approval.
 */
#include "posting/orderexecution.h"

#include "core/billguard.h"
#include "posting/preparedstatements.h"

#include <QHash>
#include <optional>

namespace qv::orderexecution {

namespace {

// Quantities are doubles: a sum of typed decimals may miss by a rounding.
constexpr double kQtyTolerance = 1e-9;

} // namespace

// Rows come back in Line_ID order, so postings that lock overlapping order lines take the locks in
// the same order; nothing the select returns is used.
void lockFor(PreparedStatements& sql, const QString& billNo) {
    // The order lines and their headers, locked in one statement.
    QSqlQuery& lock =
        sql.run("SELECT o.Line_ID, m.BillNo FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo"
                " WHERE o.Line_ID IN (SELECT d.OrderLine_ID FROM CRBillD d WHERE d.BillNo = :billNo)"
                " ORDER BY o.Line_ID" +
                    sql.forUpdate(),
                {{"billNo", billNo}});
    // Every row is stepped through before finish releases the query.
    while (lock.next()) {
    }
    lock.finish();
}

bool check(PreparedStatements& sql, const QString& billNo, const QString& orderType,
           const QString& partnerNo) {
    lockFor(sql, billNo);

    // The LEFT JOINs keep a bill line whose order line was deleted: its o.Line_ID (column 3) comes
    // back null and is refused below.
    QSqlQuery& q = sql.run(
        "SELECT d.Goods_no, d.Qty, d.OrderLine_ID, o.Line_ID, o.BillNo, o.Goods_no, o.Qty, o.ExecQty,"
        " m.PostFlag, m.CloseDate, m.Cust_No FROM CRBillD d"
        " LEFT JOIN CRBillD o ON o.Line_ID = d.OrderLine_ID LEFT JOIN CRBillM m ON m.BillNo = o.BillNo"
        " WHERE d.BillNo = :billNo AND d.OrderLine_ID IS NOT NULL ORDER BY d.OrderLine_ID, d.Line_ID",
        {{"billNo", billNo}});
    struct OrderLine {
        double open = 0;
        double executing = 0;
    };
    // open is the order line's Qty minus ExecQty, taken when the line is first seen (a null
    // ExecQty reads as 0); executing sums every bill line pointing at it. Example: Qty 10, ExecQty
    // 4 and bill lines of 3 and 4 give open 6 and executing 7.
    QHash<qlonglong, OrderLine> orderLines;
    QList<qlonglong> order;
    std::optional<PostingError> refusal;
    // Reading stops at the first refusal, and only that one is thrown, after finish.
    while (q.next() && !refusal) {
        const QString goodsNo = q.value(0).toString();
        const QString orderNo = q.value(4).toString();
        // The order's bill number must begin with orderType, so a line pointing at an order line
        // of another bill type counts as gone.
        if (q.value(3).isNull() || orderNo.left(2) != orderType) {
            refusal = PostingError(
                QStringLiteral("货品“%1”所引用的订单已不存在，请删除此行后重新引用订单！").arg(goodsNo),
                goodsNo);
        } else if (q.value(8).toString() != kPostedFlag) {
            refusal = PostingError(QStringLiteral("订单“%1”未审核，不能执行！").arg(orderNo), goodsNo);
        } else if (!q.value(9).isNull() && !q.value(9).toString().isEmpty()) {
            refusal = PostingError(QStringLiteral("订单“%1”已关闭，不能再执行！").arg(orderNo), goodsNo);
        } else if (q.value(10).toString() != partnerNo) {
            refusal = PostingError(QStringLiteral("订单“%1”的往来单位与本单不同，不能执行！").arg(orderNo),
                                   goodsNo);
        } else if (q.value(5).toString() != goodsNo) {
            refusal = PostingError(
                QStringLiteral("货品“%1”与所引用的订单“%2”中的货品不同！").arg(goodsNo, orderNo), goodsNo);
        } else {
            const qlonglong id = q.value(3).toLongLong();
            if (!orderLines.contains(id)) {
                orderLines.insert(id, {q.value(6).toDouble() - q.value(7).toDouble(), 0});
                order << id;
            }
            orderLines[id].executing += q.value(1).toDouble();
        }
    }
    q.finish();
    if (refusal)
        throw *refusal;
    // A line counts as over only when it exceeds open by more than kQtyTolerance; in the example
    // above 7 > 6 returns true. A true result is not a refusal, because every line already passed
    // the checks.
    for (qlonglong id : order)
        if (orderLines[id].executing > orderLines[id].open + kQtyTolerance)
            return true;
    return false;
}

void apply(PreparedStatements& sql, const QString& billNo, bool post) {
    const QString sign = post ? QStringLiteral("+") : QStringLiteral("-");
    // Each referenced order line gets the sum of this bill's lines pointing at it, added or
    // subtracted; the bill number is bound under two names, one per placeholder. With ExecQty 4
    // and bill lines of 3 and 2, posting leaves 9 and unposting brings it back to 4.
    sql.runWrite("UPDATE CRBillD SET ExecQty = COALESCE(ExecQty, 0) " + sign +
                     " (SELECT COALESCE(sum(d.Qty), 0) FROM CRBillD d WHERE d.BillNo = :billNo"
                     " AND d.OrderLine_ID = CRBillD.Line_ID)"
                     " WHERE Line_ID IN (SELECT e.OrderLine_ID FROM CRBillD e WHERE e.BillNo = :billNo2)",
                 {{"billNo", billNo}, {"billNo2", billNo}});
}

void requireUnexecuted(PreparedStatements& sql, const QString& orderNo) {
    QSqlQuery& q =
        sql.run("SELECT count(*) FROM CRBillD WHERE BillNo = :billNo AND COALESCE(ExecQty, 0) <> 0",
                {{"billNo", orderNo}});
    // A line with a negative ExecQty also counts as executed; an order without lines passes.
    const bool executed = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (executed)
        throw PostingError(QStringLiteral("此订单已有执行数量，不能取消审核！"));
}

} // namespace qv::orderexecution
