#pragma once

#include "picks/picktarget.h"

#include <QSqlDatabase>

namespace qv {

// Fills the price and average cost of a bill line from the goods item whose
// code was typed or scanned into it. An unknown code cancels the line's
// pending change, which discards a line being typed. True when the goods
// item exists.
bool FillGoodsPrices(const QSqlDatabase& db, PickTarget& line, const QString& goodsNo,
                     const QString& priceColumn, const QString& avgPriceColumn);

// Fills the book quantity and average cost of a stock-taking line from the
// balance row of the goods item in the warehouse. Without a balance row
// (never posted there) both become 0 and the line's pending change is
// cancelled. True when the balance row exists.
bool FillStockQtyAndAvgPrice(const QSqlDatabase& db, PickTarget& line, const QString& goodsNo,
                             const QString& stockNo, const QString& avgPriceColumn,
                             const QString& bookQtyColumn);

} // namespace qv
