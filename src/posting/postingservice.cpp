/*
 * Runs each operation of the service inside one database transaction through inTransaction, on a
 * PreparedStatements object the service owns and reuses across calls. Goods bills go to
 * postGoodsBillWith and unpostGoodsBillWith. Money bills (SK, FK) and partner opening balances are
 * booked here through partnerbook. Each of these operations that writes the ledgers first checks
 * the closed period through refuseClosedPeriod, which turns requireOpenPeriod's refusal into a
 * PostingError.
 */
#include "posting/postingservice.h"

#include "core/billguard.h"
#include "core/numberinput.h"
#include "posting/goodsbillposting.h"
#include "posting/preparedstatements.h"
#include "posting/transactionretry.h"

#include <QList>
#include <utility>

namespace qv {

PostingService::PostingService(QSqlDatabase db)
    : db_(std::move(db)), sql_(std::make_unique<PreparedStatements>(db_)) {}

PostingService::~PostingService() = default;

void PostingService::inTransaction(const std::function<void()>& work) {
    // Cleared first, so a failure in revalidate leaves 0; otherwise it holds what runInTransaction
    // returns.
    lastAttempts_ = 0;
    sql_->revalidate();
    lastAttempts_ = runInTransaction(db_, work);
}

// Checks controls the caller already read, without touching the database.
void refuseClosedPeriod(const BusinessControls& controls, const QString& billNo) {
    if (isInClosedPeriod(controls, billNo))
        throw PostingError(closedPeriodText(controls.closingDate));
}

BusinessControls refuseClosedPeriod(const QSqlDatabase& db, const QString& billNo) {
    try {
        return requireOpenPeriod(db, billNo);
    } catch (const BillWriteRefused& closed) {
        // Keeps the refusal's message, so callers need to catch only PostingError.
        throw PostingError(closed.message());
    }
}

void PostingService::postGoodsBill(const QString& billNo, const QString& operatorName, const QDate& today,
                                   const PostingConsent& consent) {
    inTransaction([&] { postGoodsBillWith(*sql_, billNo, operatorName, today, consent); });
}

void PostingService::unpostGoodsBill(const QString& billNo, const QString& operatorName, const QDate& today,
                                     const PostingConsent& consent) {
    inTransaction([&] { unpostGoodsBillWith(*sql_, billNo, operatorName, today, consent); });
}

void PostingService::postMoneyBill(const QString& billNo, const QString& operatorName, const QDate& today) {
    inTransaction([&] {
        // Only SK and FK bills post here; any other prefix is refused before the bill is read.
        const QString type = billNo.left(2);
        if (type != QLatin1String("SK") && type != QLatin1String("FK"))
            throw PostingError(postingtext::unknownBillType(billNo));
        // The header row is read with forUpdate appended, so the bill is locked for the rest of
        // the transaction.
        QSqlQuery& q = sql_->run("SELECT Cust_No, Amt, PostFlag FROM ShouFuKBill WHERE BillNo = :billNo" +
                                     sql_->forUpdate(),
                                 {{"billNo", billNo}});
        if (!q.next()) {
            q.finish();
            throw PostingError(postingtext::billNotFound(billNo));
        }
        const QString partnerNo = q.value(0).toString();
        const double amount = q.value(1).toDouble();
        const QString postFlag = q.value(2).toString();
        q.finish();
        // The checks run in this order: already posted, closed period, amount range, then an empty
        // partner.
        if (postFlag == kPostedFlag)
            throw PostingError(postingtext::alreadyPosted());
        refuseClosedPeriod(db_, billNo);
        if (!fitsMoneyColumn(amount))
            throw PostingError(postingtext::figureOutOfRange(QString()));
        const bool receipt = type == QLatin1String("SK");
        if (partnerNo.trimmed().isEmpty())
            throw PostingError(receipt ? QStringLiteral("客户不能为空！")
                                       : QStringLiteral("供应商不能为空！"));
        // Both bill types post as a credit: SK lowers the customer's receivable and FK lowers the
        // supplier's payable.
        partnerbook::post(*sql_, receipt ? PartnerLedger::Receivable : PartnerLedger::Payable, partnerNo,
                          billNo, amount, false, today);
        // The header is marked only after the ledger posting returned; a throw before this line
        // leaves it unmarked.
        markBillHeader(*sql_, QStringLiteral("ShouFuKBill"), billNo, true, operatorName, today);
    });
}

bool PostingService::bookOpeningBalance(PartnerLedger ledger, const QString& partnerNo, double amount,
                                        const QDate& today) {
    bool booked = false;
    inTransaction([&] {
        // The period is checked against today's opening bill number, the same number the movement
        // row gets.
        refuseClosedPeriod(db_, openingBalanceBillNo(today));
        // Stays false when the partner already has a balance row.
        booked =
            partnerbook::initBalance(*sql_, ledger, partnerNo, openingBalanceBillNo(today), amount, today);
    });
    return booked;
}

void PostingService::setOpeningAmount(PartnerLedger ledger, const QString& partnerNo, double amount,
                                      const QDate& today) {
    const bool receivable = ledger == PartnerLedger::Receivable;
    inTransaction([&] {
        QSqlQuery& booked =
            sql_->run(QStringLiteral("SELECT min(BillNo) FROM %1 WHERE Cust_No = :partnerNo"
                                     " AND substr(BillNo,1,2) = 'CS'")
                          .arg(receivable ? QStringLiteral("YingShouZKMXZ") : QStringLiteral("YingFuZKMXZ")),
                      {{"partnerNo", partnerNo}});
        // min() returns a null on no match, which reads as empty, so the period check falls back
        // to today's opening bill number.
        const QString bookedAs = booked.next() ? booked.value(0).toString() : QString();
        booked.finish();
        refuseClosedPeriod(db_, bookedAs.isEmpty() ? openingBalanceBillNo(today) : bookedAs);
        if (!fitsMoneyColumn(amount))
            throw PostingError(postingtext::figureOutOfRange(QString()));
        // Writes only QichuAmt in the partner table; the ledgers are left untouched.
        sql_->runWrite(QStringLiteral("UPDATE %1 SET QichuAmt = :amount WHERE Cust_No = :partnerNo")
                           .arg(receivable ? QStringLiteral("Cust") : QStringLiteral("GongYing")),
                       {{"amount", amount}, {"partnerNo", partnerNo}});
    });
}

int PostingService::bookOpeningBalances(PartnerLedger ledger, const QDate& today) {
    int booked = 0;
    inTransaction([&] {
        // Reset inside the work, so each run of it counts from zero.
        booked = 0;
        refuseClosedPeriod(db_, openingBalanceBillNo(today));
        const QString table =
            ledger == PartnerLedger::Receivable ? QStringLiteral("Cust") : QStringLiteral("GongYing");
        // The partners are collected and the select is finished before any initBalance runs its
        // own statements.
        QList<std::pair<QString, double>> partners;
        QSqlQuery& q = sql_->run("SELECT Cust_No, QichuAmt FROM " + table + " ORDER BY Cust_No");
        while (q.next())
            partners.append({q.value(0).toString(), q.value(1).toDouble()});
        q.finish();
        const QString billNo = openingBalanceBillNo(today);
        // Zero amounts are skipped, and partners that already hold a balance row are skipped by
        // initBalance returning false; only booked partners are counted.
        for (const auto& [partnerNo, amount] : std::as_const(partners))
            if (amount != 0 && partnerbook::initBalance(*sql_, ledger, partnerNo, billNo, amount, today))
                ++booked;
    });
    return booked;
}

QString openingBalanceBillNo(const QDate& day) {
    // CS, eight day digits and 0001: characters 3-10 are the day that partnerbook::post reads back
    // from a bill number.
    return QStringLiteral("CS") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
}

} // namespace qv
