/*
 * Tests the single-line stock ledger calls that posting builds on: stock out, stock in, stock in
 * with a running average, their reversals, and setting a goods average. Each table case seeds
 * goods G1 and, when given, a balance row in warehouse W1. It runs one call inside
 * runInTransaction, then checks the goods row's stock and average, the balance row and the count
 * of the bill's movement rows. Further tests cover what the rows carry, multi-line reversal, a
 * pair without a balance row and unknown goods.
 */
#include "core/sql.h"
#include "posting/postingerror.h"
#include "posting/stockledger.h"
#include "posting/transactionretry.h"
#include "posting_fixture.h"

#include <functional>
#include <optional>

namespace qv::test {
namespace {

const QString kBill = QStringLiteral("CG2026030100010001");
// A second bill whose rows must survive every operation on kBill.
const QString kEarlier = QStringLiteral("CG2026020100010001");

enum class Op { Out, In, InAvg, UnpostOut, UnpostIn, UnpostInAvg, SetAvg };

// One row of kCases: the state before, the call with its quantity and price, and the state after.
struct StockCase {
    const char* name;
    // Before: the goods row, and the pair's balance row with this bill's
    // movement row in it (no balance row: the pair was never posted).
    double stockSum, avgPrice;
    std::optional<double> balanceBefore;
    Op op;
    double qty, price;
    // After.
    double expectedSum, expectedAvg;
    // nullopt means no balance row may exist afterwards.
    std::optional<double> expectedBalance;
    // One row after a posting, none after a reversal.
    int expectedMovementsOfBill;
};

// clang-format off
const StockCase kCases[] = {
    {"OutOfNewPairGoesNegative",      0, 0,    std::nullopt, Op::Out,   5, 2,  -5, 0,    -5.0, 1},
    {"OutKeepsAverage",              10, 3,    10.0,         Op::Out,   4, 9,   6, 3,     6.0, 1},
    {"FirstInSetsAverage",            0, 0,    std::nullopt, Op::In,   10, 3,  10, 3,    10.0, 1},
    {"InOntoStockKeepsAverage",      10, 3,    10.0,         Op::In,   10, 5,  20, 3,    20.0, 1},
    {"InOntoZeroSumSetsAverage",      0, 7,    0.0,          Op::In,    2, 5,   2, 5,     2.0, 1},
    {"InAvg10At3Plus10At5",          10, 3,    10.0,         Op::InAvg,10, 5,  20, 4,    20.0, 1},
    // A receipt onto a shortage: what is left was bought at its price.
    {"InAvg5OntoMinus5",             -5, 2,   -5.0,          Op::InAvg, 5, 7,   0, 7,     0.0, 1},
    {"InAvgFirstSetsPrice",           0, 0,    std::nullopt, Op::InAvg, 4, 2.5, 4, 2.5,   4.0, 1},
    {"InAvgAtThePricePrecision",      2, 1,    2.0,          Op::InAvg, 1, 2,   3, 1.3333, 3.0, 1},
    {"InAvgOntoNegativeStock",       -2, 3,   -2.0,          Op::InAvg, 4, 6,   2, 6,     2.0, 1},
    {"InAvgOfANegativeReceipt",      10, 4,   10.0,          Op::InAvg, -5, 2,  5, 6,     5.0, 1},
    {"OutOfTenthsLeavesExactlyZero", 0.1 + 0.2, 3, 0.1 + 0.2, Op::Out, 0.3, 3, 0, 3,   0.0, 1},
    {"UnpostOut",                     6, 3,    6.0,          Op::UnpostOut, 4, 0, 10, 3,  10.0, 0},
    {"UnpostIn",                     20, 3,   20.0,          Op::UnpostIn, 10, 0, 10, 3,  10.0, 0},
    {"UnpostInAvgWholeStockKeepsAvg",10, 4,   10.0,          Op::UnpostInAvg, 10, 4, 0, 4, 0.0, 0},
    {"UnpostInAvgMovesAverageBack",  20, 4,   20.0,          Op::UnpostInAvg, 10, 5, 10, 3, 10.0, 0},
    // Reversals that leave no sensible figure keep the average.
    {"UnpostInAvgBeyondTheStock",     4, 3,    4.0,          Op::UnpostInAvg, 10, 3, -6, 3, -6.0, 0},
    {"UnpostInAvgToANegativeValue",  10, 2,   10.0,          Op::UnpostInAvg, 5, 5,  5, 2,  5.0, 0},
    {"UnpostInAvgOfARemainder",       0.30000000000000004, 6, 0.30000000000000004,
                                                             Op::UnpostInAvg, 0.3, 7, 0, 6, 0.0, 0},
    {"UnpostPairWithoutRows",         7, 3,    std::nullopt, Op::UnpostOut, 4, 0, 7, 3, std::nullopt, 0},
    {"UnpostInAvgPairWithoutRows",    7, 3,    std::nullopt, Op::UnpostInAvg, 4, 9, 7, 3, std::nullopt, 0},
    {"SetAvgPrice",                   5, 7.2,  std::nullopt, Op::SetAvg, 0, 8.5, 5, 8.5, std::nullopt, 0},
    {"SetAvgPriceToZero",             5, 7.2,  std::nullopt, Op::SetAvg, 0, 0,   5, 0,   std::nullopt, 0},
};
// clang-format on

class StockLedgerTest : public PostingTest {
protected:
    // qty is unused by SetAvg, and price by UnpostOut and UnpostIn.
    void apply(Op op, double qty, double price) {
        runInTransaction(db(), [&] {
            switch (op) {
            case Op::Out:
                PostStockOut(db(), "G1", "W1", kBill, qty, price);
                break;
            case Op::In:
                PostStockIn(db(), "G1", "W1", kBill, qty, price);
                break;
            case Op::InAvg:
                PostStockInAvg(db(), "G1", "W1", kBill, qty, price);
                break;
            case Op::UnpostOut:
                UnpostStockOut(db(), "G1", "W1", kBill, qty);
                break;
            case Op::UnpostIn:
                UnpostStockIn(db(), "G1", "W1", kBill, qty);
                break;
            case Op::UnpostInAvg:
                UnpostStockInAvg(db(), "G1", "W1", kBill, qty, price);
                break;
            case Op::SetAvg:
                SetGoodsAvgPrice(db(), "G1", price);
                break;
            }
        });
    }
};

TEST_P(StockLedgerTest, EveryOperationOnItsCases) {
    for (const StockCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables, so no case sees another's rows.
        runSql(db(), "DELETE FROM CKMXZ");
        runSql(db(), "DELETE FROM goods");
        addGoods("G1", c.stockSum, c.avgPrice);
        const bool unposting = c.op == Op::UnpostOut || c.op == Op::UnpostIn || c.op == Op::UnpostInAvg;
        if (c.balanceBefore) {
            addBalance("G1", "W1", *c.balanceBefore);
            // An earlier bill's row, which the check at the end uses to show other bills' rows
            // survive.
            addMovement("G1", "W1", kEarlier, 1, 0);
            if (unposting) // the bill being taken back
                addMovement("G1", "W1", kBill, c.op == Op::UnpostOut ? 0 : c.qty,
                            c.op == Op::UnpostOut ? c.qty : 0);
        }

        apply(c.op, c.qty, c.price);

        const GoodsState g = goods("G1");
        // Compared exactly, so 0.1 + 0.2 less 0.3 must come out as 0, not a rounding remainder.
        EXPECT_EQ(g.stockSum, c.expectedSum);
        // InAvg averages by value: 10 at 3 plus 10 at 5 gives 80 / 20 = 4, and 2 at 1 plus 1 at 2
        // gives 4 / 3, expected as 1.3333. Onto zero or negative stock the receipt price is taken.
        // UnpostInAvg reverses by value: 80 less 50 over 10 gives 3. It keeps the old average when
        // the stock reaches zero or less, or when the value left would be negative.
        EXPECT_EQ(g.avgPrice, c.expectedAvg);
        const auto bal = balance("G1", "W1");
        // ASSERT ends the whole test when only one side has a row, since the lines below read
        // both.
        ASSERT_EQ(bal.has_value(), c.expectedBalance.has_value());
        if (bal) {
            EXPECT_EQ(bal->opening, *c.expectedBalance);
            EXPECT_EQ(bal->closing, *c.expectedBalance);
            // Postings date the balance row today; unposting leaves its date.
            EXPECT_EQ(bal->postDate, unposting ? QDate(2026, 1, 2) : kToday);
        }
        int ofBill = 0;
        for (const StockMovement& m : movements("G1", "W1"))
            ofBill += m.billNo == kBill ? 1 : 0;
        EXPECT_EQ(ofBill, c.expectedMovementsOfBill);
        if (c.balanceBefore) { // rows of other bills are never touched
            EXPECT_EQ(movements("G1", "W1").first().billNo, kEarlier);
        }
    }
}

TEST_P(StockLedgerTest, MovementAndBalanceRowsCarryWhatTheOperationGave) {
    addGoods("G1");
    runInTransaction(db(), [&] {
        // New pairs: W1 goes to -3 and W2 to 4, so the goods row goes from 0 to 1.
        PostStockOut(db(), "G1", "W1", kBill, 3, 2.5);
        PostStockIn(db(), "G1", "W2", kBill, 4, 1.75);
    });
    const auto out = balance("G1", "W1");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->closing, -3);
    EXPECT_TRUE(out->price.isNull()) << "a stock-out gives the new balance row no price";
    const auto in = balance("G1", "W2");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->price.toDouble(), 1.75);

