/*
 * Posts and unposts bench bills by running only the prepared statements of a bare posting, all
 * built once in the constructor and reused for every bill. post runs one transaction in a fixed
 * order: writeLines updates or creates each pair's stock balance row, adds a movement row, the
 * stock month and year sums, and the goods stock and moving average; readPartner and writePartner
 * do the same for the partner's ledger; markPosted sets the header flag and then adds the sales
 * and goods sums. unpost reverses these steps in one transaction, taking the sums out while the
 * bill's rows and mark still exist.
 */
#include "minimal_posting.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/schema.h"
#include "core/sql.h"
#include "posting/monthsums.h"

#include <QSqlError>

namespace qv::bench {

namespace {

// Index 0 is the receivable ledger of deliveries and index 1 the payable ledger of receipts, the
// same index ledgerOf returns.
const char* kLedgers[2] = {"YingShouZKMXZ", "YingFuZKMXZ"};
const char* kLedgerSums[2] = {"YingShouMonthSum", "YingFuMonthSum"};
const char* kLedgerYearSums[2] = {"YingShouYearSum", "YingFuYearSum"};

const schema::SumSource& sums(const char* table) {
    return monthsums::source(QLatin1String(table));
}

// The average cost as the service holds it: 4 decimals, halves away from
// zero (the averages here are never negative).
QString toPriceDecimals(const QString& value, bool postgres) {
    // Adds 0.5 and drops the fraction: 2.34567 gives 23456.7 + 0.5 = 23457.2, which becomes 23457
    // and then 2.3457. PostgreSQL casts to integer by rounding, so it uses floor. SQLite's cast
    // truncates, which matches floor for the non-negative values given here.
    const QString y = "(" + value + ") * 10000.0 + 0.5";
    return (postgres ? "floor(" + y + ")" : "CAST(" + y + " AS INTEGER)") + " / 10000.0";
}

} // namespace

// Adds the unrounded line amounts and rounds the total once, so a bill's total can differ from the
// sum of rounded line amounts.
double billAmount(const BenchBill& bill) {
    double sum = 0;
    for (const BenchLine& l : bill.lines)
        sum += tradeLineAmount(l.qty, l.price, 1);
    return roundMoney(sum);
}

MinimalPosting::MinimalPosting(const QSqlDatabase& db, bool lockPartner) : db_(db) {
    // The lock is only requested on PostgreSQL and only when lockPartner is set.
    const QString forUpdate =
        lockPartner && engineOf(db) == SqlEngine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    // Every occurrence of a value has its own placeholder (:q, :q2), and each one is bound
    // separately.
    balanceOut_ = prepare("UPDATE CKMXZ SET PostDate = :d, QiChuQty = QiChuQty - :q, QiMoQty = QiMoQty - :q2"
                          " WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    balanceIn_ = prepare("UPDATE CKMXZ SET PostDate = :d, QiChuQty = QiChuQty + :q, QiMoQty = QiMoQty + :q2,"
                         " Price = :p WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    // Used only when the balance UPDATE matched no row, that is, on the pair's first movement.
    balanceInsert_ =
        prepare("INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty,"
                " ChuKuQty, Price) VALUES (:d, '当前余额', :g, :s, :q, :q2, 0, 0, :p)");
    movement_ = prepare("INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price)"
                        " VALUES (:d, :b, :g, :s, :r, :c, :p)");
    stockSum_ = prepare(schema::addSumRowSql(sums("StockMonthSum")));
    stockYearSum_ = prepare(schema::addSumRowSql(sums("StockYearSum")));
    goodsOut_ = prepare("UPDATE goods SET StockSum = StockSum - :q WHERE Goods_no = :g");
    // The moving average: a receipt onto no stock or a shortage sets the
    // cost; one that leaves no stock or a negative value keeps it.
    const bool postgres = engineOf(db) == SqlEngine::Postgres;
    const auto value = [](const char* q, const char* p) {
        return QStringLiteral("StockSum * AvgPrice + CAST(:%1 AS DOUBLE PRECISION) * :%2").arg(q, p);
    };
    // The SET expressions read the row as it was before the update, so the average uses the old
    // StockSum. Example: StockSum 10 at 2 plus 5 at 4 gives (20 + 20) / 15 = 2.6667. With StockSum
    // -3 and a receipt of 5, the average is set to 4. With StockSum -10 and a receipt of 5, the
    // stock stays at or below zero, so the old average is kept.
    goodsInAvg_ = prepare("UPDATE goods SET AvgPrice = CASE WHEN StockSum = 0 OR (StockSum < 0 AND"
                          " CAST(:q AS DOUBLE PRECISION) > 0) THEN :p WHEN StockSum + :q3 <= 0 OR " +
                          value("q2", "p2") + " < 0 THEN AvgPrice ELSE " +
                          toPriceDecimals("(" + value("q6", "p6") + ") / (StockSum + :q4)", postgres) +
                          " END, StockSum = StockSum + :q5 WHERE Goods_no = :g");
    for (int i = 0; i < 2; ++i) {
        const QString t = QLatin1String(kLedgers[i]);
        partnerSelect_[i] = prepare("SELECT 自动编号, 期初余额, 期末余额 FROM " + t +
                                    " WHERE Cust_No = :c AND BillNo = '当前余额'" + forUpdate);
        partnerUpdate_[i] =
            prepare("UPDATE " + t + " SET PostDate = :d, 期初余额 = :o, 期末余额 = :e WHERE 自动编号 = :id");
        partnerInsert_[i] = prepare("INSERT INTO " + t +
                                    " (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额)"
                                    " VALUES (:d, :b, :c, :o, :debit, 0, :e)");
        partnerSum_[i] = prepare(schema::addSumRowSql(sums(kLedgerSums[i])));
        partnerYearSum_[i] = prepare(schema::addSumRowSql(sums(kLedgerYearSums[i])));
        // Takes the bill amount out of both balances on the partner's balance row, the same way
        // writePartner shifted both.
        unpostPartner_[i] =
            prepare("UPDATE " + t +
                    " SET 期初余额 = money_round(期初余额 - :a), 期末余额 = money_round(期末余额 - :a2)"
                    " WHERE Cust_No = :c AND BillNo = '当前余额'");
        unpostPartnerSums_[i] =
            prepare(schema::addLedgerSumsSql(sums(kLedgerSums[i]), QStringLiteral(" AND BillNo = ?"), -1));
        unpostPartnerYearSums_[i] = prepare(
            schema::addLedgerSumsSql(sums(kLedgerYearSums[i]), QStringLiteral(" AND BillNo = ?"), -1));
        unpostPartnerRows_[i] = prepare("DELETE FROM " + t + " WHERE BillNo = :b");
    }
    header_ = prepare("UPDATE CRBillM SET PostFlag = :f, PostDate = :d, PostMan = 'bench' WHERE BillNo = :b");
    // Sign 1 goes to slot 0, which adds; sign -1 goes to slot 1, which subtracts. markPosted picks
    // the slot from its posted flag.
    for (int sign : {1, -1}) {
        salesSums_[sign > 0 ? 0 : 1] =
            prepare(schema::addLedgerSumsSql(sums("SalesDaySum"), QStringLiteral(" AND BillNo = ?"), sign));
        goodsSums_[sign > 0 ? 0 : 1] =
            prepare(schema::addLedgerSumsSql(sums("GoodsMonthSum"), QStringLiteral(" AND BillNo = ?"), sign));
    }
    // unpost binds the quantity for deliveries and its negative for receipts, so this single
    // statement undoes both kinds.
    unpostBalance_ = prepare("UPDATE CKMXZ SET QiChuQty = QiChuQty + :q, QiMoQty = QiMoQty + :q2"
                             " WHERE Goods_no = :g AND Stock_no = :s AND BillNo = '当前余额'");
    unpostStockSums_ =
        prepare(schema::addLedgerSumsSql(sums("StockMonthSum"), QStringLiteral(" AND BillNo = ?"), -1));
    unpostStockYearSums_ =
        prepare(schema::addLedgerSumsSql(sums("StockYearSum"), QStringLiteral(" AND BillNo = ?"), -1));
    unpostMovements_ = prepare("DELETE FROM CKMXZ WHERE BillNo = :b");
    unpostGoodsOut_ = prepare("UPDATE goods SET StockSum = StockSum + :q WHERE Goods_no = :g");
    const auto rest = [](const char* q, const char* p) {
        return QStringLiteral("StockSum * AvgPrice - CAST(:%1 AS DOUBLE PRECISION) * :%2").arg(q, p);
    };
    // Inverse of the moving average on the old row: StockSum 10 at 3, unposting 5 at 4, gives (30
    // - 20) / 5 = 2. If the remaining stock or value would not be positive, the average is kept.
    unpostGoodsInAvg_ = prepare("UPDATE goods SET AvgPrice = CASE WHEN StockSum - :q <= 0 OR " +
                                rest("q2", "p") + " < 0 THEN AvgPrice ELSE " +
                                toPriceDecimals("(" + rest("q5", "p5") + ") / (StockSum - :q3)", postgres) +
                                " END, StockSum = StockSum - :q4 WHERE Goods_no = :g");
}

// Statements are forward-only, and a statement that fails to prepare throws in the constructor.
QSqlQuery MinimalPosting::prepare(const QString& sql) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    return q;
}

// Carries the driver's native error code along with the message.
void MinimalPosting::exec(QSqlQuery& q) {
    if (!q.exec())
        throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
}

// readPartner runs after the stock writes and inside the same transaction. Any throw skips the
// commit.
void MinimalPosting::post(const BenchBill& bill, const QDate& today) {
    Transaction tx(db_);
    writeLines(bill, today);
    writePartner(bill, today, readPartner(bill));
    markPosted(bill, today, true);
    tx.commit();
}

void MinimalPosting::writeLines(const BenchBill& bill, const QDate& today) {
    const bool out = bill.isDelivery();
    const QString month = monthsums::monthOf(bill.billNo);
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
        // No balance row exists yet. A delivery creates it with the negative quantity and a null
        // price; a receipt creates it with the quantity and price.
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
        // The bills hold each goods item once: one sums row per line.
        const double amount = roundMoney(l.qty * l.price);
        // Values are bound by position: goods, warehouse, month, in quantity, out quantity, in
        // amount, out amount.
        const QVariantList sum{l.goodsNo,         bill.stockNo,      month,
                               out ? 0.0 : l.qty, out ? l.qty : 0.0, out ? 0.0 : amount,
                               out ? amount : 0.0};
        for (int i = 0; i < sum.size(); ++i)
            stockSum_.bindValue(i, sum.at(i));
        exec(stockSum_);
        for (int i = 0; i < sum.size(); ++i)
            stockYearSum_.bindValue(i, i == 2 ? QVariant(monthsums::yearOf(bill.billNo)) : sum.at(i));
        exec(stockYearSum_);
        if (out) {
            goodsOut_.bindValue(":q", l.qty);
            goodsOut_.bindValue(":g", l.goodsNo);
            exec(goodsOut_);
        } else {
            goodsInAvg_.bindValue(":q", l.qty);
            goodsInAvg_.bindValue(":p", l.price);
            goodsInAvg_.bindValue(":q3", l.qty);
            goodsInAvg_.bindValue(":q2", l.qty);
            goodsInAvg_.bindValue(":p2", l.price);
            goodsInAvg_.bindValue(":q4", l.qty);
            goodsInAvg_.bindValue(":q5", l.qty);
            goodsInAvg_.bindValue(":q6", l.qty);
            goodsInAvg_.bindValue(":p6", l.price);
            goodsInAvg_.bindValue(":g", l.goodsNo);
            exec(goodsInAvg_);
        }
    }
}

