/*
 * Reads and changes the state of orders kept as CRBillM headers with CRBillD lines, where a line's
 * ExecQty counts how much of its Qty has been executed. stateSql gives the state as SQL, which
 * state evaluates for one bill and close uses to explain a refusal. openLines and openQty count
 * only lines of approved, unclosed orders with ExecQty below Qty. A null ExecQty reads as 0, and
 * the order type is the bill number's first two characters.
 */
#include "goodsbills/orders.h"

#include "core/billguard.h"
#include "core/billlist.h"
#include "core/sql.h"

namespace qv::orders {

QString stateSql() {
    return QStringLiteral(
        "CASE WHEN m.PostFlag <> '已记帐' THEN '未审核'"
        " WHEN m.CloseDate IS NOT NULL THEN '已关闭'"
        " WHEN NOT EXISTS (SELECT 1 FROM CRBillD x WHERE x.BillNo = m.BillNo AND COALESCE(x.ExecQty, 0) <> 0)"
        " THEN '未执行'"
        " WHEN NOT EXISTS (SELECT 1 FROM CRBillD x WHERE x.BillNo = m.BillNo"
        " AND COALESCE(x.ExecQty, 0) < COALESCE(x.Qty, 0)) THEN '已完成'"
        " ELSE '部分执行' END");
}

// An unknown number yields an empty string, which close relies on.
QString state(const QSqlDatabase& db, const QString& orderNo) {
    return sqlScalar(db, "SELECT " + stateSql() + " FROM CRBillM m WHERE m.BillNo = :billNo",
                     {{"billNo", orderNo}})
        .toString();
}

QList<OpenLine> openLines(const QSqlDatabase& db, const QString& orderType, const QString& partnerNo) {
    QSqlQuery q = runSql(db,
                         "SELECT o.Line_ID, o.BillNo, o.Goods_no, o.Qty, COALESCE(o.ExecQty, 0) AS ExecQty,"
                         " o.Price, o.ZheKou, o.DueDate, o.LineUnit, o.UnitFactor FROM CRBillD o JOIN "
                         "CRBillM m ON m.BillNo = o.BillNo"
                         " WHERE substr(m.BillNo,1,2) = :type AND m.Cust_No = :partner"
                         " AND m.PostFlag = :approved AND m.CloseDate IS NULL"
                         " AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0)"
                         " ORDER BY o.DueDate, o.BillNo, o.Line_ID",
                         {{"type", orderType}, {"partner", partnerNo}, {"approved", kPostedFlag}});
    QList<OpenLine> lines;
    while (q.next()) {
        OpenLine line;
        line.lineId = q.value(0).toLongLong();
        line.orderNo = q.value(1).toString();
        line.goodsNo = q.value(2).toString();
        line.ordered = q.value(3).toDouble();
        line.executed = q.value(4).toDouble();
        line.price = q.value(5).toDouble();
        // A null discount means none, so 1; a missing or non-positive factor falls back to the
        // base unit, 1.
        line.discount = q.value(6).isNull() ? 1.0 : q.value(6).toDouble();
        line.dueDate = q.value(7).toDate();
        line.unit = q.value(8).toString();
        line.factor = q.value(9).toDouble() > 0 ? q.value(9).toDouble() : 1.0;
        lines << line;
    }
    return lines;
}

double openQty(const QSqlDatabase& db, const QString& orderType, const QString& goodsNo,
               const QString& stockNo) {
    // The stock number is bound under two names so that each placeholder occurs once; an empty one
    // makes the first test true and drops the warehouse filter.
    return sqlScalar(db,
                     "SELECT COALESCE(sum(COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0)), 0) FROM CRBillD o"
                     " JOIN CRBillM m ON m.BillNo = o.BillNo WHERE substr(m.BillNo,1,2) = :type"
                     " AND o.Goods_no = :goodsNo AND m.PostFlag = :approved AND m.CloseDate IS NULL"
                     " AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0)"
                     " AND (:stockNo = '' OR m.Stock_no = :stockNo2)",
                     {{"type", orderType},
                      {"goodsNo", goodsNo},
                      {"approved", kPostedFlag},
                      {"stockNo", stockNo},
                      {"stockNo2", stockNo}})
        .toDouble();
}

QString close(const QSqlDatabase& db, const QString& orderNo, const QString& operatorName,
              const QDate& today) {
    Transaction transaction(db);
    QSqlQuery q =
        runSql(db,
               "UPDATE CRBillM SET CloseMan = :man, CloseDate = :day WHERE BillNo = :billNo"
               " AND PostFlag = :approved AND CloseDate IS NULL",
               {{"man", operatorName}, {"day", today}, {"billNo", orderNo}, {"approved", kPostedFlag}});
    // The UPDATE's own conditions do the checking, so exactly one changed row means the order was
    // approved, open and is now closed; in every other case commit is not called.
    if (q.numRowsAffected() == 1) {
        transaction.commit();
        return {};
    }
    // When the order is refused, its current state tells why; any other state is reported as
    // needing approval.
    const QString now = state(db, orderNo);
    if (now.isEmpty())
        return QStringLiteral("订单“%1”不存在！").arg(orderNo);
    if (now == kClosed)
        return QStringLiteral("此订单已经关闭！");
    return QStringLiteral("订单审核后才能关闭！");
}

} // namespace qv::orders
