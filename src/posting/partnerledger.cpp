/*
 * Books a partner's receivable or payable in the ledger's table: one balance row with BillNo
 * '当前余额' per partner, and one movement row per posted bill, while monthsums keeps debit and credit
 * sums per period in the ledger's sums tables. The SQL text of each ledger is built once into a
 * static LedgerSql and picked by the PartnerLedger value. partnerbook::post reads the balance row,
 * or takes the one a caller already locked, then updates or creates it and writes the movement row
 * and the sums; unpostDebit takes them back. The free functions at the end wrap these, each on a
 * fresh PreparedStatements.
 */
#include "posting/partnerledger.h"

#include "core/money.h"
#include "core/numberinput.h"
#include "posting/monthsums.h"
#include "posting/postingerror.h"
#include "posting/preparedstatements.h"

namespace qv {

namespace {

// Receivable maps to YingShouZKMXZ; any other value maps to YingFuZKMXZ.
QString table(PartnerLedger ledger) {
    return ledger == PartnerLedger::Receivable ? QStringLiteral("YingShouZKMXZ")
                                               : QStringLiteral("YingFuZKMXZ");
}

// The ledger's stored sums (per month and per year).
const QStringList& sumsTables(PartnerLedger ledger) {
    // Built on first call and kept from then on; statements below does the same for the SQL text.
    static const QStringList receivable = monthsums::tablesOf(table(PartnerLedger::Receivable));
    static const QStringList payable = monthsums::tablesOf(table(PartnerLedger::Payable));
    return ledger == PartnerLedger::Receivable ? receivable : payable;
}

using PartnerBalance = partnerbook::BalanceRow;

// The statements of one ledger, built once: they run for every bill.
struct LedgerSql {
    // Indexed by sql.isPostgres(): 0 is the plain read, 1 has FOR UPDATE appended.
    QString readBalance[2]; // SQLite, PostgreSQL (locking)
    QString insertBalance;
    QString insertMovement;
    QString updateBalance;
    QString unpostBalance;
    QString unpostRows;
};

LedgerSql ledgerSql(const QString& t) {
    // Matches only the partner's balance row, since movement rows carry real bill numbers.
    const QString read = "SELECT 自动编号, 期初余额, 期末余额 FROM " + t +
                         " WHERE Cust_No = :partnerNo AND BillNo = '当前余额'";
    return {{read, read + QStringLiteral(" FOR UPDATE")},
            "INSERT INTO " + t +
                " (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额)"
                " VALUES (:postDate, '当前余额', :partnerNo, :opening, 0, 0, :closing)",
            "INSERT INTO " + t +
                " (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额)"
                " VALUES (:postDate, :billNo, :partnerNo, :before, :debit, :credit, :after)",
            "UPDATE " + t +
                " SET PostDate = :postDate, 期初余额 = :opening, 期末余额 = :closing WHERE 自动编号 = :id",
            // money_round is roundMoney in SQL.
            "UPDATE " + t +
                " SET 期初余额 = money_round(期初余额 - :amount), 期末余额 = money_round(期末余额 - :amount2)"
                " WHERE Cust_No = :partnerNo AND BillNo = '当前余额'",
            // The bill's rows are found through the bill-number index: "Cust_No
            // || ''" keeps both engines from walking the partner's whole history.
            "DELETE FROM " + t + " WHERE BillNo = :billNo AND Cust_No || '' = :partnerNo"};
}

const LedgerSql& statements(PartnerLedger ledger) {
    static const LedgerSql receivable = ledgerSql(table(PartnerLedger::Receivable));
    static const LedgerSql payable = ledgerSql(table(PartnerLedger::Payable));
    return ledger == PartnerLedger::Receivable ? receivable : payable;
}

// Without a balance row the result keeps exists false and zero amounts, so balance() yields 0 for
// such a partner.
PartnerBalance readBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo) {
    QSqlQuery& q =
        sql.run(statements(ledger).readBalance[sql.isPostgres() ? 1 : 0], {{"partnerNo", partnerNo}});
    PartnerBalance b;
    if (q.next()) {
        b.exists = true;
        b.id = q.value(0).toLongLong();
        b.opening = q.value(1).toDouble();
        b.closing = q.value(2).toDouble();
    }
    q.finish();
    return b;
}

void insertBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                   const QString& postDate, double balance) {
    // The balance row starts with equal opening and closing balances and zero debit and credit.
    sql.runWrite(
        statements(ledger).insertBalance,
        {{"postDate", postDate}, {"partnerNo", partnerNo}, {"opening", balance}, {"closing", balance}});
}

void insertMovement(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                    const QString& billNo, const QString& postDate, double before, double debit,
                    double credit, double after) {
    sql.runWrite(statements(ledger).insertMovement, {{"postDate", postDate},
                                                     {"billNo", billNo},
                                                     {"partnerNo", partnerNo},
                                                     {"before", before},
                                                     {"debit", debit},
                                                     {"credit", credit},
                                                     {"after", after}});
    // Each sums table also gets the bill's debit and credit, filed under the period that table's
    // periodOf derives from the bill number.
    for (const QString& sums : sumsTables(ledger))
        monthsums::addRows(sql, sums, {{partnerNo, monthsums::periodOf(sums)(billNo), debit, credit}});
}

