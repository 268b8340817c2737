/*
 * Tests DataCheckController's checks and repairs on data built with the posting fixture, once for
 * each engine through QV_INSTANTIATE_FOR_ENGINES. Each call builds a new controller over the
 * fixture's connection and the test's RecordingDialogs, so dialogs.texts() collects every message
 * shown during the test. Checks return a CheckTable of column names and rows; the tests assert on
 * those rows and on the closing message.
 */
#include "core/sql.h"
#include "maintenance/datacheck.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "support/recording_dialogs.h"

namespace qv::test {
namespace {

class DataCheckTest : public PostingTest {
protected:
    // A new controller per call, but all of them share dialogs, so messages from several calls in
    // one test add up.
    DataCheckController controller() { return DataCheckController(db(), dialogs); }
    RecordingDialogs dialogs;
};

TEST_P(DataCheckTest, CheckOneListsLinesOfGoodsThatAreGone) {
    addGoods("G1");
    // G9 is on the bill but was never added as goods, so it is the only line reported.
    addGoodsBill("LL2026031000010001", "01", "", {{"G1", 1}, {"G9", 2}});
    const CheckTable found = controller().checkBillLines();
    ASSERT_EQ(found.rows.size(), 1);
    // The column name differs in case by engine because PostgreSQL folds unquoted identifiers to
    // lower case.
    const int goods = found.columns.indexOf(isPostgres() ? "goods_no" : "Goods_no");
    ASSERT_GE(goods, 0) << found.columns.join(',').toStdString();
    EXPECT_EQ(found.rows[0][goods].toString(), "G9");
    EXPECT_EQ(dialogs.texts(), QStringList{"数据检验完毕"});
}

// Each case gives the value written and the value expected after the repair: magnitudes up to
// 95432112345678 are kept, one step beyond becomes 0 for either sign, and an ordinary value is
// untouched.
TEST_P(DataCheckTest, GarbageNumbersAboveTheLimitBecomeZero) {
    const struct {
        const char* goods;
        double value;
        double after;
    } cases[] = {
        {"G1", 95432112345678.0, 95432112345678.0},
        {"G2", 95432112345679.0, 0},
        {"G3", -95432112345678.0, -95432112345678.0},
        {"G4", -95432112345679.0, 0},
        {"G5", 12.5, 12.5},
    };
    for (const auto& c : cases) {
        // The third argument puts the value into goods, where it is read back below as AvgPrice.
        addGoods(c.goods, 0, c.value);
        runSql(db(),
               "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty)"
               " VALUES ('LL2026031000010001', :g, '01', :v1, :v2, :v3, :v4)",
               {{"g", c.goods}, {"v1", c.value}, {"v2", c.value}, {"v3", c.value}, {"v4", c.value}});
        runSql(db(), "INSERT INTO CRBillD (BillNo, Goods_no, AvgPrice) VALUES ('LL2026031000010001', :g, :v)",
               {{"g", c.goods}, {"v", c.value}});
    }
    // One repair call must cover goods, CRBillD and all four CKMXZ quantity columns.
    controller().repairGarbageNumbers();
    EXPECT_EQ(dialogs.texts(), QStringList{"数据修复完毕"});
    for (const auto& c : cases) {
        const SqlParams goods{{"g", c.goods}};
        EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT AvgPrice FROM goods WHERE Goods_no = :g", goods).toDouble(),
                         c.after)
            << c.goods;
        EXPECT_DOUBLE_EQ(
            sqlScalar(db(), "SELECT AvgPrice FROM CRBillD WHERE Goods_no = :g", goods).toDouble(), c.after)
            << c.goods;
        for (const char* column : {"QiChuQty", "QiMoQty", "RuKuQty", "ChuKuQty"})
            EXPECT_DOUBLE_EQ(
                sqlScalar(db(), QStringLiteral("SELECT %1 FROM CKMXZ WHERE Goods_no = :g").arg(column), goods)
                    .toDouble(),
                c.after)
                << c.goods << " " << column;
    }
}

TEST_P(DataCheckTest, TotalStockIsSetToTheSumOfItsBalances) {
    // G1's stock 5 differs from its balances 3 + 4 = 7, so it is reported and set to 7; G2 has no
    // balance rows and keeps 6; G3's 2 equals its single balance of 2.
    addGoods("G1", 5);
    addBalance("G1", "01", 3);
    addBalance("G1", "02", 4);
    addGoods("G2", 6); // no balance row: nothing to compare with
    addGoods("G3", 2);
    addBalance("G3", "01", 2);

    CheckTable found = controller().checkTotalStock();
    ASSERT_EQ(found.rows.size(), 1);
    EXPECT_EQ(found.rows[0][0].toString(), "G1");
    // The last column holds the sum of the balances, the value written back.
    EXPECT_DOUBLE_EQ(found.rows[0].last().toDouble(), 7);
    EXPECT_DOUBLE_EQ(goods("G1").stockSum, 7);
    EXPECT_DOUBLE_EQ(goods("G2").stockSum, 6);
    EXPECT_EQ(dialogs.texts(), QStringList{"数据检验完毕"});

    // A second check finds nothing, so the first one stored the corrected total.
    EXPECT_TRUE(controller().checkTotalStock().rows.isEmpty());
}

TEST_P(DataCheckTest, LedgerChecksFindAMovementRowDeletedByHand) {
    addStock("01");
    addGoods("G1");
    addGoods("G2");
    addSupplier("S1");
    addGoodsBill("CG2026031000010001", "01", "S1", {{"G1", 5, 2.0}, {"G2", 3, 1.0}});
    PostingService(db()).postGoodsBill("CG2026031000010001", "张三");
    addGoodsBill("LL2026031000010001", "01", "", {{"G1", 1}});
    PostingService(db()).postGoodsBill("LL2026031000010001", "张三");

    // The clean state must give no rows before the hand changes below each introduce one problem.
    EXPECT_TRUE(controller().checkLedgers().rows.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"数据检验完毕"});

