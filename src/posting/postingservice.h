#pragma once

#include "core/clock.h"
#include "posting/partnerledger.h"
#include "posting/postingerror.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class PreparedStatements;

// Posting ("记帐") and unposting ("取消记帐") of whole bills, as the bill
// windows call them after their own checks and questions. Each call is one
// transaction on the connection given (the main connection cntRemote in the
// program): the stock lines, the partner ledger and the header mark commit
// together or not at all. Rows are read for update, so postings from several
// workstations on the same goods or partner add up; a PostgreSQL
// serialization failure, deadlock, or a race for the first balance row of a
// key runs the whole transaction again.
//
// Inside the transaction each call checks again what would make the posting
// wrong (bill missing, already posted or not posted, partly in the ledger, a
// goods code that no longer exists, no warehouse or partner) and refuses with
// PostingError carrying the text for the operator; nothing is written then.
// Database errors raise DbError after the rollback.
//
// operatorName is written into PostMan; today is the posting day (PostDate of
// the header and of the stock rows, and the partner ledger's dates).
class PostingService {
public:
    explicit PostingService(QSqlDatabase db);
    ~PostingService();
    PostingService(const PostingService&) = delete;
    PostingService& operator=(const PostingService&) = delete;

    // Goods bills of the ten types (CG CT FH XT LL TL RK DB PD TJ): every line
    // in goods-code order through its type's stock operation, then the partner
    // ledger with the bill total (a cash-sale delivery books none), then the
    // header "已记帐". The company's controls apply: a bill of the closed
    // period is refused; stock taken below zero in a warehouse, and a bill
    // that raises a customer's receivable past its credit limit (a credit
    // delivery, a return of negative quantities), are refused at 禁止 and at
    // 提醒 asked about as consent says (PostingQuestion).
    void postGoodsBill(const QString& billNo, const QString& operatorName, const QDate& today = currentDate(),
                       const PostingConsent& consent = {});
    // CG FH LL TL RK DB: the reverse operations, then the header "未记帐".
    // A bill of the closed period is refused. The controls hold as for
    // posting: stock taken below zero, and a customer's receivable raised
    // past its credit limit (a delivery of negative quantities taken back),
    // are refused at 禁止 and asked about at 提醒. The consent's
    // confirmation is not asked: a bill window asks before it unposts.
    void unpostGoodsBill(const QString& billNo, const QString& operatorName,
                         const QDate& today = currentDate(), const PostingConsent& consent = {});

    // Receipt (SK, receivable credit) or payment (FK, payable credit) of Amt;
    // refused in the closed period.
    void postMoneyBill(const QString& billNo, const QString& operatorName,
                       const QDate& today = currentDate());

    // Opening balance of one partner, booked only when the partner has no
    // balance row yet; returns whether it booked. Refused when today is in
    // the closed period, as are the next.
    bool bookOpeningBalance(PartnerLedger ledger, const QString& partnerNo, double amount,
                            const QDate& today = currentDate());
    // The partner's opening amount (QichuAmt of the customer or supplier),
    // refused when it lies in the closed period: it lies on the day its
    // opening balance was booked, or today while it is not booked yet.
    // Throws PostingError with nothing written.
    void setOpeningAmount(PartnerLedger ledger, const QString& partnerNo, double amount,
                          const QDate& today = currentDate());
    // Every customer (Receivable) or supplier (Payable) whose QichuAmt is not
    // 0, in code order, in one transaction; partners that already have a
    // balance row are skipped. Returns how many were booked.
    int bookOpeningBalances(PartnerLedger ledger, const QDate& today = currentDate());

    // Transactions the last call needed (1 unless it met a conflict).
    int lastAttempts() const { return lastAttempts_; }

private:
    void inTransaction(const std::function<void()>& work);

    QSqlDatabase db_;
    std::unique_ptr<PreparedStatements> sql_;
    int lastAttempts_ = 0;
};

// Bill number of opening balances booked on a day: "CS" + YYYYMMDD + "0001".
QString openingBalanceBillNo(const QDate& day);

} // namespace qv