// Eight digits, year then month then day, the same form a bill number carries in characters 3-10.
QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

namespace partnerbook {

BalanceRow lockBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo) {
    return readBalance(sql, ledger, partnerNo);
}

double balance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo) {
    return readBalance(sql, ledger, partnerNo).closing;
}

void post(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo, const QString& billNo,
          double amount, bool debit, const QDate& today, const BalanceRow* locked) {
    // 0.0 - a gives +0.0 for a zero amount, where -a would give -0.0; only one of debitAmount and
    // creditAmount is nonzero.
    const double a = roundMoney(amount);
    const double delta = debit ? a : 0.0 - a;
    const double debitAmount = debit ? a : 0.0;
    const double creditAmount = debit ? 0.0 : a;
    // A caller-supplied row skips the read; it must be the row as locked in this transaction, or
    // the new balance would be computed from old figures.
    const PartnerBalance b = locked ? *locked : readBalance(sql, ledger, partnerNo);
    // This is the partner's first posting: the balance row and the movement row are both dated
    // today, and the movement goes from 0 to the rounded delta.
    if (!b.exists) {
        const QString day = dayText(today);
        const double balance = roundMoney(delta);
        insertBalance(sql, ledger, partnerNo, day, balance);
        insertMovement(sql, ledger, partnerNo, billNo, day, 0.0, debitAmount, creditAmount, balance);
        return;
    }
    // A later posting dates both rows with the bill's own day, characters 3-10 of its number.
    const QString billDay = billNo.mid(2, 8);
    // The opening and closing balances both move by delta. Example: opening 100 and closing 100
    // with a credit of 30 give 70 and 70, and the movement row records 100 before and 70 after.
    const double closing = roundMoney(b.closing + delta);
    sql.runWrite(statements(ledger).updateBalance, {{"postDate", billDay},
                                                    {"opening", roundMoney(b.opening + delta)},
                                                    {"closing", closing},
                                                    {"id", b.id}});
    insertMovement(sql, ledger, partnerNo, billNo, billDay, b.opening, debitAmount, creditAmount, closing);
}

void unpostDebit(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                 const QString& billNo, double amount) {
    // The balance row moves back where it stands; a partner without one has
    // nothing to move back.
    const double a = roundMoney(amount);
    // Both balance columns drop by the amount; without a balance row the update matches nothing.
    sql.runWrite(statements(ledger).unpostBalance, {{"amount", a}, {"amount2", a}, {"partnerNo", partnerNo}});
    // The sums are taken back while the bill's rows are still in the ledger table; the rows are
    // deleted only afterwards.
    for (const QString& sums : sumsTables(ledger))
        monthsums::subtractRows(sql, sums, QStringLiteral(" AND BillNo = ? AND Cust_No || '' = ?"),
                                {billNo, partnerNo});
    // Deletes every row of this bill for the partner.
    sql.runWrite(statements(ledger).unpostRows, {{"billNo", billNo}, {"partnerNo", partnerNo}});
}

bool initBalance(PreparedStatements& sql, PartnerLedger ledger, const QString& partnerNo,
                 const QString& billNo, double amount, const QDate& today) {
    // The range check comes before any read or write, so an out-of-range amount is refused even
    // for a partner already booked.
    if (!fitsMoneyColumn(amount))
        throw PostingError(postingtext::figureOutOfRange(QString()));
    // An existing balance row leaves the ledger untouched, and false is returned.
    if (readBalance(sql, ledger, partnerNo).exists)
        return false;
    const double a = roundMoney(amount);
    const QString day = dayText(today);
    insertBalance(sql, ledger, partnerNo, day, a);
    // Booked as a debit of a whatever its sign: an amount of -50 gives a balance and a movement of
    // -50.
    insertMovement(sql, ledger, partnerNo, billNo, day, 0.0, a, 0.0, a);
    return true;
}

} // namespace partnerbook

void postPartnerDebit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                      const QString& billNo, double amount, const QDate& today) {
    // Each wrapper prepares its statements afresh on db.
    PreparedStatements sql(db);
    partnerbook::post(sql, ledger, partnerNo, billNo, amount, true, today);
}

void postPartnerCredit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                       const QString& billNo, double amount, const QDate& today) {
    PreparedStatements sql(db);
    partnerbook::post(sql, ledger, partnerNo, billNo, amount, false, today);
}

void unpostPartnerDebit(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                        const QString& billNo, double amount) {
    PreparedStatements sql(db);
    partnerbook::unpostDebit(sql, ledger, partnerNo, billNo, amount);
}

bool initPartnerBalance(const QSqlDatabase& db, PartnerLedger ledger, const QString& partnerNo,
                        const QString& billNo, double amount, const QDate& today) {
    PreparedStatements sql(db);
    return partnerbook::initBalance(sql, ledger, partnerNo, billNo, amount, today);
}

} // namespace qv
