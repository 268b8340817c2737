#pragma once

#include "bench_data.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace qv::bench {

// The floor the posting service is measured against: the same rows written
// in the same transaction per bill, by the fewest statements a hand-written
// program would run (the arithmetic inside the UPDATE statements), prepared
// once for the whole run, with no checks and no reading of the bill.
class MinimalPosting {
public:
    explicit MinimalPosting(const QSqlDatabase& db);

    void post(const BenchBill& bill, const QDate& today);
    void unpost(const BenchBill& bill, const QDate& today);

private:
    QSqlQuery prepare(const char* sql);
    void exec(QSqlQuery& q);
    void partner(const BenchBill& bill, const QDate& today);

    QSqlDatabase db_;
    QSqlQuery balanceOut_, balanceIn_, balanceInsert_, movement_, goodsOut_, goodsInAvg_;
    QSqlQuery partnerSelect_[2], partnerUpdate_[2], partnerInsert_[2];
    QSqlQuery header_;
    QSqlQuery unpostBalance_, unpostMovements_, unpostGoodsOut_, unpostGoodsInAvg_, unpostPartner_[2],
        unpostPartnerRows_[2];
};

} // namespace qv::bench
