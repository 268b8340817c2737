#pragma once

#include "posting/preparedstatements.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <utility>

namespace qv {

// The stock ledger as one transaction sees it: goods rows and balance rows
// are read (and on PostgreSQL locked) once, every operation of the bill works
// on them in memory in line order, and flush() writes the result: the
// movement rows that unposting removes, new balance rows and then movement
// rows in the order the operations made them, then each changed balance row
// and goods row once with its final values (on PostgreSQL several rows per
// statement). A book either posts or unposts. The arithmetic is that of the
// single operations applied one after the other, so the rows end exactly as
// if each line had read and written them itself.
//
// Rows the caller did not hand in are read when first needed. Every row must
// be read inside the caller's transaction, and the caller must lock goods rows
// before balance rows (goods in code order), which keeps two bills on the same
// goods from deadlocking: two bills that share a balance row share its goods
// row, and wait for each other there.
// A pair whose quantity the book lowers below zero.
struct StockShortage {
    QString goodsNo;
    QString stockNo;
    double onHand = 0; // before the book's operations
    double needed = 0; // what they take out, net
};

class StockBook {
public:
    StockBook(PreparedStatements& sql, const QDate& postDate);

    // A goods row the caller has read and locked.
    void addGoods(const QString& goodsNo, double stockSum, double avgPrice);
    // A balance row ("当前余额") the caller has read and locked.
    void addBalance(const QString& goodsNo, const QString& stockNo, qint64 id, const QVariant& postDate,
                    double openingQty, double closingQty, const QVariant& price);
    // Every pair of these goods and warehouses that was not added has no
    // balance row (the caller's query would have found it).
    void markBalancesKnown(const QStringList& goods, const QStringList& stocks);

    void postStockOut(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                      double price);
    void postStockIn(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                     double price);
    void postStockInAvg(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                        double price);
    void unpostStockOut(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty);
    void unpostStockIn(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty);
    void unpostStockInAvg(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                          double price);
    void setGoodsAvgPrice(const QString& goodsNo, double newPrice);

    // The pairs the operations so far lowered below zero, in goods and
    // warehouse order; call it before flush().
    QList<StockShortage> shortages() const;

    // Writes everything; the book is empty afterwards.
    void flush();

private:
    using PairKey = std::pair<QString, QString>; // goods, warehouse

    struct GoodsRow {
        double stockSum = 0;
        double avgPrice = 0;
        bool dirty = false;
    };
    struct BalanceRow {
        bool exists = false;
        bool created = false; // inserted by this book
        bool dirty = false;
        bool dated = false; // a posting set its PostDate
        qint64 id = 0;
        QVariant postDate;
        double opening = 0;
        double closing = 0;
        double startClosing = 0; // as read
        QVariant price;
    };
    struct Movement {
        PairKey pair;
        QString billNo;
        double inQty = 0;
        double outQty = 0;
        double price = 0;
    };
    enum class InKind { Plain, MovingAverage };
    enum class UnpostKind { Out, In, InAvg };

    GoodsRow& goods(const QString& goodsNo);
    BalanceRow& balance(const PairKey& pair);
    void post(const PairKey& pair, const QString& billNo, double qty, bool in, double price);
    void postIn(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                double price, InKind kind);
    void unpost(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                double price, UnpostKind kind);
    bool pairHoldsRows(const PairKey& pair, const QString& billNo, bool others);
    void deleteBillRows(const QString& billNo, const QList<PairKey>& pairs);
    void addMovementSums();

    PreparedStatements& sql_;
    QDate postDate_;
    std::map<QString, GoodsRow> goods_;
    std::map<PairKey, BalanceRow> balances_;
    // What flush() writes besides the changed rows: new balance rows in the
    // order they were made, movement rows in line order, and per bill the
    // pairs whose movement rows of the bill unposting deletes.
    QList<PairKey> createdBalances_;
    QList<Movement> movements_;
    std::map<QString, QList<PairKey>> unpostedPairs_;
};

} // namespace qv
