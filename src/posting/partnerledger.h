#pragma once

#include "core/clock.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qv {

class PreparedStatements;

// Receivables per customer (YingShouZKMXZ) and payables per supplier
// (YingFuZKMXZ): one balance row "当前余额" per partner and one movement row
// per posted bill with the balance before and after it. A debit raises the
// balance, a credit lowers it.
enum class PartnerLedger { Receivable, Payable };

// Dates: the posting that creates the partner's balance row dates both rows
// today; a later posting dates its movement row and the balance row with the
// bill's own date (characters 3-10 of its number). Amounts and balances are
// money and are rounded to 2 decimals.
//
// All run inside the caller's transaction (see runInTransaction) and raise
// DbError on failure.
void postPartnerDebit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                      const QString& billNo, double amount, const QDate& today = currentDate());
void postPartnerCredit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                       const QString& billNo, double amount, const QDate& today = currentDate());
// Balance - amount and the bill's movement rows of the partner deleted;
// nothing at all for a partner without ledger rows.
void unpostPartnerDebit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                        const QString& billNo, double amount);
// Only for a partner without a balance row: the balance row and one movement
// row (a debit of amount, negative amounts too), both dated today. Returns
// whether it booked.
bool initPartnerBalance(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                        const QString& billNo, double amount, const QDate& today = currentDate());

inline void PostReceivableDebit(const QSqlDatabase& db, const QString& custNo, const QString& billNo,
                                double amount, const QDate& today = currentDate()) {
    postPartnerDebit(db, PartnerLedger::Receivable, custNo, billNo, amount, today);
}
inline void PostReceivableCredit(const QSqlDatabase& db, const QString& custNo, const QString& billNo,
                                 double amount, const QDate& today = currentDate()) {
    postPartnerCredit(db, PartnerLedger::Receivable, custNo, billNo, amount, today);
}
inline void UnpostReceivableDebit(const QSqlDatabase& db, const QString& custNo, const QString& billNo,
                                  double amount) {
    unpostPartnerDebit(db, PartnerLedger::Receivable, custNo, billNo, amount);
}
inline bool InitReceivableBalance(const QSqlDatabase& db, const QString& custNo, const QString& billNo,
                                  double amount, const QDate& today = currentDate()) {
    return initPartnerBalance(db, PartnerLedger::Receivable, custNo, billNo, amount, today);
}
inline void PostPayableDebit(const QSqlDatabase& db, const QString& supplierNo, const QString& billNo,
                             double amount, const QDate& today = currentDate()) {
    postPartnerDebit(db, PartnerLedger::Payable, supplierNo, billNo, amount, today);
}
inline void PostPayableCredit(const QSqlDatabase& db, const QString& supplierNo, const QString& billNo,
                              double amount, const QDate& today = currentDate()) {
    postPartnerCredit(db, PartnerLedger::Payable, supplierNo, billNo, amount, today);
}
inline void UnpostPayableDebit(const QSqlDatabase& db, const QString& supplierNo, const QString& billNo,
                               double amount) {
    unpostPartnerDebit(db, PartnerLedger::Payable, supplierNo, billNo, amount);
}
inline bool InitPayableBalance(const QSqlDatabase& db, const QString& supplierNo, const QString& billNo,
                               double amount, const QDate& today = currentDate()) {
    return initPartnerBalance(db, PartnerLedger::Payable, supplierNo, billNo, amount, today);
}

// The same operations on statements the caller keeps prepared (the posting
// service).
namespace partnerbook {
// A partner's balance row as read and locked.
struct BalanceRow {
    bool exists = false;
    qint64 id = 0;
    double opening = 0; // 期初余额
    double closing = 0; // 期末余额
};
// The partner's balance row, locked; not existing without one.
BalanceRow lockBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo);
// The partner's balance (期末余额), its balance row locked; 0 without one.
double balance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo);
// locked: the balance row the caller read in this transaction (a control
// checked it), so that it is not read twice.
void post(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo, const QString& billNo,
          double amount, bool debit, const QDate& today, const BalanceRow* locked = nullptr);
void unpostDebit(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                 const QString& billNo, double amount);
bool initBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                 const QString& billNo, double amount, const QDate& today);
} // namespace partnerbook

} // namespace qv
