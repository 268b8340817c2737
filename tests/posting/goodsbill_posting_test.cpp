#include "core/sql.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"

#include <map>

namespace qv::test {
namespace {

using Pair = std::pair<QString, QString>;

struct GoodsBillCase {
    const char* name;
    QString billNo;
    QString stockNo, custNo;
    QList<TestLine> lines;
    bool cashSale;
    // After posting.
    std::map<QString, GoodsState> goods;
    std::map<Pair, double> balances;
    int movementRows;
    std::optional<double> receivable, payable; // partner closing balance; none: no row
    // After unposting (types that can be unposted).
    bool unpost;
    std::map<QString, GoodsState> goodsAfterUnpost;
    std::map<Pair, double> balancesAfterUnpost;
};

// Start: G1 10 at 3.00, all in W1; G2 never posted.
QList<GoodsBillCase> cases() {
    return {
        {"PurchaseReceipt",
         "CG2026030200010001",
         "W1",
         "S1",
         {{"G1", 10, 5}, {"G2", 4, 2.5}},
         false,
         {{"G1", {20, 4}}, {"G2", {4, 2.5}}},
         {{{"G1", "W1"}, 20}, {{"G2", "W1"}, 4}},
         2,
         std::nullopt,
         60.0,
         true,
         {{"G1", {10, 3}}, {"G2", {0, 2.5}}},
         {{{"G1", "W1"}, 10}, {{"G2", "W1"}, 0}}},
        {"PurchaseReturn",
         "CT2026030200010001",
         "W1",
         "S1",
         {{"G1", 4, 5}},
         false,
         {{"G1", {6, 3}}},
         {{{"G1", "W1"}, 6}},
         1,
         std::nullopt,
         -20.0,
         false,
         {},
         {}},
        {"SalesDelivery",
         "FH2026030200010001",
         "W1",
         "K1",
         {{"G1", 3, 10, 3, 0.85}, {"G2", 1, 0.125}},
         false,
         {{"G1", {7, 3}}, {"G2", {-1, 0}}},
         {{{"G1", "W1"}, 7}, {{"G2", "W1"}, -1}},
         2,
         25.62,
         std::nullopt,
         true,
         {{"G1", {10, 3}}, {"G2", {0, 0}}},
         {{{"G1", "W1"}, 10}, {{"G2", "W1"}, 0}}},
        {"CashSale",
         "FH2026030200010002",
         "W1",
         "K1",
         {{"G1", 3, 10, 3, 0.85}},
         true,
         {{"G1", {7, 3}}},
         {{{"G1", "W1"}, 7}},
         1,
         std::nullopt,
         std::nullopt,
         true,
         {{"G1", {10, 3}}},
         {{{"G1", "W1"}, 10}}},
        {"SalesReturn",
         "XT2026030200010001",
         "W1",
         "K1",
         {{"G1", 2, 6}, {"G2", 1, 8}},
         false,
         {{"G1", {12, 3}}, {"G2", {1, 8}}},
         {{{"G1", "W1"}, 12}, {{"G2", "W1"}, 1}},
         2,
         -20.0,
         std::nullopt,
         false,
         {},
         {}},
        {"Requisition",
         "LL2026030200010001",
         "W1",
         "E1",
         {{"G1", 4, 99, 3}},
         false,
         {{"G1", {6, 3}}},
         {{{"G1", "W1"}, 6}},
         1,
         std::nullopt,
         std::nullopt,
         true,
         {{"G1", {10, 3}}},
         {{{"G1", "W1"}, 10}}},
        {"MaterialReturn",
         "TL2026030200010001",
         "W1",
         "E1",
         {{"G2", 2, 99, 1.5}},
         false,
         {{"G2", {2, 1.5}}},
         {{{"G2", "W1"}, 2}},
         1,
         std::nullopt,
         std::nullopt,
         true,
         {{"G2", {0, 1.5}}},
         {{{"G2", "W1"}, 0}}},
        {"ProductStockIn",
         "RK2026030200010001",
         "W1",
         "",
         {{"G1", 10, 99, 5}},
         false,
         {{"G1", {20, 4}}},
         {{{"G1", "W1"}, 20}},
         1,
         std::nullopt,
         std::nullopt,
         true,
         {{"G1", {10, 3}}},
         {{{"G1", "W1"}, 10}}},
        // Through 0 on the way: the receipt into W2 sets the line's cost.
        {"TransferThroughZero",
         "DB2026030200010001",
         "W1",
         "W2",
         {{"G1", 10, 99, 4}},
         false,
         {{"G1", {10, 4}}},
         {{{"G1", "W1"}, 0}, {{"G1", "W2"}, 10}},
         2,
         std::nullopt,
         std::nullopt,
         true,
         {{"G1", {10, 4}}},
         {{{"G1", "W1"}, 10}, {{"G1", "W2"}, 0}}},
        {"Transfer",
         "DB2026030200010002",
         "W1",
         "W2",
         {{"G1", 5, 99, 4}},
         false,
         {{"G1", {10, 3}}},
         {{{"G1", "W1"}, 5}, {{"G1", "W2"}, 5}},
         2,
         std::nullopt,
         std::nullopt,
         true,
         {{"G1", {10, 3}}},
         {{{"G1", "W1"}, 10}, {{"G1", "W2"}, 0}}},
        // Counted 7 against 10: a loss of 3; counted equal to book: a zero line.
        {"StockTaking",
         "PD2026030200010001",
         "W1",
         "",
         {{"G1", 0, 0, 3, 1, 7, 10}, {"G2", 0, 0, 2, 1, 5, 5}},
         false,
         {{"G1", {7, 3}}, {"G2", {0, 2}}},
         {{{"G1", "W1"}, 7}, {{"G2", "W1"}, 0}},
         2,
         std::nullopt,
         std::nullopt,
         false,
         {},
         {}},
        {"PriceAdjustment",
         "TJ2026030200010001",
         "",
         "",
         {{"G1", 8.5, 0, 3}},
         false,
         {{"G1", {10, 8.5}}},
         {{{"G1", "W1"}, 10}},
         0,
         std::nullopt,
         std::nullopt,
         false,
         {},
         {}},
    };
}

class GoodsBillPostingTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* w : {"W1", "W2"})
            addStock(w);
        addCustomer("K1");
        addSupplier("S1");
    }

    void reset() {
        for (const char* t : {"CKMXZ", "YingShouZKMXZ", "YingFuZKMXZ", "CRBillD", "CRBillM", "goods"})
            runSql(db(), QStringLiteral("DELETE FROM ") + t);
        addGoods("G1", 10, 3);
        addGoods("G2", 0, 0);
        addBalance("G1", "W1", 10);
    }

    void expectGoods(const std::map<QString, GoodsState>& expected) {
        for (const auto& [code, state] : expected) {
            SCOPED_TRACE(code.toStdString());
            EXPECT_EQ(goods(code).stockSum, state.stockSum);
            EXPECT_EQ(goods(code).avgPrice, state.avgPrice);
        }
    }

    void expectBalances(const std::map<Pair, double>& expected) {
        for (const auto& [pair, qty] : expected) {
            SCOPED_TRACE(pair.first.toStdString() + "/" + pair.second.toStdString());
            const auto row = balance(pair.first, pair.second);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->closing, qty);
            EXPECT_EQ(row->opening, qty);
        }
        // The invariant: StockSum equals the sum of the balance rows.
        EXPECT_EQ(sqlScalar(db(),
                            "SELECT count(*) FROM 库存报警 WHERE StockSum <> QiMoQty之sum AND Goods_no IN "
                            "(SELECT Goods_no FROM CKMXZ)")
                      .toInt(),
                  0);
    }

    void expectPartner(bool receivable, std::optional<double> closing) {
        const auto row = partnerBalance(receivable, receivable ? "K1" : "S1");
        ASSERT_EQ(row.has_value(), closing.has_value());
        if (row) {
            EXPECT_EQ(row->closing, *closing);
        }
    }

    void expectHeader(const QString& billNo, const QString& flag) {
        QSqlQuery q = runSql(db(), "SELECT PostFlag, PostDate, PostMan FROM CRBillM WHERE BillNo = :b",
                             {{"b", billNo}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), flag);
        EXPECT_EQ(q.value(1).toDate(), kToday);
        EXPECT_EQ(q.value(2).toString(), flag == "已记帐" ? "王五" : "赵六");
    }
};

