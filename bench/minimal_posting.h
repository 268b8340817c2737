#pragma once

#include "bench_data.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace qv::bench {

// The floor the posting service is measured against: the same rows written
// in the same transaction per bill, the month sums included, by the fewest
// statements a hand-written program would run (the arithmetic inside the
// UPDATE statements), prepared once for the whole run, with no checks and no
// reading of the bill.
class MinimalPosting {
public:
    // lockPartner: the partner's balance row is read for update (PostgreSQL),
    // as a check of the balance needs.
    explicit MinimalPosting(const QSqlDatabase& db, bool lockPartner = false);

    void post(const BenchBill& bill, const QDate& today);
    void unpost(const BenchBill& bill, const QDate& today);

protected:
    // A partner's balance row as read.
    struct PartnerRow {
        bool exists = false;
        qint64 id = 0;
        double opening = 0;
        double closing = 0;
    };

    QSqlQuery prepare(const QString& sql);
    void exec(QSqlQuery& q);
    // The writes of a posting, inside the caller's transaction: stock lines,
    // the partner's debit on the row read (readPartner), the header mark.
    void writeLines(const BenchBill& bill, const QDate& today);
    PartnerRow readPartner(const BenchBill& bill);
    void writePartner(const BenchBill& bill, const QDate& today, const PartnerRow& row);
    void markPosted(const BenchBill& bill, const QDate& today, bool posted);

    QSqlDatabase db_;

private:
    QSqlQuery balanceOut_, balanceIn_, balanceInsert_, movement_, goodsOut_, goodsInAvg_, stockSum_,
        stockYearSum_;
    QSqlQuery partnerSelect_[2], partnerUpdate_[2], partnerInsert_[2], partnerSum_[2], partnerYearSum_[2];
    QSqlQuery header_, salesSums_[2], goodsSums_[2];
    QSqlQuery unpostBalance_, unpostMovements_, unpostStockSums_, unpostStockYearSums_, unpostGoodsOut_,
        unpostGoodsInAvg_, unpostPartner_[2], unpostPartnerSums_[2], unpostPartnerYearSums_[2],
        unpostPartnerRows_[2];
};

// Both bill kinds book a debit: receivable for deliveries, payable for receipts.
inline int ledgerOf(const BenchBill& bill) {
    return bill.isDelivery() ? 0 : 1;
}

// The bill total the partner ledger books (SumAmt).
double billAmount(const BenchBill& bill);

} // namespace qv::bench
