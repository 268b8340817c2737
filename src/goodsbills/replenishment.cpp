/*
 * Finds goods to reorder and turns a chosen set into a purchase order. proposals joins each goods
 * item that has limits to its stock and to the open quantities of approved, unclosed purchase (CD)
 * and sales (XD) orders. It keeps the items that Proposal's arithmetic finds short.
 * createPurchaseOrder writes the header first and then one line per chosen proposal.
 */
#include "goodsbills/replenishment.h"

#include "core/billguard.h"
#include "core/sql.h"
#include "goodsbills/billstore.h"
#include "posting/billnumbers.h"

namespace qv::replenishment {

namespace {

// What approved, open orders of a type still move, per goods item.
QString openOrders(const QString& type, bool oneStock) {
    // The type is matched as a number range: for CD, BillNo >= 'CD' and < 'CE', with the second
    // letter raised by one. With one warehouse the placeholder gets the type appended, :stockCD or
    // :stockXD, so each subquery binds its own name.
    return "SELECT o.Goods_no, sum(COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0)) AS Q"
           " FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo"
           " WHERE o.BillNo >= '" +
           type + "' AND o.BillNo < '" + type.left(1) + QChar(type.at(1).unicode() + 1) +
           "' AND m.PostFlag = '已记帐' AND m.CloseDate IS NULL"
           " AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0)" +
           (oneStock ? QStringLiteral(" AND m.Stock_no = :stock") + type : QString()) +
           " GROUP BY o.Goods_no";
}

} // namespace

QList<Proposal> proposals(const QSqlDatabase& db, const QString& stockNo) {
    const bool oneStock = !stockNo.isEmpty();
    // One warehouse reads its 当前余额 row in CKMXZ, a missing row counting as 0; all warehouses use
    // the goods' StockSum.
    const QString stock =
        oneStock ? QStringLiteral("COALESCE((SELECT c.QiMoQty FROM CKMXZ c WHERE c.Goods_no ="
                                  " g.Goods_no AND c.Stock_no = :stock AND c.BillNo = '当前余额'), 0)")
                 : QStringLiteral("COALESCE(g.StockSum, 0)");
    SqlParams params;
    if (oneStock)
        params = {{"stock", stockNo}, {"stockCD", stockNo}, {"stockXD", stockNo}};
    QSqlQuery q =
        runSql(db,
               "SELECT g.Goods_no, " + stock +
                   " AS Stock, COALESCE(po.Q, 0), COALESCE(so.Q, 0), g.StockMin, g.StockMax, g.Price"
                   " FROM goods g LEFT JOIN (" +
                   openOrders("CD", oneStock) + ") po ON po.Goods_no = g.Goods_no LEFT JOIN (" +
                   openOrders("XD", oneStock) +
                   ") so ON so.Goods_no = g.Goods_no WHERE g.StockMax <> g.StockMin ORDER BY g.Goods_no",
               params);
    QList<Proposal> list;
    while (q.next()) {
        Proposal p{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                   q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()};
        // Example: stock 5, on order 10, reserved 8, minimum 10, maximum 30 gives available 7,
        // which is below 10, and a proposed quantity of 23.
        if (p.available() < p.minimum && p.proposed() > 0)
            list << p;
    }
    return list;
}

QString createPurchaseOrder(const QSqlDatabase& db, const QString& supplierNo, const QString& stockNo,
                            const QList<Proposal>& chosen, const QString& operatorId,
                            const QString& operatorName) {
    const QString number = insertBillHeaderWithFreshNumber(
        db, QStringLiteral("CRBillM"), QStringLiteral("CD"), operatorId, operatorName,
        {{"Stock_no", stockNo}, {"Cust_No", supplierNo}, {"Remark", QStringLiteral("补货建议生成")}});
    // The number is drawn and stored in a transaction of its own; the lines
    // follow in one transaction, and an order whose lines could not all be
    // written is taken away again rather than left half made.
    QList<QSqlRecord> lines;
    // One record with the line table's fields is reused; clearValues before each proposal keeps no
    // value from the previous one.
    QSqlRecord line = billstore::emptyLine(db);
    for (const Proposal& p : chosen) {
        line.clearValues();
        line.setValue("BillNo", number);
        line.setValue("Goods_no", p.goodsNo);
        line.setValue("Qty", p.proposed());
        line.setValue("Price", p.price);
        line.setValue("ZheKou", 1.0);
        lines << line;
    }
    try {
        billstore::insertLines(db, number, lines);
    } catch (...) {
        // The header is removed and the same exception rethrown, so the caller sees the failure
        // and no order without lines remains.
        runSql(db, "DELETE FROM CRBillM WHERE BillNo = :b", {{"b", number}});
        throw;
    }
    return number;
}

} // namespace qv::replenishment