TEST_P(GoodsBillPostingTest, EveryBillTypePostsAndUnpostsAsItsTypeSays) {
    PostingService service(db());
    for (const GoodsBillCase& c : cases()) {
        SCOPED_TRACE(c.name);
        reset();
        addGoodsBill(c.billNo, c.stockNo, c.custNo, c.lines, c.cashSale);

        service.postGoodsBill(c.billNo, "王五");
        expectHeader(c.billNo, "已记帐");
        expectGoods(c.goods);
        expectBalances(c.balances);
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CKMXZ WHERE BillNo = :b", {{"b", c.billNo}}).toInt(),
                  c.movementRows);
        expectPartner(true, c.receivable);
        expectPartner(false, c.payable);
        for (const auto& [pair, qty] : c.balances) {
            for (const StockMovement& m : movements(pair.first, pair.second)) {
                EXPECT_EQ(m.postDate, kToday);
            }
        }

        if (!c.unpost)
            continue;
        service.unpostGoodsBill(c.billNo, "赵六");
        expectHeader(c.billNo, "未记帐");
        expectGoods(c.goodsAfterUnpost);
        expectBalances(c.balancesAfterUnpost);
        EXPECT_EQ(ledgerRowsOfBill(c.billNo), 0);
        // The partner keeps its balance row, back at zero.
        expectPartner(true, c.receivable ? std::optional<double>(0.0) : std::nullopt);
        expectPartner(false, c.payable ? std::optional<double>(0.0) : std::nullopt);

        // An unposted bill can be posted again.
        service.postGoodsBill(c.billNo, "王五");
        expectGoods(c.goods);
    }
}