    const QList<StockMovement> w1 = movements("G1", "W1");
    ASSERT_EQ(w1.size(), 1);
    EXPECT_EQ(w1[0].inQty, 0);
    EXPECT_EQ(w1[0].outQty, 3);
    EXPECT_EQ(w1[0].price.toDouble(), 2.5);
    EXPECT_EQ(w1[0].postDate, kToday);
    const QList<StockMovement> w2 = movements("G1", "W2");
    ASSERT_EQ(w2.size(), 1);
    EXPECT_EQ(w2[0].inQty, 4);
    EXPECT_EQ(w2[0].outQty, 0);

    // A later stock-in replaces the balance price; a stock-out keeps it.
    runInTransaction(db(), [&] {
        PostStockIn(db(), "G1", "W2", kEarlier, 1, 9.5);
        PostStockOut(db(), "G1", "W2", kEarlier, 1, 1);
    });
    EXPECT_EQ(balance("G1", "W2")->price.toDouble(), 9.5);
    // -3 + 4 + 1 - 1 leaves the goods row at 1.
    EXPECT_EQ(goods("G1").stockSum, 1);
}

TEST_P(StockLedgerTest, UnpostingDeletesEveryRowOfTheBillInThePairOnly) {
    addGoods("G1", 9, 1);
    addBalance("G1", "W1", 7);
    addBalance("G1", "W2", 2);
    addMovement("G1", "W1", kEarlier, 5, 0);
    addMovement("G1", "W1", kBill, 1, 0);
    addMovement("G1", "W1", kEarlier, 1, 0);
    addMovement("G1", "W1", kBill, 1, 0);
    // The seeded balances are not derived from these rows; the test checks only how far each
    // figure moves.
    addMovement("G1", "W2", kBill, 2, 0);

    // Two lines of the same pair: the first call deletes both rows, each call
    // moves the balance by its own quantity.
    runInTransaction(db(), [&] {
        UnpostStockIn(db(), "G1", "W1", kBill, 1);
        UnpostStockIn(db(), "G1", "W1", kBill, 1);
    });
    // 7 - 1 - 1 = 5 in W1 and 9 - 2 = 7 on the goods row, while W2's row of kBill is left alone.
    EXPECT_EQ(balance("G1", "W1")->closing, 5);
    EXPECT_EQ(goods("G1").stockSum, 7);
    QStringList left;
    for (const StockMovement& m : movements("G1", "W1"))
        left << m.billNo;
    EXPECT_EQ(left, QStringList({kEarlier, kEarlier}));
    EXPECT_EQ(movements("G1", "W2").size(), 1) << "the other warehouse keeps its row";
}

