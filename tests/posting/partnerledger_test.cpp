/*
 * Table-driven tests of the partner ledger functions. Each case runs a sequence of debit, credit,
 * unpost-debit and opening-balance steps for partner K1 inside one transaction, then compares the
 * balance row and the movement rows in both the receivable and the payable ledger. Both ledger
 * tables are emptied before each case, so every case starts from no rows and does not depend on
 * the others. A second test checks that the named wrappers reach the right ledger and partner.
 */
#include "core/sql.h"
#include "posting/partnerledger.h"
#include "posting/transactionretry.h"
#include "posting_fixture.h"

namespace qv::test {
namespace {

// Bills dated 2026-03-02 and 2026-03-05; the posting day is 2026-03-15.
const QString kFirst = QStringLiteral("FH2026030200010001");
// The first movement of a partner takes the posting day. Later movements take the date within
// their bill number, which is why the two bills differ.
const QString kSecond = QStringLiteral("FH2026030500010001");

enum class PartnerOp { Debit, Credit, UnpostDebit, Init };

struct Step {
    PartnerOp op;
    QString billNo;
    double amount;
};

// One scenario: the steps in order, then the expected balance row and movement rows.
struct PartnerCase {
    const char* name;
    QList<Step> steps;
    // Afterwards: the balance row (none when it must not exist) and the
    // movement rows in order.
    std::optional<PartnerRow> balance;
    QList<PartnerRow> movements;
};

// BillNo of the partner's single balance row. Movement rows carry the number of the bill that made
// them.
const QString kBal = QStringLiteral("当前余额");

// Each movement row's opening is the previous closing. For example, with debits of 100 then 50 the
// second row is 100 + 50 = 150. Unposting a debit deletes its row and lowers the balance, but it
// does not rewrite later rows, so the second bill's row keeps 100 and 150. An opening balance is
// accepted only while the partner has no rows. 0.1 + 0.2 is not exactly 0.3 in doubles, so the
// BalancesStayExactCents case passes only if the ledger rounds to cents.
QList<PartnerCase> cases() {
    return {
        {"FirstDebitIsDatedToday",
         {{PartnerOp::Debit, kFirst, 100}},
         PartnerRow{kBal, "20260315", 100, 0, 0, 100},
         {{kFirst, "20260315", 0, 100, 0, 100}}},
        {"SecondDebitIsDatedByItsBill",
         {{PartnerOp::Debit, kFirst, 100}, {PartnerOp::Debit, kSecond, 50}},
         PartnerRow{kBal, "20260305", 150, 0, 0, 150},
         {{kFirst, "20260315", 0, 100, 0, 100}, {kSecond, "20260305", 100, 50, 0, 150}}},
        {"CreditWithoutRowsGoesNegative",
         {{PartnerOp::Credit, kFirst, 30.5}},
         PartnerRow{kBal, "20260315", -30.5, 0, 0, -30.5},
         {{kFirst, "20260315", 0, 0, 30.5, -30.5}}},
        {"CreditAfterDebit",
         {{PartnerOp::Debit, kFirst, 100}, {PartnerOp::Credit, kSecond, 40}},
         PartnerRow{kBal, "20260305", 60, 0, 0, 60},
         {{kFirst, "20260315", 0, 100, 0, 100}, {kSecond, "20260305", 100, 0, 40, 60}}},
        {"UnpostDebitLeavesDateAndOtherRows",
         {{PartnerOp::Debit, kFirst, 100},
          {PartnerOp::Debit, kSecond, 50},
          {PartnerOp::UnpostDebit, kFirst, 100}},
         PartnerRow{kBal, "20260305", 50, 0, 0, 50},
         {{kSecond, "20260305", 100, 50, 0, 150}}},
        {"UnpostWithoutRowsChangesNothing", {{PartnerOp::UnpostDebit, kFirst, 100}}, std::nullopt, {}},
        {"OpeningBalanceOnce",
         {{PartnerOp::Init, "CS202603150001", 80}, {PartnerOp::Init, "CS202603150001", 99}},
         PartnerRow{kBal, "20260315", 80, 0, 0, 80},
         {{"CS202603150001", "20260315", 0, 80, 0, 80}}},
        {"NegativeOpeningBalanceIsANegativeDebit",
         {{PartnerOp::Init, "CS202603150001", -12.5}},
         PartnerRow{kBal, "20260315", -12.5, 0, 0, -12.5},
         {{"CS202603150001", "20260315", 0, -12.5, 0, -12.5}}},
        {"NoOpeningBalanceAfterAPosting",
         {{PartnerOp::Debit, kFirst, 10}, {PartnerOp::Init, "CS202603150001", 80}},
         PartnerRow{kBal, "20260315", 10, 0, 0, 10},
         {{kFirst, "20260315", 0, 10, 0, 10}}},
        {"BalancesStayExactCents",
         {{PartnerOp::Debit, kFirst, 0.1}, {PartnerOp::Debit, kSecond, 0.2}},
         PartnerRow{kBal, "20260305", 0.3, 0, 0, 0.3},
         {{kFirst, "20260315", 0, 0.1, 0, 0.1}, {kSecond, "20260305", 0.1, 0.2, 0, 0.3}}},
    };
}

using PartnerLedgerTest = PostingTest;

// Uses exact equality on amounts, so any unrounded sum fails the comparison.
void expectRow(const PartnerRow& actual, const PartnerRow& expected) {
    EXPECT_EQ(actual.billNo, expected.billNo);
    EXPECT_EQ(actual.postDate, expected.postDate);
    EXPECT_EQ(actual.opening, expected.opening);
    EXPECT_EQ(actual.debit, expected.debit);
    EXPECT_EQ(actual.credit, expected.credit);
    EXPECT_EQ(actual.closing, expected.closing);
}

TEST_P(PartnerLedgerTest, EveryOperationOnBothLedgers) {
    for (const bool receivable : {true, false}) {
        const PartnerLedger ledger = receivable ? PartnerLedger::Receivable : PartnerLedger::Payable;
        for (const PartnerCase& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (receivable ? " receivable" : " payable"));
            // Empties both tables so that every case, in both ledgers, starts with no rows for K1.
            runSql(db(), "DELETE FROM YingShouZKMXZ");
            runSql(db(), "DELETE FROM YingFuZKMXZ");
            // All the steps of a case share one transaction, the way a bill's posting would.
            runInTransaction(db(), [&] {
                for (const Step& s : c.steps) {
                    switch (s.op) {
                    case PartnerOp::Debit:
                        postPartnerDebit(db(), ledger, "K1", s.billNo, s.amount);
                        break;
                    case PartnerOp::Credit:
                        postPartnerCredit(db(), ledger, "K1", s.billNo, s.amount);
                        break;
                    case PartnerOp::UnpostDebit:
                        unpostPartnerDebit(db(), ledger, "K1", s.billNo, s.amount);
                        break;
                    case PartnerOp::Init:
                        initPartnerBalance(db(), ledger, "K1", s.billNo, s.amount);
                        break;
                    }
                }
            });
            const auto bal = partnerBalance(receivable, "K1");
            // Cases that must leave no row, such as unposting with nothing posted, expect no
            // balance row at all.
            ASSERT_EQ(bal.has_value(), c.balance.has_value());
            if (bal)
                expectRow(*bal, *c.balance);
            const QList<PartnerRow> rows = partnerMovements(receivable, "K1");
            ASSERT_EQ(rows.size(), c.movements.size());
            for (qsizetype i = 0; i < rows.size(); ++i)
                expectRow(rows[i], c.movements[i]);
            // The other ledger is never touched.
            EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM " + partnerTable(!receivable)).toInt(), 0);
        }
    }
}

TEST_P(PartnerLedgerTest, NamedOperationsPickTheirLedger) {
    // K1 receivable: 10 − 4 = 6. S1 payable: 7 debited, 2 credited, then the 7 unposted, leaving
    // −2 and only the credit row. K1 already has rows, so its opening balance is refused (false),
    // while S2 is new and accepts 5. Unposting for K9, which has no rows, creates nothing.
    PostReceivableDebit(db(), "K1", kFirst, 10);
    PostReceivableCredit(db(), "K1", kSecond, 4);
    PostPayableDebit(db(), "S1", kFirst, 7);
    PostPayableCredit(db(), "S1", kSecond, 2);
    UnpostPayableDebit(db(), "S1", kFirst, 7);
    EXPECT_FALSE(InitReceivableBalance(db(), "K1", "CS202603150001", 5));
    EXPECT_TRUE(InitPayableBalance(db(), "S2", "CS202603150001", 5));
    UnpostReceivableDebit(db(), "K9", kFirst, 1);
    EXPECT_EQ(partnerBalance(true, "K1")->closing, 6);
    EXPECT_EQ(partnerBalance(false, "S1")->closing, -2);
    EXPECT_EQ(partnerMovements(false, "S1").size(), 1);
    EXPECT_EQ(partnerBalance(false, "S2")->closing, 5);
    EXPECT_FALSE(partnerBalance(true, "K9"));
}

QV_INSTANTIATE_FOR_ENGINES(PartnerLedgerTest);

} // namespace
} // namespace qv::test