TEST_P(GoodsBillPostingTest, LinesOfTheSameGoodsArePostedAndUnpostedEachByItsQuantity) {
    reset();
    addGoodsBill("RK2026030200010001", "W1", "", {{"G1", 10, 0, 5}, {"G1", 10, 0, 1}, {"G2", 1, 0, 1}});
    PostingService service(db());
    service.postGoodsBill("RK2026030200010001", "王五");
    // 10 at 3 + 10 at 5 -> 20 at 4; + 10 at 1 -> 30 at 3.
    EXPECT_EQ(goods("G1").stockSum, 30);
    EXPECT_EQ(goods("G1").avgPrice, 3);
    EXPECT_EQ(balance("G1", "W1")->closing, 30);
    EXPECT_EQ(movements("G1", "W1").size(), 2);

    service.unpostGoodsBill("RK2026030200010001", "赵六");
    EXPECT_EQ(goods("G1").stockSum, 10);
    EXPECT_EQ(balance("G1", "W1")->closing, 10);
    EXPECT_TRUE(movements("G1", "W1").isEmpty());
}

// Tenths that binary floating point cannot hold exactly: receipts of 0.1 at
// 4.00 and 0.2 at 7.00 and a delivery of 0.1 leave 0.2; unposting the second
// receipt leaves no stock at all and keeps the average the movements made,
// and the next receipt, onto no stock, costs what it was bought at.
TEST_P(GoodsBillPostingTest, FractionalQuantitiesEndAtZeroWithASensibleAverage) {
    reset();
    addGoods("G9");
    addGoodsBill("CG2026030200010001", "W1", "S1", {{"G9", 0.1, 4}});
    addGoodsBill("CG2026030200010002", "W1", "S1", {{"G9", 0.2, 7}});
    addGoodsBill("FH2026030200010003", "W1", "K1", {{"G9", 0.1, 9}});
    addGoodsBill("CG2026030300010004", "W1", "S1", {{"G9", 10, 5}});
    PostingService service(db());
    for (const char* billNo : {"CG2026030200010001", "CG2026030200010002", "FH2026030200010003"})
        service.postGoodsBill(billNo, "王五");
    EXPECT_EQ(goods("G9").stockSum, 0.2);
    EXPECT_EQ(goods("G9").avgPrice, 6);
    EXPECT_EQ(balance("G9", "W1")->closing, 0.2);

    service.unpostGoodsBill("CG2026030200010002", "赵六");
    EXPECT_EQ(goods("G9").stockSum, 0);
    EXPECT_EQ(goods("G9").avgPrice, 6);
    EXPECT_EQ(balance("G9", "W1")->closing, 0);
    EXPECT_EQ(balance("G9", "W1")->opening, 0);

    service.postGoodsBill("CG2026030300010004", "王五");
    EXPECT_EQ(goods("G9").stockSum, 10);
    EXPECT_EQ(goods("G9").avgPrice, 5);
    expectBalances({{{"G9", "W1"}, 10}});
}