// With no balance row it returns exists false and zeros. finish releases the result so the
// statement can be run again.
MinimalPosting::PartnerRow MinimalPosting::readPartner(const BenchBill& bill) {
    QSqlQuery& sel = partnerSelect_[ledgerOf(bill)];
    sel.bindValue(":c", bill.partnerNo);
    exec(sel);
    PartnerRow row;
    if (sel.next())
        row = {true, sel.value(0).toLongLong(), sel.value(1).toDouble(), sel.value(2).toDouble()};
    sel.finish();
    return row;
}

void MinimalPosting::writePartner(const BenchBill& bill, const QDate& today, const PartnerRow& row) {
    const int i = ledgerOf(bill);
    const double a = billAmount(bill);
    QSqlQuery& ins = partnerInsert_[i];
    // A new balance row and its first movement are dated today, later
    // movements by their bill.
    const QString day = row.exists ? bill.billNo.mid(2, 8) : today.toString("yyyyMMdd");
    // For a new partner, closing is 0 + a.
    const double closing = roundMoney(row.closing + a);
    if (row.exists) {
        QSqlQuery& upd = partnerUpdate_[i];
        upd.bindValue(":d", day);
        upd.bindValue(":o", roundMoney(row.opening + a));
        upd.bindValue(":e", closing);
        upd.bindValue(":id", row.id);
        exec(upd);
    } else {
        // A new balance row starts with opening and closing both equal to a and no debit of its
        // own.
        ins.bindValue(":d", day);
        ins.bindValue(":b", QStringLiteral("当前余额"));
        ins.bindValue(":c", bill.partnerNo);
        ins.bindValue(":o", a);
        ins.bindValue(":debit", 0.0);
        ins.bindValue(":e", a);
        exec(ins);
    }
    // partnerInsert_ is reused for the bill's movement row. That row keeps the opening read before
    // this bill (0 when the row is new), the debit a and the new closing.
    ins.bindValue(":d", day);
    ins.bindValue(":b", bill.billNo);
    ins.bindValue(":c", bill.partnerNo);
    ins.bindValue(":o", row.opening);
    ins.bindValue(":debit", a);
    ins.bindValue(":e", closing);
    exec(ins);
    // Bound by position: partner, month, debit, credit. The year sums replace the month at
    // position 1 with the year.
    const QVariantList sum{bill.partnerNo, monthsums::monthOf(bill.billNo), a, 0.0};
    for (int k = 0; k < sum.size(); ++k)
        partnerSum_[i].bindValue(k, sum.at(k));
    exec(partnerSum_[i]);
    for (int k = 0; k < sum.size(); ++k)
        partnerYearSum_[i].bindValue(k, k == 1 ? QVariant(monthsums::yearOf(bill.billNo)) : sum.at(k));
    exec(partnerYearSum_[i]);
}

