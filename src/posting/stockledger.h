#pragma once

#include "core/clock.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qv {

// The single operations on the stock ledger CKMXZ and the goods row, one bill
// line each. They run inside the caller's transaction (see runInTransaction);
// the posting service uses the same arithmetic for whole bills through
// StockBook. postDate is the posting day written into the rows.
//
// Every quantity is held at 4 decimals and every average cost at the price
// precision after each step (roundQuantity, roundPrice).
//
// PostStockOut:   balance -qty (a first posting creates the balance row at
//                 -qty: stock may go negative); movement row ChuKuQty = qty;
//                 StockSum -qty, AvgPrice unchanged.
// PostStockIn:    balance +qty and its Price = price; movement row RuKuQty =
//                 qty; StockSum +qty; AvgPrice = price only when StockSum was 0.
// PostStockInAvg: as PostStockIn, but AvgPrice moves by the moving average
//                 (S*A + qty*price) / (S + qty); price when S was 0, and when
//                 a receipt comes onto a shortage (S below 0).
// Unpost*:        nothing at all when the pair has no ledger rows; otherwise
//                 the balance moves back by qty (its PostDate stays), the
//                 bill's movement rows of the pair are deleted (found through
//                 the bill-number index, whatever the pair's history), and
//                 StockSum moves back; UnpostStockInAvg also moves AvgPrice
//                 back to (S*A - qty*price) / (S - qty).
// An average that would follow from no stock (zero or below) or a negative
// value stays as it was: it is never negative, and never the quotient of a
// remainder.
// SetGoodsAvgPrice: AvgPrice = newPrice.
//
// A goods row that does not exist raises PostingError; database errors raise
// DbError.
void PostStockOut(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                  const QString& billNo, double qty, double price, const QDate& postDate = currentDate());
void PostStockIn(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                 const QString& billNo, double qty, double price, const QDate& postDate = currentDate());
void PostStockInAvg(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                    const QString& billNo, double qty, double price, const QDate& postDate = currentDate());
void UnpostStockOut(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                    const QString& billNo, double qty);
void UnpostStockIn(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                   const QString& billNo, double qty);
void UnpostStockInAvg(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                      const QString& billNo, double qty, double price);
void SetGoodsAvgPrice(const QSqlDatabase& db, const QString& goodsNo, double newPrice);

} // namespace qv