TEST_P(StockLedgerTest, APairWithRowsButNoBalanceRowStillMovesTheGoodsRow) {
    addGoods("G1", 4, 1);
    addMovement("G1", "W1", kBill, 4, 0);
    // The table's UnpostPairWithoutRows has no rows and leaves the goods row alone. Here the
    // bill's row exists, so the goods row drops 4 - 4 = 0, the row is deleted and no balance row
    // is made.
    runInTransaction(db(), [&] { UnpostStockIn(db(), "G1", "W1", kBill, 4); });
    EXPECT_EQ(goods("G1").stockSum, 0);
    EXPECT_TRUE(movements("G1", "W1").isEmpty());
    EXPECT_FALSE(balance("G1", "W1"));
}

TEST_P(StockLedgerTest, AMissingGoodsRowIsRefused) {
    try {
        // The PostingError passes out of runInTransaction unchanged.
        runInTransaction(db(), [&] { PostStockOut(db(), "NOPE", "W1", kBill, 1, 1); });
        FAIL() << "posted without a goods row";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.message(), "该NOPE编码不存在，请重新修改单据！");
    }
    // The refusal leaves no row in CKMXZ.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CKMXZ").toInt(), 0);
}

QV_INSTANTIATE_FOR_ENGINES(StockLedgerTest);

} // namespace
} // namespace qv::test
