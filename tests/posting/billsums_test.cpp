/*
 * Tests the bill sums from posting/billsums. Amount sums are expected to be rounded to cents,
 * while quantity sums are not. The model-based sums read every row a Qt model holds, including
 * edits not yet submitted, and give zero for a missing column, an unset query or no rows.
 */
#include "core/sql.h"
#include "posting/billsums.h"
#include "support/test_database.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace qv::test {
namespace {

using BillSumsTest = EngineTest;

TEST(BillSumsPlainTest, AmountsAreSummedThenRounded) {
    // 1.10 + 2.20 + 0.05 is not exactly 3.35 in binary, and 0.1 + 0.2 gives 0.30000000000000004;
    // only the rounding lets EXPECT_EQ compare them exactly.
    EXPECT_EQ(sumAmounts({1.10, 2.20, 0.05}), 3.35);
    EXPECT_EQ(sumAmounts({}), 0.0);
    EXPECT_EQ(sumAmounts({0.1, 0.2}), 0.3);
}

TEST_P(BillSumsTest, SumsOverTheLinesAWindowShows) {
    QSqlQueryModel lines;
    lines.setQuery("SELECT 1.10 AS Amt, 2.5 AS Qty UNION ALL SELECT 2.20, 0.25 UNION ALL SELECT 0.05, 0.125",
                   db());
    EXPECT_EQ(SumAmt(lines), 3.35);
    // 2.5 + 0.25 + 0.125 = 2.875 is exact in binary, so it can be compared unrounded; rounded to
    // cents it becomes 2.88.
    EXPECT_EQ(SumQty(lines), 2.875) << "quantities are not rounded";
    EXPECT_EQ(SumField(lines, "Qty"), 2.88) << "any field, rounded";
    EXPECT_EQ(SumField(lines, "NoSuchColumn"), 0.0);

    QSqlQueryModel empty;
    EXPECT_EQ(SumAmt(empty), 0.0) << "a closed dataset";
    empty.setQuery("SELECT Qty AS Amt, Qty FROM CRBillD", db());
    EXPECT_EQ(SumAmt(empty), 0.0) << "a bill without lines";
}

TEST_P(BillSumsTest, ALineBeingEditedCountsAsItStands) {
    runSql(db(), "INSERT INTO CRBillD (BillNo, Goods_no, Qty) VALUES ('FH2026031500010001', 'G1', 2)");
    QSqlTableModel lines(nullptr, db());
    // Postgres folds unquoted names to lower case, so the table model needs the lowercase name
    // there.
    lines.setTable(isPostgres() ? "crbilld" : "CRBillD");
    lines.setEditStrategy(QSqlTableModel::OnManualSubmit);
    ASSERT_TRUE(lines.select());
    // With OnManualSubmit the 5.5 stays in the model's cache and is not written to the table; the
    // sum still counts it.
    lines.setData(lines.index(0, lines.record().indexOf("Qty")), 5.5);
    EXPECT_EQ(SumQty(lines), 5.5);
}

// More rows than a model fetches at once are all counted.
TEST_P(BillSumsTest, EveryRowIsFetched) {
    // 600 rows exceed the 256 rows a QSqlQueryModel fetches at first, so the expected 600 × 0.5 =
    // 300 only comes out if the sum fetches the rest.
    Transaction tx(db());
    for (int i = 0; i < 600; ++i)
        runSql(db(), "INSERT INTO CRBillD (BillNo, Goods_no, Qty) VALUES ('FH2026031500010001', 'G1', 0.5)");
    tx.commit();
    QSqlQueryModel lines;
    lines.setQuery("SELECT Qty FROM CRBillD", db());
    EXPECT_EQ(SumQty(lines), 300.0);
}

QV_INSTANTIATE_FOR_ENGINES(BillSumsTest);

} // namespace
} // namespace qv::test
