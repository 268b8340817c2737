/*
 * Fills columns of a bill line from a single row read with bound parameters, and reports whether
 * that row exists. When the row is missing, both helpers cancel the line's pending row.
 */
#include "picks/linefillers.h"

#include "core/sql.h"

namespace qv {

bool FillGoodsPrices(const QSqlDatabase& db, PickTarget& line, const QString& goodsNo,
                     const QString& priceColumn, const QString& avgPriceColumn) {
    QSqlQuery goods =
        runSql(db, "SELECT Price, AvgPrice FROM goods WHERE Goods_no = :goodsNo", {{"goodsNo", goodsNo}});
    // The price columns are left as they were; only the pending row is cancelled.
    if (!goods.next()) {
        line.cancelPendingRow();
        return false;
    }
    line.setValue(priceColumn, goods.value("Price").toDouble());
    line.setValue(avgPriceColumn, goods.value("AvgPrice").toDouble());
    return true;
}

bool FillStockQtyAndAvgPrice(const QSqlDatabase& db, PickTarget& line, const QString& goodsNo,
                             const QString& stockNo, const QString& avgPriceColumn,
                             const QString& bookQtyColumn) {
    QSqlQuery balance =
        runSql(db,
               "SELECT QiMoQty, AvgPrice FROM CKMXZView WHERE Goods_no = :goodsNo "
               "AND Stock_no = :stockNo AND BillNo = :billNo",
               {{"goodsNo", goodsNo}, {"stockNo", stockNo}, {"billNo", QStringLiteral("当前余额")}});
    // Only the balance row whose BillNo is "当前余额" is read. Unlike FillGoodsPrices, a miss first
    // writes 0 into both columns and then cancels.
    const bool found = balance.next();
    line.setValue(bookQtyColumn, found ? balance.value("QiMoQty").toDouble() : 0.0);
    line.setValue(avgPriceColumn, found ? balance.value("AvgPrice").toDouble() : 0.0);
    if (!found)
        line.cancelPendingRow();
    return found;
}

} // namespace qv
