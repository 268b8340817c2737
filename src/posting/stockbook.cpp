#include "posting/stockbook.h"

#include "posting/postingerror.h"

namespace qv {

namespace {

const QString kBalance = QStringLiteral("当前余额");

} // namespace

StockBook::StockBook(PreparedStatements& sql, const QDate& postDate) : sql_(sql), postDate_(postDate) {}

void StockBook::addGoods(const QString& goodsNo, double stockSum, double avgPrice) {
    goods_.try_emplace(goodsNo, GoodsRow{stockSum, avgPrice, false});
}

void StockBook::addBalance(const QString& goodsNo, const QString& stockNo, qint64 id,
                           const QVariant& postDate, double qiChuQty, double qiMoQty, const QVariant& price) {
    BalanceRow row;
    row.exists = true;
    row.id = id;
    row.postDate = postDate;
    row.qiChu = qiChuQty;
    row.qiMo = qiMoQty;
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
        throw PostingError(postingtext::missingGoods(goodsNo));
    }
    GoodsRow row{q.value(0).toDouble(), q.value(1).toDouble(), false};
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
        row.qiChu = q.value(2).toDouble();
        row.qiMo = q.value(3).toDouble();
        row.price = q.value(4);
    }
    q.finish();
    return balances_.emplace(pair, row).first->second;
}

// Balance row and movement row of one posting. A stock-out leaves the price
// of a new balance row empty and that of an existing one as it is.
void StockBook::post(const PairKey& pair, const QString& billNo, double qty, bool in, double price) {
    const double delta = in ? qty : 0.0 - qty;
    BalanceRow& row = balance(pair);
    if (!row.exists) {
        row.exists = true;
        row.created = true;
        row.qiChu = 0.0 + delta;
        row.qiMo = 0.0 + delta;
        row.price = in ? QVariant(price) : nullDouble();
        writes_.append(Write{WriteKind::InsertBalance, pair, {}, 0, 0, {}});
    } else {
        row.qiChu += delta;
        row.qiMo += delta;
        if (in)
            row.price = price;
        row.dirty = true;
    }
    row.postDate = postDate_;
    writes_.append(Write{WriteKind::InsertMovement, pair, billNo, in ? qty : 0.0, in ? 0.0 : qty, price});
}

void StockBook::postStockOut(const QString& goodsNo, const QString& stockNo, const QString& billNo,
                             double qty, double price) {
    GoodsRow& g = goods(goodsNo);
    post(PairKey{goodsNo, stockNo}, billNo, qty, false, price);
    g.stockSum -= qty;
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
    GoodsRow& g = goods(goodsNo);
    post(PairKey{goodsNo, stockNo}, billNo, qty, true, price);
    const double s = g.stockSum;
    if (s == 0) {
        // The first receipt (or the first after the stock ran out exactly)
        // sets the cost, whichever kind of receipt it is.
        g.stockSum = qty;
        g.avgPrice = price;
    } else {
        g.stockSum = s + qty;
        if (kind == InKind::MovingAverage)
            g.avgPrice = (s + qty == 0) ? 0.0 : (s * g.avgPrice + qty * price) / (s + qty);
    }
    g.dirty = true;
}

void StockBook::loadBillRows(const QString& billNo) {
    if (billRowsLoaded_.contains(billNo))
        return;
    QSqlQuery& q = sql_.run("SELECT DISTINCT Goods_no, Stock_no FROM CKMXZ WHERE BillNo = :billNo",
                            {{"billNo", billNo}});
    while (q.next())
        pendingBillRows_[PairKey{q.value(0).toString(), q.value(1).toString()}].insert(billNo);
    q.finish();
    billRowsLoaded_.insert(billNo);
}