TEST_P(GoodsBillPostingTest, PartnerLedgerOfDeliveriesFollowsItsDateRules) {
    reset();
    addGoodsBill("FH2026030200010001", "W1", "K1", {{"G1", 1, 100}});
    addGoodsBill("FH2026030500010001", "W1", "K1", {{"G1", 1, 50}});
    PostingService service(db());
    service.postGoodsBill("FH2026030200010001", "王五");
    service.postGoodsBill("FH2026030500010001", "王五");
    const QList<PartnerRow> rows = partnerMovements(true, "K1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].postDate, "20260315");
    EXPECT_EQ(rows[1].postDate, "20260305");
    EXPECT_EQ(rows[1].opening, 100);
    EXPECT_EQ(rows[1].closing, 150);
    EXPECT_EQ(partnerBalance(true, "K1")->postDate, "20260305");
}

TEST_P(GoodsBillPostingTest, MoneyBillsCreditTheirPartnerOnce) {
    addMoneyBill("SK2026030200010001", "K1", 30);
    addMoneyBill("FK2026030200010001", "S1", 12.5);
    PostingService service(db());
    service.postMoneyBill("SK2026030200010001", "王五");
    service.postMoneyBill("FK2026030200010001", "王五");
    EXPECT_EQ(partnerBalance(true, "K1")->closing, -30);
    EXPECT_EQ(partnerMovements(true, "K1").first().credit, 30);
    EXPECT_EQ(partnerBalance(false, "S1")->closing, -12.5);
    EXPECT_EQ(postFlag("SK2026030200010001", "ShouFuKBill"), "已记帐");
    EXPECT_EQ(
        sqlScalar(db(), "SELECT PostMan FROM ShouFuKBill WHERE BillNo = 'FK2026030200010001'").toString(),
        "王五");
    EXPECT_EQ(
        sqlScalar(db(), "SELECT PostDate FROM ShouFuKBill WHERE BillNo = 'FK2026030200010001'").toDate(),
        kToday);
    EXPECT_EQ(service.lastAttempts(), 1);

    try {
        service.postMoneyBill("SK2026030200010001", "王五");
        FAIL() << "posted twice";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.message(), "此单据已经记帐!");
    }
    EXPECT_EQ(partnerMovements(true, "K1").size(), 1);
}

TEST_P(GoodsBillPostingTest, OpeningBalancesAreBookedOncePerPartner) {
    addCustomer("K2", 100);
    addCustomer("K3", 0);
    addCustomer("K4", -5);
    addCustomer("K5", 70);
    addSupplier("S2", 40);
    PostReceivableDebit(db(), "K5", "FH2026030200010001", 1); // posted before the opening balances
    PostingService service(db());

    EXPECT_EQ(service.bookOpeningBalances(PartnerLedger::Receivable), 2);
    EXPECT_EQ(service.bookOpeningBalances(PartnerLedger::Receivable), 0) << "pressed twice";
    EXPECT_EQ(partnerBalance(true, "K2")->closing, 100);
    EXPECT_EQ(partnerMovements(true, "K2").first().billNo, "CS202603150001");
    EXPECT_EQ(partnerBalance(true, "K4")->closing, -5);
    EXPECT_FALSE(partnerBalance(true, "K3")) << "a zero amount books nothing";
    EXPECT_EQ(partnerBalance(true, "K5")->closing, 1) << "a partner with a balance row keeps it";
    EXPECT_FALSE(partnerBalance(false, "S2")) << "the payables are a ledger of their own";

    EXPECT_EQ(service.bookOpeningBalances(PartnerLedger::Payable), 1);
    EXPECT_EQ(partnerBalance(false, "S2")->closing, 40);
    EXPECT_TRUE(service.bookOpeningBalance(PartnerLedger::Payable, "S9", 3));
    EXPECT_FALSE(service.bookOpeningBalance(PartnerLedger::Payable, "S9", 3));
}

QV_INSTANTIATE_FOR_ENGINES(GoodsBillPostingTest);

} // namespace
} // namespace qv::test
