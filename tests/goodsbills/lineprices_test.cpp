// A line's starting price from the customer's own price, level and the
// goods' sale price, and the partner's last prices on posted bills.

#include "goodsbill_fixture.h"
#include "goodsbills/lineprices.h"
#include "support/seeding.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class LinePricesTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        if (IsSkipped())
            return;
        const QSqlDatabase d = db();
        runSql(d, "INSERT INTO Cust (Cust_No, Cust_Name, PriceLevel) VALUES ('K02', '百货公司', '批发价'), "
                  "('K03', '会员店', '会员价'), ('K04', '老客户', '批发价'), ('K05', '旧资料', '出厂价')");
        runSql(
            d,
            "UPDATE goods SET WholesalePrice = 8, MemberPrice = 0, RetailPrice = 11 WHERE Goods_no = 'G01'");
        runSql(d, "UPDATE goods SET MemberPrice = 0.1 WHERE Goods_no = 'G02'");
        runSql(d, "INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES ('K04', 'G01', 7.5)");
    }

    // Stock for the deliveries, bought from S01; then deliveries to K02 and
    // others, posted or not, on several days.
    void seedHistory() {
        const QSqlDatabase d = db();
        seedGoodsBill(d, {"CG2026020100010001", "01", "S01", {}, false, {}, {{"G01", 100, 6.2, 0}}});
        seedGoodsBill(d, {"CG2026020500010001", "01", "S01", {}, false, {}, {{"G01", 10, 6.4, 0}}});
        seedGoodsBill(d, {"FH2026030100010001", "01", "K02", {}, false, {}, {{"G01", 1, 9, 0, 0.9}}});
        // Two lines of the goods on one bill: the later line is the last price.
        seedGoodsBill(d, {"FH2026031000010001",
                          "01",
                          "K02",
                          {},
                          false,
                          {},
                          {{"G02", 5, 0.2, 0}, {"G01", 1, 9.4, 0}, {"G01", 2, 9.5, 0}}});
        seedGoodsBill(d, {"FH2026031200010001", "01", "K01", {}, false, {}, {{"G01", 1, 12, 0}}});
        postSeededBills(d,
                        {"CG2026020100010001", "CG2026020500010001", "FH2026030100010001",
                         "FH2026031000010001", "FH2026031200010001"},
                        kToday);
        // Not posted: never a price charged.
        seedGoodsBill(d, {"FH2026031400010001", "01", "K02", {}, false, {}, {{"G01", 1, 99, 0}}});
        // Older than the others though entered later.
        seedGoodsBill(d, {"FH2026020200020001", "01", "K02", {}, false, {}, {{"G01", 1, 8.8, 0}}});
        postSeededBills(d, {"FH2026020200020001"}, kToday);
    }
};

TEST_P(LinePricesTest, StartingPriceIsOwnElseLevelElseSalePrice) {
    struct Case {
        const char* cust;
        const char* goods;
        double price;
        PriceSource source;
    };
    const Case cases[] = {
        {"K01", "G01", 10, PriceSource::SalePrice},    // no level
        {"K02", "G01", 8, PriceSource::LevelPrice},    // 批发价
        {"K02", "G02", 0.125, PriceSource::SalePrice}, // no 批发价 for G02
        {"K03", "G01", 10, PriceSource::SalePrice},    // 会员价 0: none
        {"K03", "G02", 0.1, PriceSource::LevelPrice},
        {"K04", "G01", 7.5, PriceSource::OwnPrice}, // before its level
        {"K04", "G03", 2.5, PriceSource::SalePrice},
        {"K05", "G01", 10, PriceSource::SalePrice}, // a level no longer known
        {"K99", "G01", 10, PriceSource::SalePrice}, // no such customer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cust) + " " + c.goods);
        const std::optional<StartingPrice> start = startingSalePrice(db(), c.cust, c.goods);
        ASSERT_TRUE(start.has_value());
        EXPECT_DOUBLE_EQ(start->price, c.price);
        EXPECT_EQ(start->source, c.source);
    }
    EXPECT_FALSE(startingSalePrice(db(), "K02", "G99").has_value());
}