// A pair "has rows" when it has its balance row, rows of the bill, or rows of
// other bills; the last is asked only in the rare case of a pair without a
// balance row, through the index of the pair.
bool StockBook::pairHasRows(const PairKey& pair, const BalanceRow& row, const QString& billNo) {
    if (row.exists)
        return true;
    auto pending = pendingBillRows_.find(pair);
    if (pending != pendingBillRows_.end() && pending->second.contains(billNo))
        return true;
    QSqlQuery& q = sql_.run("SELECT 1 FROM CKMXZ WHERE Goods_no = :goodsNo AND Stock_no = :stockNo LIMIT 1",
                            {{"goodsNo", pair.first}, {"stockNo", pair.second}});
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
    const PairKey pair{goodsNo, stockNo};
    loadBillRows(billNo);
    BalanceRow& row = balance(pair);
    if (!pairHasRows(pair, row, billNo))
        return;
    const double delta = kind == UnpostKind::Out ? qty : 0.0 - qty;
    if (row.exists) {
        row.qiChu += delta;
        row.qiMo += delta;
        row.dirty = true;
    }
    auto pending = pendingBillRows_.find(pair);
    if (pending != pendingBillRows_.end() && pending->second.remove(billNo))
        writes_.append(Write{WriteKind::DeleteBillRows, pair, billNo, 0, 0, {}});

    GoodsRow& g = goods(goodsNo);
    const double s = g.stockSum;
    g.stockSum = s + delta;
    // Division by zero cannot happen: qty differs from s.
    if (kind == UnpostKind::InAvg && qty != s)
        g.avgPrice = (s * g.avgPrice - qty * price) / (s - qty);
    g.dirty = true;
}

void StockBook::setGoodsAvgPrice(const QString& goodsNo, double newPrice) {
    GoodsRow& g = goods(goodsNo);
    g.avgPrice = newPrice;
    g.dirty = true;
}

void StockBook::flush() {
    const QDate& today = postDate_;
    for (const Write& w : std::as_const(writes_)) {
        switch (w.kind) {
        case WriteKind::InsertBalance: {
            const BalanceRow& row = balances_.at(w.pair);
            sql_.runWrite(
                "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty,"
                " ChuKuQty, Price) VALUES (:postDate, '当前余额', :goodsNo, :stockNo, :qiChu, :qiMo, 0, 0,"
                " :price)",
                {{"postDate", row.postDate},
                 {"goodsNo", w.pair.first},
                 {"stockNo", w.pair.second},
                 {"qiChu", row.qiChu},
                 {"qiMo", row.qiMo},
                 {"price", row.price}});
            break;
        }
        case WriteKind::InsertMovement:
            sql_.runWrite("INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price)"
                          " VALUES (:postDate, :billNo, :goodsNo, :stockNo, :ruKu, :chuKu, :price)",
                          {{"postDate", today},
                           {"billNo", w.billNo},
                           {"goodsNo", w.pair.first},
                           {"stockNo", w.pair.second},
                           {"ruKu", w.ruKu},
                           {"chuKu", w.chuKu},
                           {"price", w.price}});
            break;
        case WriteKind::DeleteBillRows:
            sql_.runWrite(
                "DELETE FROM CKMXZ WHERE BillNo = :billNo AND Goods_no = :goodsNo AND Stock_no = :stockNo",
                {{"billNo", w.billNo}, {"goodsNo", w.pair.first}, {"stockNo", w.pair.second}});
            break;
        }
    }
    for (auto& [pair, row] : balances_) {
        if (!row.dirty || row.created)
            continue;
        sql_.runWrite(
            "UPDATE CKMXZ SET PostDate = :postDate, QiChuQty = :qiChu, QiMoQty = :qiMo, Price = :price"
            " WHERE 自动编号 = :id",
            {{"postDate", row.postDate},
             {"qiChu", row.qiChu},
             {"qiMo", row.qiMo},
             {"price", row.price.isNull() ? nullDouble() : row.price},
             {"id", row.id}});
        row.dirty = false;
    }
    for (auto& [goodsNo, row] : goods_) {
        if (!row.dirty)
            continue;
        sql_.runWrite("UPDATE goods SET StockSum = :stockSum, AvgPrice = :avgPrice WHERE Goods_no = :goodsNo",
                      {{"stockSum", row.stockSum}, {"avgPrice", row.avgPrice}, {"goodsNo", goodsNo}});
        row.dirty = false;
    }
    writes_.clear();
    for (auto& [pair, row] : balances_)
        row.created = false;
}

} // namespace qv
