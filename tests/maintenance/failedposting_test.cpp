/*
 * Tests FailedPostingTool::removeLedgerEntries, which asks for confirmation, takes one bill's
 * entries out of the ledgers, marks it unposted and stores the operator name. SetUp posts an
 * unrelated purchase that stays in every ledger comparison, so any change to it shows up as a
 * difference. ledgers() renders the stock movements, goods figures and both partner ledgers as one
 * ordered text, which each test compares with a reference taken after a normal unposting. run()
 * queues the answer to the confirmation and calls the tool with a fixed operator name.
 */
#include "core/sql.h"
#include "maintenance/failedposting.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "support/recording_dialogs.h"

#include <optional>

namespace qv::test {
namespace {

class FailedPostingTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        // When the fixture skips the test, nothing is set up.
        if (IsSkipped())
            return;
        addStock("01");
        addStock("02");
        addSupplier("S1");
        addCustomer("C1");
        for (const char* g : {"G1", "G2", "G3", "G4", "G5", "G9"})
            addGoods(g);
        // Another bill that the tool must leave alone.
        addGoodsBill("CG2026030100010001", "01", "S1", {{"G1", 10, 1.0}, {"G9", 4, 2.5}});
        PostingService(db()).postGoodsBill("CG2026030100010001", "张三");
    }
    bool run(const QString& billNo, std::optional<bool> answer = true) {
        // With no answer nothing is queued, for inputs that must be refused before any question is
        // asked.
        if (answer)
            dialogs.answer(*answer);
        return FailedPostingTool(db(), dialogs, "李四").removeLedgerEntries(billNo);
    }
    // Every figure the ledgers hold, as one text to compare.
    QString ledgers() {
        QStringList rows;
        QSqlQuery stock =
            runSql(db(), "SELECT BillNo, Goods_no, Stock_no, QiMoQty, RuKuQty, ChuKuQty FROM CKMXZ"
                         " ORDER BY BillNo, Goods_no, Stock_no");
        while (stock.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(stock.value(0).toString(), stock.value(1).toString(), stock.value(2).toString())
                        .arg(stock.value(3).toDouble())
                        .arg(stock.value(4).toDouble())
                        .arg(stock.value(5).toDouble());
        QSqlQuery goods = runSql(db(), "SELECT Goods_no, StockSum, AvgPrice FROM goods ORDER BY Goods_no");
        while (goods.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(goods.value(0).toString())
                        .arg(goods.value(1).toDouble())
                        .arg(goods.value(2).toDouble(), 0, 'f', 6);
        for (const char* table : {"YingFuZKMXZ", "YingShouZKMXZ"}) {
            QSqlQuery partner = runSql(
                db(), QStringLiteral("SELECT BillNo, Cust_No, 期末余额 FROM %1 ORDER BY BillNo").arg(table));
            while (partner.next())
                rows << QStringLiteral("%1 %2 %3 %4")
                            .arg(table, partner.value(0).toString(), partner.value(1).toString())
                            .arg(partner.value(2).toDouble(), 0, 'f', 2);
        }
        return rows.join('\n');
    }
    RecordingDialogs dialogs;
};

// The state a posting cut off after its third line leaves: those three lines
// in the ledger, the other two and the supplier's amount not.
TEST_P(FailedPostingTest, ReversesOnlyWhatABrokenOffPostingWrote) {
    const QString bill = "CG2026031000010001";
    // The three lines total 2*3 + 1*4 + 5*1.5 = 17.5, the supplier amount asserted below.
    addGoodsBill(bill, "01", "S1", {{"G1", 2, 3.0}, {"G2", 1, 4.0}, {"G3", 5, 1.5}});
    // What unposting the three lines in the bill window leaves is the reference.
    PostingService(db()).postGoodsBill(bill, "张三");
    PostingService(db()).unpostGoodsBill(bill, "张三");
    // The reference is the state that a normal unposting leaves.
    const QString before = ledgers();
    PostingService(db()).postGoodsBill(bill, "张三");
    const double amount =
        sqlScalar(db(), "SELECT 借方发生 FROM YingFuZKMXZ WHERE BillNo = :b", {{"b", bill}}).toDouble();
    EXPECT_DOUBLE_EQ(amount, 17.5);
    // Next the supplier's entry is removed and its amount taken back off the balance row, the bill
    // is marked unposted, and two never-posted lines are added, giving the state described above
    // the test.
    runSql(db(), "DELETE FROM YingFuZKMXZ WHERE BillNo = :b", {{"b", bill}});
    runSql(db(),
           "UPDATE YingFuZKMXZ SET 期末余额 = 期末余额 - :a, 期初余额 = 期初余额 - :a2"
           " WHERE BillNo = '当前余额' AND Cust_No = 'S1'",
           {{"a", amount}, {"a2", amount}});
    runSql(db(), "UPDATE CRBillM SET PostFlag = '未记帐' WHERE BillNo = :b", {{"b", bill}});
    runSql(db(),
           "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price) VALUES (:b, 'G4', 7, 1), (:b2, 'G5', 9, 1)",
           {{"b", bill}, {"b2", bill}});
    // The simulated state must differ from the reference, or the test would prove nothing.
    ASSERT_NE(ledgers(), before);

    EXPECT_TRUE(run(bill));
    // The tool asks first, then reports completion; the question uses the bill number.
    EXPECT_EQ(dialogs.texts(), (QStringList{"现在把此CG2026031000010001单据的明细帐删除吗？",
                                            "此采购货单的有关帐目删除完毕"}));
    EXPECT_EQ(ledgers(), before);
    EXPECT_EQ(postFlag(bill), "未记帐");
    // The tool records its own operator in PostMan, not the one who posted.
    EXPECT_EQ(sqlScalar(db(), "SELECT PostMan FROM CRBillM WHERE BillNo = :b", {{"b", bill}}).toString(),
              "李四");

    // The bill can be posted again as a whole.
    PostingService(db()).postGoodsBill(bill, "张三");
    EXPECT_EQ(postFlag(bill), "已记帐");
}

TEST_P(FailedPostingTest, OnAFullyPostedBillItEqualsUnposting) {
    // G1 appears on two lines of the sale, so the reversal must handle repeated goods.
    addGoodsBill("FH2026031000010001", "01", "C1", {{"G1", 2, 3.0}, {"G9", 1, 10.0}, {"G1", 1, 3.0}});
    PostingService(db()).postGoodsBill("FH2026031000010001", "张三");
    // A transfer from stock 01 to 02, reversed before the sale it depends on.
    addGoodsBill("DB2026031000010001", "01", "02", {{"G9", 3}});
    PostingService(db()).postGoodsBill("DB2026031000010001", "张三");
    for (const QString bill : {"DB2026031000010001", "FH2026031000010001"}) {
        // What unposting in the bill window leaves is the reference.
        PostingService(db()).unpostGoodsBill(bill, "张三");
        const QString unposted = ledgers();
        PostingService(db()).postGoodsBill(bill, "张三");
        // Reposting must change the ledgers, or comparing against the unposted state would not
        // test the tool.
        ASSERT_NE(ledgers(), unposted);

        EXPECT_TRUE(run(bill)) << bill.toStdString();
        EXPECT_EQ(ledgers(), unposted) << bill.toStdString();
        EXPECT_EQ(postFlag(bill), "未记帐");
    }
    // The transfer and the sale each end with their own completion message; the sale ran last.
    EXPECT_EQ(dialogs.texts().last(), "此销售发货单的有关帐目删除完毕");
}

TEST_P(FailedPostingTest, CashSaleReversesOnlyTheStockSide) {
    // The last argument makes this a cash sale; the hand-written receivable row must survive the
    // tool.
    addGoodsBill("FH2026031000010002", "01", "C1", {{"G1", 2, 3.0}}, true);
    PostingService(db()).postGoodsBill("FH2026031000010002", "张三");
    runSql(db(), "INSERT INTO YingShouZKMXZ (BillNo, Cust_No, 借方发生, 贷方发生, 期末余额) VALUES "
                 "('FH2026031000010002', 'C1', 6, 0, 6)");
    EXPECT_TRUE(run("FH2026031000010002"));
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CKMXZ WHERE BillNo = 'FH2026031000010002'").toInt(), 0);
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM YingShouZKMXZ").toInt(), 1);
}

TEST_P(FailedPostingTest, UnknownNumbersOtherTypesAndNoChangeNothing) {
    addGoodsBill("CT2026031000010001", "01", "S1", {{"G1", 1, 1.0}});
    addGoodsBill("LL2026031000010001", "01", "", {{"G1", 1}});
    PostingService(db()).postGoodsBill("LL2026031000010001", "张三");
    const QString before = ledgers();
    // Unknown number, a bill type the tool refuses, an empty number, an unposted bill (refused
    // silently) and a space-padded number that is trimmed in the question and then declined.
    const struct {
        const char* billNo;
        std::optional<bool> answer;
        QStringList shown;
    } cases[] = {
        {"LL2026031099990001", std::nullopt, {"该LL2026031099990001单据不存在，请重新输入单据号！"}},
        {"SK2026031000010001", std::nullopt, {"该SK2026031000010001单据不存在，请重新输入单据号！"}},
        {"", std::nullopt, {"该单据不存在，请重新输入单据号！"}},
        {"CT2026031000010001", std::nullopt, {}},
        {"  LL2026031000010001 ", false, {"现在把此LL2026031000010001单据的明细帐删除吗？"}},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        // Every case returns false and leaves the ledgers as they were.
        EXPECT_FALSE(run(c.billNo, c.answer)) << c.billNo;
        EXPECT_EQ(dialogs.texts(), c.shown) << c.billNo;
        EXPECT_EQ(ledgers(), before) << c.billNo;
    }
    // The declined bill is still posted.
    EXPECT_EQ(postFlag("LL2026031000010001"), "已记帐");
}

QV_INSTANTIATE_FOR_ENGINES(FailedPostingTest);

} // namespace
} // namespace qv::test
