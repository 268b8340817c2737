#include "minimal_posting.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"

#include <QSqlError>

namespace qv::bench {

namespace {

const char* kLedgers[2] = {"YingShouZKMXZ", "YingFuZKMXZ"};

int ledgerOf(const BenchBill& bill) {
    return bill.isDelivery() ? 0 : 1;
}

double billAmount(const BenchBill& bill) {
    double sum = 0;
    for (const BenchLine& l : bill.lines)
        sum += tradeLineAmount(l.qty, l.price, 1);
    return roundMoney(sum);
}

} // namespace

MinimalPosting::MinimalPosting(const QSqlDatabase& db) : db_(db) {
    balanceOut_ = prepare("UPDATE CKMXZ SET PostDate = :d, QiChuQty = QiChuQty - :q, QiMoQty = QiMoQty - :q2"
                          " WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    balanceIn_ = prepare("UPDATE CKMXZ SET PostDate = :d, QiChuQty = QiChuQty + :q, QiMoQty = QiMoQty + :q2,"
                         " Price = :p WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    balanceInsert_ =
        prepare("INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty,"
                " ChuKuQty, Price) VALUES (:d, '当前余额', :g, :s, :q, :q2, 0, 0, :p)");
    movement_ = prepare("INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price)"
                        " VALUES (:d, :b, :g, :s, :r, :c, :p)");
    goodsOut_ = prepare("UPDATE goods SET StockSum = StockSum - :q WHERE Goods_no = :g");
    goodsInAvg_ =
        prepare("UPDATE goods SET AvgPrice = CASE WHEN StockSum = 0 THEN :p"
                " WHEN StockSum + :q = 0 THEN 0"
                " ELSE (StockSum * AvgPrice + CAST(:q2 AS DOUBLE PRECISION) * :p2) / (StockSum + :q3) END,"
                " StockSum = StockSum + :q4 WHERE Goods_no = :g");
    for (int i = 0; i < 2; ++i) {
        const QString t = QLatin1String(kLedgers[i]);
        partnerSelect_[i] = prepare(
            ("SELECT 自动编号, 期初余额, 期末余额 FROM " + t + " WHERE Cust_No = :c AND BillNo = '当前余额'")
                .toUtf8());
        partnerUpdate_[i] =
            prepare(("UPDATE " + t + " SET PostDate = :d, 期初余额 = :o, 期末余额 = :e WHERE 自动编号 = :id")
                        .toUtf8());
        partnerInsert_[i] = prepare(("INSERT INTO " + t +
                                     " (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额)"
                                     " VALUES (:d, :b, :c, :o, :debit, 0, :e)")
                                        .toUtf8());
        unpostPartner_[i] =
            prepare(("UPDATE " + t +
                     " SET 期初余额 = money_round(期初余额 - :a), 期末余额 = money_round(期末余额 - :a2)"
                     " WHERE Cust_No = :c AND BillNo = '当前余额'")
                        .toUtf8());
        unpostPartnerRows_[i] = prepare(("DELETE FROM " + t + " WHERE BillNo = :b").toUtf8());
    }
    header_ = prepare("UPDATE CRBillM SET PostFlag = :f, PostDate = :d, PostMan = 'bench' WHERE BillNo = :b");
    unpostBalance_ = prepare("UPDATE CKMXZ SET QiChuQty = QiChuQty + :q, QiMoQty = QiMoQty + :q2"
                             " WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    unpostMovements_ = prepare("DELETE FROM CKMXZ WHERE BillNo = :b");
    unpostGoodsOut_ = prepare("UPDATE goods SET StockSum = StockSum + :q WHERE Goods_no = :g");
    unpostGoodsInAvg_ =
        prepare("UPDATE goods SET AvgPrice = CASE WHEN StockSum = :q THEN AvgPrice"
                " ELSE (StockSum * AvgPrice - CAST(:q2 AS DOUBLE PRECISION) * :p) / (StockSum - :q3) END,"
                " StockSum = StockSum - :q4 WHERE Goods_no = :g");
}

QSqlQuery MinimalPosting::prepare(const char* sql) {
    QSqlQuery q(db_);
    if (!q.prepare(QString::fromUtf8(sql)))
        throw DbError(q.lastError().text());
    return q;
}

void MinimalPosting::exec(QSqlQuery& q) {
    if (!q.exec())
        throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
}

void MinimalPosting::post(const BenchBill& bill, const QDate& today) {
    Transaction tx(db_);
    const bool out = bill.isDelivery();
    for (const BenchLine& l : bill.lines) {
        QSqlQuery& bal = out ? balanceOut_ : balanceIn_;
        bal.bindValue(":d", today);
        bal.bindValue(":q", l.qty);
        bal.bindValue(":q2", l.qty);
        if (!out)
            bal.bindValue(":p", l.price);
        bal.bindValue(":g", l.goodsNo);
        bal.bindValue(":s", bill.stockNo);
        exec(bal);
        if (bal.numRowsAffected() == 0) {
            balanceInsert_.bindValue(":d", today);
            balanceInsert_.bindValue(":g", l.goodsNo);
            balanceInsert_.bindValue(":s", bill.stockNo);
            balanceInsert_.bindValue(":q", out ? 0.0 - l.qty : l.qty);
            balanceInsert_.bindValue(":q2", out ? 0.0 - l.qty : l.qty);
            balanceInsert_.bindValue(":p", out ? QVariant(QMetaType::fromType<double>()) : QVariant(l.price));
            exec(balanceInsert_);
        }
        movement_.bindValue(":d", today);
        movement_.bindValue(":b", bill.billNo);
        movement_.bindValue(":g", l.goodsNo);
        movement_.bindValue(":s", bill.stockNo);
        movement_.bindValue(":r", out ? 0.0 : l.qty);
        movement_.bindValue(":c", out ? l.qty : 0.0);
        movement_.bindValue(":p", l.price);
        exec(movement_);
        if (out) {
            goodsOut_.bindValue(":q", l.qty);
            goodsOut_.bindValue(":g", l.goodsNo);
            exec(goodsOut_);
        } else {
            goodsInAvg_.bindValue(":p", l.price);
            goodsInAvg_.bindValue(":q", l.qty);
            goodsInAvg_.bindValue(":q2", l.qty);
            goodsInAvg_.bindValue(":p2", l.price);
            goodsInAvg_.bindValue(":q3", l.qty);
            goodsInAvg_.bindValue(":q4", l.qty);
            goodsInAvg_.bindValue(":g", l.goodsNo);
            exec(goodsInAvg_);
        }
    }
    partner(bill, today);
    header_.bindValue(":f", QStringLiteral("已记帐"));
    header_.bindValue(":d", today);
    header_.bindValue(":b", bill.billNo);
    exec(header_);
    tx.commit();
}

// Both bill kinds book a debit: receivable for deliveries, payable for receipts.
void MinimalPosting::partner(const BenchBill& bill, const QDate& today) {
    const int i = ledgerOf(bill);
    const double a = billAmount(bill);
    QSqlQuery& sel = partnerSelect_[i];
    sel.bindValue(":c", bill.partnerNo);
    exec(sel);
    QSqlQuery& ins = partnerInsert_[i];
    if (!sel.next()) {
        sel.finish();
        const QString day = today.toString("yyyyMMdd");
        ins.bindValue(":d", day);
        ins.bindValue(":b", QStringLiteral("当前余额"));
        ins.bindValue(":c", bill.partnerNo);
        ins.bindValue(":o", a);
        ins.bindValue(":debit", 0.0);
        ins.bindValue(":e", a);
        exec(ins);
        ins.bindValue(":b", bill.billNo);
        ins.bindValue(":o", 0.0);
        ins.bindValue(":debit", a);
        exec(ins);
        return;
    }
    const qint64 id = sel.value(0).toLongLong();
    const double b = sel.value(1).toDouble();
    const double e = roundMoney(sel.value(2).toDouble() + a);
    sel.finish();
    const QString billDay = bill.billNo.mid(2, 8);
    QSqlQuery& upd = partnerUpdate_[i];
    upd.bindValue(":d", billDay);
    upd.bindValue(":o", roundMoney(b + a));
    upd.bindValue(":e", e);
    upd.bindValue(":id", id);
    exec(upd);
    ins.bindValue(":d", billDay);
    ins.bindValue(":b", bill.billNo);
    ins.bindValue(":c", bill.partnerNo);
    ins.bindValue(":o", b);
    ins.bindValue(":debit", a);
    ins.bindValue(":e", e);
    exec(ins);
}

void MinimalPosting::unpost(const BenchBill& bill, const QDate& today) {
    Transaction tx(db_);
    const bool out = bill.isDelivery();
    for (const BenchLine& l : bill.lines) {
        unpostBalance_.bindValue(":q", out ? l.qty : 0.0 - l.qty);
        unpostBalance_.bindValue(":q2", out ? l.qty : 0.0 - l.qty);
        unpostBalance_.bindValue(":g", l.goodsNo);
        unpostBalance_.bindValue(":s", bill.stockNo);
        exec(unpostBalance_);
        if (out) {
            unpostGoodsOut_.bindValue(":q", l.qty);
            unpostGoodsOut_.bindValue(":g", l.goodsNo);
            exec(unpostGoodsOut_);
        } else {
            unpostGoodsInAvg_.bindValue(":q", l.qty);
            unpostGoodsInAvg_.bindValue(":q2", l.qty);
            unpostGoodsInAvg_.bindValue(":p", l.price);
            unpostGoodsInAvg_.bindValue(":q3", l.qty);
            unpostGoodsInAvg_.bindValue(":q4", l.qty);
            unpostGoodsInAvg_.bindValue(":g", l.goodsNo);
            exec(unpostGoodsInAvg_);
        }
    }
    unpostMovements_.bindValue(":b", bill.billNo);
    exec(unpostMovements_);
    const int i = ledgerOf(bill);
    const double a = billAmount(bill);
    unpostPartner_[i].bindValue(":a", a);
    unpostPartner_[i].bindValue(":a2", a);
    unpostPartner_[i].bindValue(":c", bill.partnerNo);
    exec(unpostPartner_[i]);
    unpostPartnerRows_[i].bindValue(":b", bill.billNo);
    exec(unpostPartnerRows_[i]);
    header_.bindValue(":f", QStringLiteral("未记帐"));
    header_.bindValue(":d", today);
    header_.bindValue(":b", bill.billNo);
    exec(header_);
    tx.commit();
}

} // namespace qv::bench
