/*
 * Shows pick dialogs through ui_ and writes the chosen row into a PickTarget. A dialog that is
 * closed without accepting leaves the target untouched. An accepted dialog with no row, or an
 * empty value, cancels the target's pending row and returns false.
 */
#include "picks/picks.h"

namespace qv {

namespace {

void writeGoods(PickTarget& target, const QSqlRecord& goods, const QString& goodsColumn,
                const QString& priceColumn, const QString& avgPriceColumn) {
    target.setValue(goodsColumn, goods.value("Goods_no").toString());
    target.setValue(priceColumn, goods.value("Price").toDouble());
    target.setValue(avgPriceColumn, goods.value("AvgPrice").toDouble());
}

} // namespace

// The value is written before the emptiness test, so an empty value still lands in column before
// the pending row is cancelled. Returns true only when a non-empty value was written.
bool Picks::pick(PickKind kind, PickTarget& target, const QString& column) {
    const PickDef& def = pickDef(kind);
    const PickAnswer answer = ui_.showPick({def, {}});
    if (!answer.accepted)
        return false;
    if (!answer.row) {
        target.cancelPendingRow();
        return false;
    }
    const QString value = answer.row->value(def.valueColumn).toString();
    target.setValue(column, value);
    if (value.isEmpty()) {
        target.cancelPendingRow();
        return false;
    }
    return true;
}

// While the dialog is open, each goods item it hands to the callback is written into the line,
// which is then saved and a new line appended. On confirm, the final row goes into the line that
// is current then.
bool Picks::PickGoodsWithPrice(BillLineTarget& target, const QString& goodsColumn, const QString& priceColumn,
                               const QString& avgPriceColumn) {
    PickRequest request{pickDef(PickKind::GoodsWithPrice), [&](const QSqlRecord& goods) {
                            writeGoods(target, goods, goodsColumn, priceColumn, avgPriceColumn);
                            target.saveLineAndAppend();
                        }};
    const PickAnswer answer = ui_.showPick(request);
    if (!answer.accepted)
        return false;
    // A row whose Goods_no is empty is treated like no row: the pending line is cancelled and
    // nothing is written.
    if (!answer.row || answer.row->value("Goods_no").toString().isEmpty()) {
        target.cancelPendingRow();
        return false;
    }
    writeGoods(target, *answer.row, goodsColumn, priceColumn, avgPriceColumn);
    return true;
}

} // namespace qv
