#include "posting/stockbook.h"

#include "core/money.h"
#include "posting/monthsums.h"
#include "posting/postingerror.h"

namespace qv {

namespace {

const QString kBalance = QStringLiteral("当前余额");

// The moving average once qty at price is added to stock s at average avg;
// a negative qty takes a receipt back. When that leaves no stock (zero or
// below) or a negative value, no average follows from the movements: the
// average stays as it was rather than becoming a figure nobody paid, such as
// the negative or enormous quotient of a value left over a remainder.
double movedAverage(double s, double avg, double qty, double price) {
    const double stock = roundQuantity(s + qty);
    const double value = s * avg + qty * price;
    if (stock <= 0 || value < 0)
        return avg;
    return roundPrice(value / stock);
}

} // namespace

StockBook::StockBook(PreparedStatements& sql, const QDate& postDate) : sql_(sql), postDate_(postDate) {}

void StockBook::addGoods(const QString& goodsNo, double stockSum, double avgPrice) {
    goods_.try_emplace(goodsNo, GoodsRow{roundQuantity(stockSum), roundPrice(avgPrice), false});
}

void StockBook::addBalance(const QString& goodsNo, const QString& stockNo, qint64 id,
                           const QVariant& postDate, double openingQty, double closingQty,
                           const QVariant& price) {
    BalanceRow row;
    row.exists = true;
    row.id = id;
    row.postDate = postDate;
    row.opening = roundQuantity(openingQty);
    row.closing = roundQuantity(closingQty);
    row.startClosing = row.closing;
    row.price = price;
    balances_.insert_or_assign(PairKey{goodsNo, stockNo}, row);
}

void StockBook::markBalancesKnown(const QStringList& goods, const QStringList& stocks) {
    for (const QString& g : goods)
        for (const QString& s : stocks)
            balances_.try_emplace(PairKey{g, s});
}

StockBook::GoodsRow& StockBook::goods(const QString& goodsNo) {
    auto found = goods_.find(goodsNo);
    if (found != goods_.end())
        return found->second;
    QSqlQuery& q =
        sql_.run("SELECT StockSum, AvgPrice FROM goods WHERE Goods_no = :goodsNo" + sql_.forUpdate(),
                 {{"goodsNo", goodsNo}});
    if (!q.next()) {
        q.finish();
        throw PostingError(postingtext::missingGoods(goodsNo), goodsNo);
    }
    GoodsRow row{roundQuantity(q.value(0).toDouble()), roundPrice(q.value(1).toDouble()), false};
    q.finish();
    return goods_.emplace(goodsNo, row).first->second;
}

StockBook::BalanceRow& StockBook::balance(const PairKey& pair) {
    auto found = balances_.find(pair);
    if (found != balances_.end())
        return found->second;
    QSqlQuery& q = sql_.run("SELECT 自动编号, PostDate, QiChuQty, QiMoQty, Price FROM CKMXZ"
                            " WHERE Goods_no = :goodsNo AND Stock_no = :stockNo AND BillNo = '当前余额'" +
                                sql_.forUpdate(),
                            {{"goodsNo", pair.first}, {"stockNo", pair.second}});
    BalanceRow row;
    if (q.next()) {
        row.exists = true;
        row.id = q.value(0).toLongLong();
        row.postDate = q.value(1);
        row.opening = roundQuantity(q.value(2).toDouble());
        row.closing = roundQuantity(q.value(3).toDouble());
        row.startClosing = row.closing;
        row.price = q.value(4);
    }
    q.finish();
    return balances_.emplace(pair, row).first->second;
}

// Balance row and movement row of one posting. A stock-out leaves the price
// of a new balance row empty and that of an existing one as it is.
void StockBook::post(const PairKey& pair, const QString& billNo, double qty, bool in, double price) {
    const double delta = in ? qty : 0.0 - qty; // qty is held at its precision by the caller
    BalanceRow& row = balance(pair);
    if (!row.exists) {
        row.exists = true;
        row.created = true;
        row.opening = 0.0 + delta;
        row.closing = 0.0 + delta;
        row.price = in ? QVariant(price) : nullDouble();
        createdBalances_.append(pair);
    } else {
        row.opening = roundQuantity(row.opening + delta);
        row.closing = roundQuantity(row.closing + delta);
        if (in)
            row.price = price;
        row.dirty = true;
    }
    row.postDate = postDate_;
    row.dated = true;
    movements_.append(Movement{pair, billNo, in ? qty : 0.0, in ? 0.0 : qty, price});
}

void StockBook::postStockOut(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                             double qty, double price) {
    qty = roundQuantity(qty);
    GoodsRow& g = goods(goodsNo);
    post(PairKey{goodsNo, stockNo}, billNo, qty, false, price);
    g.stockSum = roundQuantity(g.stockSum - qty);
    g.dirty = true;
}

void StockBook::postStockIn(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                            double price) {
    postIn(goodsNo, stockNo, billNo, qty, price, InKind::Plain);
}

void StockBook::postStockInAvg(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                               double qty, double price) {
    postIn(goodsNo, stockNo, billNo, qty, price, InKind::MovingAverage);
}

void StockBook::postIn(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                       double price, InKind kind) {
    qty = roundQuantity(qty);
    GoodsRow& g = goods(goodsNo);
    post(PairKey{goodsNo, stockNo}, billNo, qty, true, price);
    const double s = g.stockSum;
    g.stockSum = roundQuantity(s + qty);
    if (s == 0) {
        // The first receipt (or the first after the stock ran out exactly)
        // sets the cost, whichever kind of receipt it is.
        g.avgPrice = roundPrice(price);
    } else if (kind == InKind::MovingAverage) {
        // A receipt onto a shortage first covers what was issued beyond the
        // stock (at the cost of then); what remains was bought at this price.
        g.avgPrice = s < 0 && qty > 0 ? roundPrice(price) : movedAverage(s, g.avgPrice, qty, price);
    }
    g.dirty = true;
}

// Whether the pair holds movement rows of the bill (of other bills when
// others is true). Asked only for a pair without a balance row, which the
// engine never leaves behind; older data and repairs may.
bool StockBook::pairHoldsRows(const PairKey& pair, const QString& billNo, bool others) {
    QSqlQuery& q =
        sql_.run(others ? QStringLiteral("SELECT 1 FROM CKMXZ WHERE Goods_no = :goodsNo AND Stock_no = "
                                         ":stockNo AND BillNo <> :billNo LIMIT 1")
                        : QStringLiteral("SELECT 1 FROM CKMXZ WHERE Goods_no = :goodsNo AND Stock_no = "
                                         ":stockNo AND BillNo = :billNo LIMIT 1"),
                 {{"goodsNo", pair.first}, {"stockNo", pair.second}, {"billNo", billNo}});
    const bool any = q.next();
    q.finish();
    return any;
}

void StockBook::unpostStockOut(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                               double qty) {
    unpost(goodsNo, stockNo, billNo, qty, 0.0, UnpostKind::Out);
}

void StockBook::unpostStockIn(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                              double qty) {
    unpost(goodsNo, stockNo, billNo, qty, 0.0, UnpostKind::In);
}

void StockBook::unpostStockInAvg(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                                 double qty, double price) {
    unpost(goodsNo, stockNo, billNo, qty, price, UnpostKind::InAvg);
}

void StockBook::unpost(const QString& goodsNo, const QString& stockNo, const QString& billNo, double qty,
                       double price, UnpostKind kind) {
    qty = roundQuantity(qty);
    const PairKey pair{goodsNo, stockNo};
    GoodsRow& g = goods(goodsNo); // goods before balance rows, as everywhere
    BalanceRow& row = balance(pair);
    // The first unposting of the pair deletes the bill's rows in it (at
    // flush); a pair without any rows is left alone, goods row included.
    QList<PairKey>& unposted = unpostedPairs_[billNo];
    const bool first = !unposted.contains(pair);
    if (!row.exists && !(first && pairHoldsRows(pair, billNo, false)) && !pairHoldsRows(pair, billNo, true))
        return;
    if (first)
        unposted.append(pair);
    const double delta = kind == UnpostKind::Out ? qty : 0.0 - qty;
    if (row.exists) {
        row.opening = roundQuantity(row.opening + delta);
        row.closing = roundQuantity(row.closing + delta);
        row.dirty = true;
    }

    const double s = g.stockSum;
    g.stockSum = roundQuantity(s + delta);
    if (kind == UnpostKind::InAvg)
        g.avgPrice = movedAverage(s, g.avgPrice, 0.0 - qty, price);
    g.dirty = true;
}

QList<StockShortage> StockBook::shortages() const {
    // Quantities are held at their precision, so a remainder such as
    // 0.1 + 0.2 - 0.3 is zero and no shortage.
    QList<StockShortage> found;
    for (const auto& [pair, row] : balances_)
        if (row.exists && row.closing < 0 && row.closing < row.startClosing)
            found.append(
                {pair.first, pair.second, row.startClosing, roundQuantity(row.startClosing - row.closing)});
    return found;
}

void StockBook::setGoodsAvgPrice(const QString& goodsNo, double newPrice) {
    GoodsRow& g = goods(goodsNo);
    g.avgPrice = roundPrice(newPrice);
    g.dirty = true;
}

namespace {

// How many rows one statement writes. SQLite runs statements in process,
// where a plain one-row statement is the cheapest; PostgreSQL pays a round
// trip to the server per statement, so there rows go in chunks.
constexpr int kRowsPerServerStatement = 16;

// "(a, b), (a, b)": rows copies of one row of placeholders.
QString rowsOf(int rows, const QString& row) {
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all.join(QStringLiteral(", "));
}

const QString kNumber = QStringLiteral("CAST(? AS DOUBLE PRECISION)");
const QString kBalanceInsert =
    QStringLiteral("INSERT INTO CKMXZ (PostDate, Goods_no, Stock_no, QiChuQty, QiMoQty, "
                   "Price, BillNo, RuKuQty, ChuKuQty) VALUES ");
const QString kBalanceInsertRow = QStringLiteral("(?, ?, ?, ?, ?, ?, '当前余额', 0, 0)");
const QString kBalanceInsertOne = kBalanceInsert + kBalanceInsertRow;
const QString kMovementInsert = QStringLiteral(
    "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price) VALUES ");
const QString kMovementInsertRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
const QString kMovementInsertOne = kMovementInsert + kMovementInsertRow;
// The bill's rows of one pair, found through the bill-number index whatever
// the pair's history ("|| ''" keeps the engines off the pair index).
const QString kDeleteOneCondition =
    QStringLiteral(" AND BillNo = ? AND Goods_no || '' = ? AND Stock_no || '' = ?");
const QString kDeleteOne = "DELETE FROM CKMXZ WHERE 1 = 1" + kDeleteOneCondition;
// The movements' stored sums (per month and per year).
const QStringList& stockSums() {
    static const QStringList tables = monthsums::tablesOf(QStringLiteral("CKMXZ"));
    return tables;
}
const QString kDatedBalanceOne =
    QStringLiteral("UPDATE CKMXZ SET PostDate = ?, QiChuQty = ?, QiMoQty = ?, Price = ? WHERE 自动编号 = ?");
const QString kDatedBalanceMany = QStringLiteral("UPDATE CKMXZ SET PostDate = ?, QiChuQty = v.column1, "
                                                 "QiMoQty = v.column2, Price = v.column3 FROM (VALUES ");
const QString kBalanceOne =
    QStringLiteral("UPDATE CKMXZ SET QiChuQty = ?, QiMoQty = ?, Price = ? WHERE 自动编号 = ?");
const QString kBalanceMany = QStringLiteral(
    "UPDATE CKMXZ SET QiChuQty = v.column1, QiMoQty = v.column2, Price = v.column3 FROM (VALUES ");
const QString kBalanceRow = "(" + kNumber + ", " + kNumber + ", " + kNumber + ", CAST(? AS INTEGER))";
const QString kBalanceWhere = QStringLiteral(") AS v WHERE CKMXZ.自动编号 = v.column4");
const QString kGoodsOne = QStringLiteral("UPDATE goods SET StockSum = ?, AvgPrice = ? WHERE Goods_no = ?");
const QString kGoodsMany =
    QStringLiteral("UPDATE goods SET StockSum = v.column1, AvgPrice = v.column2 FROM (VALUES ");
const QString kGoodsRow = "(" + kNumber + ", " + kNumber + ", ?)";
const QString kGoodsWhere = QStringLiteral(") AS v WHERE goods.Goods_no = v.column3");

// Writes the items: one statement per row (one) or per chunk of rows
// (many: head + rows of row + tail); bind appends an item's values after the
// leading ones, in the order of the placeholders.
struct RowStatement {
    const QString& one;
    const QString& head;
    const QString& row;
    const QString& tail;
};

template <typename Item, typename Bind>
void writeRows(PreparedStatements& sql, const QList<Item>& items, const QVariantList& leading,
               const RowStatement& statement, Bind bind) {
    const int perStatement = sql.isPostgres() ? kRowsPerServerStatement : 1;
    for (qsizetype start = 0; start < items.size(); start += perStatement) {
        const int rows = static_cast<int>(qMin<qsizetype>(perStatement, items.size() - start));
        QVariantList values = leading;
        for (int i = 0; i < rows; ++i)
            bind(items.at(start + i), values);
        sql.runWrite(rows == 1 && !statement.one.isEmpty()
                         ? statement.one
                         : statement.head + rowsOf(rows, statement.row) + statement.tail,
                     values);
    }
}

const QString kNone;

} // namespace

// The bill's movement rows in the pairs it was unposted from, found through
// the bill-number index whatever the pairs' history. A posted bill has rows
// in no other pairs, so one statement takes them all; rows elsewhere (left by
// an older version or a repair) stay, and the pairs are then done one by one.
void StockBook::deleteBillRows(const QString& billNo, const QList<PairKey>& pairs) {
    QSqlQuery& q =
        sql_.run("SELECT Goods_no, Stock_no FROM CKMXZ WHERE BillNo = :billNo", {{"billNo", billNo}});
    bool elsewhere = false;
    while (!elsewhere && q.next())
        elsewhere = !pairs.contains(PairKey{q.value(0).toString(), q.value(1).toString()});
    q.finish();
    if (!elsewhere) {
        for (const QString& sums : stockSums())
            monthsums::subtractRows(sql_, sums, QStringLiteral(" AND BillNo = ?"), {billNo});
        sql_.runWrite("DELETE FROM CKMXZ WHERE BillNo = :billNo", {{"billNo", billNo}});
        return;
    }
    for (const PairKey& pair : pairs) {
        const QVariantList values{billNo, pair.first, pair.second};
        for (const QString& sums : stockSums())
            monthsums::subtractRows(sql_, sums, kDeleteOneCondition, values);
        sql_.runWrite(kDeleteOne, values);
    }
}

// The movement rows just written, summed per pair and period of each stored
// sum first.
void StockBook::addMovementSums() {
    struct Sum {
        double inQty = 0, outQty = 0, inAmt = 0, outAmt = 0;
    };
    for (const QString& table : stockSums()) {
        const monthsums::Period period = monthsums::periodOf(table);
        std::map<std::pair<PairKey, QString>, Sum> sums;
        for (const Movement& m : std::as_const(movements_)) {
            Sum& sum = sums[{m.pair, period(m.billNo)}];
            sum.inQty += m.inQty;
            sum.outQty += m.outQty;
            sum.inAmt += roundMoney(m.inQty * m.price);
            sum.outAmt += roundMoney(m.outQty * m.price);
        }
        QList<QVariantList> rows;
        rows.reserve(static_cast<qsizetype>(sums.size()));
        for (const auto& [key, sum] : sums)
            rows << QVariantList{key.first.first, key.first.second, key.second, sum.inQty,
                                 sum.outQty,      sum.inAmt,        sum.outAmt};
        monthsums::addRows(sql_, table, rows);
    }
}

void StockBook::flush() {
    for (const auto& [billNo, pairs] : unpostedPairs_)
        if (!pairs.isEmpty())
            deleteBillRows(billNo, pairs);

    writeRows(sql_, createdBalances_, {}, {kBalanceInsertOne, kBalanceInsert, kBalanceInsertRow, kNone},
              [&](const PairKey& pair, QVariantList& values) {
                  const BalanceRow& row = balances_.at(pair);
                  values << row.postDate << pair.first << pair.second << row.opening << row.closing
                         << row.price;
              });
    writeRows(sql_, movements_, {}, {kMovementInsertOne, kMovementInsert, kMovementInsertRow, kNone},
              [&](const Movement& m, QVariantList& values) {
                  values << postDate_ << m.billNo << m.pair.first << m.pair.second << m.inQty << m.outQty
                         << m.price;
              });
    addMovementSums();

    // Changed balance rows: those a posting touched take the posting day.
    QList<const BalanceRow*> dated, undated;
    for (const auto& [pair, row] : balances_)
        if (row.dirty && !row.created)
            (row.dated ? dated : undated).append(&row);
    const auto bindBalance = [](const BalanceRow* row, QVariantList& values) {
        values << row->opening << row->closing << (row->price.isNull() ? nullDouble() : row->price)
               << row->id;
    };
    writeRows(sql_, dated, {postDate_}, {kDatedBalanceOne, kDatedBalanceMany, kBalanceRow, kBalanceWhere},
              bindBalance);
    writeRows(sql_, undated, {}, {kBalanceOne, kBalanceMany, kBalanceRow, kBalanceWhere}, bindBalance);

    QList<std::pair<QString, const GoodsRow*>> changedGoods;
    for (const auto& [goodsNo, row] : goods_)
        if (row.dirty)
            changedGoods.append({goodsNo, &row});
    writeRows(sql_, changedGoods, {}, {kGoodsOne, kGoodsMany, kGoodsRow, kGoodsWhere},
              [](const std::pair<QString, const GoodsRow*>& g, QVariantList& values) {
                  values << g.second->stockSum << g.second->avgPrice << g.first;
              });

    for (auto& [goodsNo, row] : goods_)
        row.dirty = false;
    for (auto& [pair, row] : balances_) {
        row.created = row.dirty = row.dated = false;
        row.startClosing = row.closing;
    }
    createdBalances_.clear();
    movements_.clear();
    unpostedPairs_.clear();
}

} // namespace qv
