#pragma once

#include "minimal_posting.h"

namespace qv::bench {

// The floor with the checks: what the posting service checks before it
// posts a delivery or a purchase receipt, written by hand as plainly and
// fast as one can, on top of the minimum's writes. It reads only what it has
// to lock anyway (on PostgreSQL): the header with the company's controls and
// the customer's credit limit in one statement, the lines with their goods
// rows and balance rows in another, and the partner's balance row, which
// the minimum reads too. It then refuses, with nothing written, what the
// service refuses: a bill that is missing, posted, partly in the ledger, in
// the closed period, without warehouse or partner, with a goods code gone
// or a figure out of range, and at 禁止 stock taken below zero or a
// receivable raised past the credit limit. (At 提醒 the service asks only a
// caller that asks the operator; the benchmark does not.)
class CheckedPosting : public MinimalPosting {
public:
    explicit CheckedPosting(const QSqlDatabase& db);

    // Throws PostingError when a check refuses the bill.
    void post(const BenchBill& bill, const QDate& today);

private:
    QSqlQuery header_, lines_;
};

} // namespace qv::bench