// The sales and goods sums read posted bills through the mark: added after
// it is set, taken out before it is cleared. Receipts and deliveries both
// count in the goods sums.
void MinimalPosting::markPosted(const BenchBill& bill, const QDate& today, bool posted) {
    QSqlQuery& sales = salesSums_[posted ? 0 : 1];
    QSqlQuery& goods = goodsSums_[posted ? 0 : 1];
    sales.bindValue(0, bill.billNo);
    goods.bindValue(0, bill.billNo);
    // On unposting, the sums are subtracted while the mark still says posted. The sales sums run
    // only for deliveries.
    if (!posted) {
        if (bill.isDelivery())
            exec(sales);
        exec(goods);
    }
    header_.bindValue(":f", posted ? QStringLiteral("已记帐") : QStringLiteral("未记帐"));
    header_.bindValue(":d", today);
    header_.bindValue(":b", bill.billNo);
    exec(header_);
    // On posting, the sums are added only after the mark is set.
    if (posted) {
        if (bill.isDelivery())
            exec(sales);
        exec(goods);
    }
}

// The steps run in reverse: stock balances and goods first, then the sums, then the rows, and the
// header mark last.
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
            unpostGoodsInAvg_.bindValue(":q5", l.qty);
            unpostGoodsInAvg_.bindValue(":p5", l.price);
            unpostGoodsInAvg_.bindValue(":g", l.goodsNo);
            exec(unpostGoodsInAvg_);
        }
    }
    // These statements filter on the bill number and run before its movement rows are deleted
    // below.
    for (QSqlQuery* stockSums : {&unpostStockSums_, &unpostStockYearSums_}) {
        stockSums->bindValue(0, bill.billNo);
        exec(*stockSums);
    }
    unpostMovements_.bindValue(":b", bill.billNo);
    exec(unpostMovements_);
    const int i = ledgerOf(bill);
    const double a = billAmount(bill);
    unpostPartner_[i].bindValue(":a", a);
    unpostPartner_[i].bindValue(":a2", a);
    unpostPartner_[i].bindValue(":c", bill.partnerNo);
    exec(unpostPartner_[i]);
    // The partner month and year sums are taken out before the partner movement rows are deleted.
    for (QSqlQuery* partnerSums : {&unpostPartnerSums_[i], &unpostPartnerYearSums_[i]}) {
        partnerSums->bindValue(0, bill.billNo);
        exec(*partnerSums);
    }
    unpostPartnerRows_[i].bindValue(":b", bill.billNo);
    exec(unpostPartnerRows_[i]);
    // Clearing the mark comes last, because markPosted subtracts the sales and goods sums before
    // it clears the flag.
    markPosted(bill, today, false);
    tx.commit();
}

} // namespace qv::bench
