/*
 * Carries out each single stock-ledger operation as a StockBook of one line. runOne builds the
 * prepared statements and a book for the posting date, applies the one operation to the book in
 * memory, then flushes it so that its rows are written. The unposting operations and
 * SetGoodsAvgPrice pass a null QDate; per the header, unposting leaves a balance row's PostDate as
 * it was. No transaction is opened here, so each function runs in its caller's transaction.
 */
#include "posting/stockledger.h"

#include "posting/stockbook.h"

namespace qv {

namespace {

// The order is fixed: the operation only changes the book's rows in memory, and nothing reaches
// the database until flush(). A PostingError or DbError thrown by the operation skips the flush
// and reaches the caller.
template <typename Operation>
void runOne(const QSqlDatabase& db, const QDate& postDate, Operation operation) {
    PreparedStatements sql(db);
    StockBook book(sql, postDate);
    operation(book);
    book.flush();
}

} // namespace

void PostStockOut(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                  const QString& billNo, double qty, double price, const QDate& postDate) {
    runOne(db, postDate, [&](StockBook& b) { b.postStockOut(goodsNo, stockNo, billNo, qty, price); });
}

void PostStockIn(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                 const QString& billNo, double qty, double price, const QDate& postDate) {
    runOne(db, postDate, [&](StockBook& b) { b.postStockIn(goodsNo, stockNo, billNo, qty, price); });
}

void PostStockInAvg(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                    const QString& billNo, double qty, double price, const QDate& postDate) {
    runOne(db, postDate, [&](StockBook& b) { b.postStockInAvg(goodsNo, stockNo, billNo, qty, price); });
}

void UnpostStockOut(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                    const QString& billNo, double qty) {
    runOne(db, {}, [&](StockBook& b) { b.unpostStockOut(goodsNo, stockNo, billNo, qty); });
}

void UnpostStockIn(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                   const QString& billNo, double qty) {
    runOne(db, {}, [&](StockBook& b) { b.unpostStockIn(goodsNo, stockNo, billNo, qty); });
}

void UnpostStockInAvg(const QSqlDatabase& db, const QString& goodsNo, const QString& stockNo,
                      const QString& billNo, double qty, double price) {
    runOne(db, {}, [&](StockBook& b) { b.unpostStockInAvg(goodsNo, stockNo, billNo, qty, price); });
}

void SetGoodsAvgPrice(const QSqlDatabase& db, const QString& goodsNo, double newPrice) {
    runOne(db, {}, [&](StockBook& b) { b.setGoodsAvgPrice(goodsNo, newPrice); });
}

} // namespace qv