    // Removing the posted issue bill's movement rows both leaves G1's balance unmatched and leaves
    // a posted bill with no movements.
    runSql(db(), "DELETE FROM CKMXZ WHERE BillNo = 'LL2026031000010001'");
    // Raising the supplier's balance row by 1 puts it out of step with the sum of its detail rows.
    runSql(db(), "UPDATE YingFuZKMXZ SET 期末余额 = 期末余额 + 1 WHERE BillNo = '当前余额'");
    // An unposted bill header plus one movement row for it gives the last kind of problem.
    runSql(db(), "INSERT INTO CRBillM (BillNo, PostFlag) VALUES ('RK2026031000010001', '未记帐')");
    runSql(db(), "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty) VALUES "
                 "('RK2026031000010001', 'G2', '01', 0, 0)");
    const QString before = sqlScalar(db(), "SELECT sum(QiMoQty) FROM CKMXZ").toString();
    const CheckTable found = controller().checkLedgers();
    QStringList problems;
    for (const QVariantList& row : found.rows)
        problems << row[0].toString() + "|" + row[1].toString() + "|" + row[2].toString();
    // Each row reads as problem, bill number and goods or partner key, in the order the check
    // returns them.
    EXPECT_EQ(problems, (QStringList{"库存结存数与明细帐合计不符||G1", "应付帐款余额与明细合计不符||S1",
                                     "已记帐单据没有库存明细帐|LL2026031000010001|",
                                     "未记帐单据已有库存明细帐|RK2026031000010001|"}));
    // The check only reads: the closing quantities of CKMXZ are unchanged.
    EXPECT_EQ(sqlScalar(db(), "SELECT sum(QiMoQty) FROM CKMXZ").toString(), before);
}

QV_INSTANTIATE_FOR_ENGINES(DataCheckTest);

} // namespace
} // namespace qv::test