TEST_P(LinePricesTest, PastPricesArePostedBillsOfThePartnerNewestFirst) {
    seedHistory();
    const QList<PastPrice> sales = pastPrices(db(), "FH", "K02", "G01", 5);
    QStringList seen;
    for (const PastPrice& p : sales)
        seen << QStringLiteral("%1 %2 %3").arg(p.billNo).arg(p.price).arg(p.discount);
    EXPECT_EQ(seen, (QStringList{"FH2026031000010001 9.5 1", "FH2026031000010001 9.4 1",
                                 "FH2026030100010001 9 0.9", "FH2026020200020001 8.8 1"}));
    EXPECT_EQ(sales.first().date, QDate(2026, 3, 10));
    EXPECT_EQ(pastPrices(db(), "FH", "K02", "G01", 1).size(), 1);
    // A sales return recalls the deliveries; a purchase return the receipts.
    EXPECT_EQ(pastPrices(db(), "XT", "K02", "G01", 1).value(0).price, 9.5);
    EXPECT_EQ(pastPrices(db(), "CT", "S01", "G01", 5).size(), 2);
    EXPECT_EQ(pastPrices(db(), "CT", "S01", "G01", 5).value(0).price, 6.4);
    // A customer code is not a supplier's, nor a receipt a delivery.
    EXPECT_TRUE(pastPrices(db(), "CG", "K02", "G01", 5).isEmpty());
    EXPECT_TRUE(pastPrices(db(), "LL", "E01", "G01", 5).isEmpty());
    EXPECT_TRUE(pastPrices(db(), "FH", "K03", "G01", 5).isEmpty());

    EXPECT_EQ(pastPriceText(sales.at(2)), "上次价格：9.00 折扣 0.9（2026-03-01，FH2026030100010001）");
}

// The delivery window: the level gives the line's price, the last price is
// shown beside it and taken on request.
TEST_P(LinePricesTest, DeliveryLineStartsAtTheLevelAndOffersTheLastPrice) {
    seedHistory();
    Window bill = open("FH");
    bill->addBill();
    choose("Stock_no", "01");
    bill->pickWarehouse();
    choose("Cust_No", "K02");
    bill->pickPartner();
    ASSERT_TRUE(bill->scanBarcode("G01"));
    const int row = bill->currentLine();
    EXPECT_DOUBLE_EQ(bill->line(row).value("Price").toDouble(), 8);
    EXPECT_EQ(bill->pastPriceNote(), "上次价格：9.50（2026-03-10，FH2026031000010001）");

    const QList<PastPrice> history = bill->priceHistory();
    ASSERT_EQ(history.size(), 4);
    ASSERT_TRUE(bill->takePastPrice(history.at(2)));
    EXPECT_DOUBLE_EQ(bill->line(row).value("Price").toDouble(), 9);
    EXPECT_DOUBLE_EQ(bill->line(row).value("ZheKou").toDouble(), 0.9);
    const QString number = bill->billNo();
    bill->saveBill();
    ASSERT_FALSE(bill->isEditing()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(storedLines(number).value(0).price, 9);

    // A customer with no posted delivery of the goods: said so, nothing offered.
    Window other = open("FH");
    other->addBill();
    choose("Stock_no", "01");
    other->pickWarehouse();
    choose("Cust_No", "K04");
    other->pickPartner();
    ASSERT_TRUE(other->scanBarcode("G01"));
    EXPECT_DOUBLE_EQ(other->line(other->currentLine()).value("Price").toDouble(), 7.5);
    EXPECT_EQ(other->pastPriceNote(), "上次价格：该客户没有此货品的已记帐单据");
    EXPECT_TRUE(other->priceHistory().isEmpty());
}

TEST_P(LinePricesTest, PurchaseReturnShowsThePriceLastPaid) {
    seedHistory();
    Window bill = open("CT");
    bill->addBill();
    choose("Stock_no", "01");
    bill->pickWarehouse();
    choose("Cust_No", "S01");
    bill->pickPartner();
    ASSERT_TRUE(bill->scanBarcode("G01"));
    EXPECT_EQ(bill->pastPriceNote(), "上次价格：6.40（2026-02-05，CG2026020500010001）");
    // A purchase line keeps its price from the goods item: levels are the customers'.
    EXPECT_DOUBLE_EQ(bill->line(bill->currentLine()).value("Price").toDouble(), 10);
}

QV_INSTANTIATE_FOR_ENGINES(LinePricesTest);

} // namespace
} // namespace qv::test
