// A customer's own price list as the "客户价格" window edits it, and the
// delivery lines that start from it.

#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "masterdata/custprices.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class CustPricesTest : public GoodsBillTest {
protected:
    QMap<QString, double> stored(const QString& custNo) {
        QSqlQuery q =
            runSql(db(), "SELECT Goods_no, Price FROM CustPrice WHERE Cust_No = :c", {{"c", custNo}});
        QMap<QString, double> prices;
        while (q.next())
            prices.insert(q.value(0).toString(), q.value(1).toDouble());
        return prices;
    }
    // The price a new delivery line to K01 starts from.
    double deliveryPrice(const QString& goodsNo) {
        Window delivery = open("FH");
        delivery->addBill();
        choose("Stock_no", "01");
        delivery->pickWarehouse();
        choose("Cust_No", "K01");
        delivery->pickPartner();
        EXPECT_TRUE(delivery->scanBarcode(goodsNo));
        return delivery->line(0).value("Price").toDouble();
    }
};

TEST_P(CustPricesTest, SavedPricesAreWhereDeliveriesStartAndDeletedOnesAreNot) {
    EXPECT_DOUBLE_EQ(deliveryPrice("G01"), 10); // the sale price, before any own price
    CustPriceController prices(data(), dialogs, picks.get());
    ASSERT_TRUE(prices.setCustomer("K01"));
    EXPECT_EQ(prices.custName(), "华联商场");
    EXPECT_EQ(prices.addGoods("G01"), 0);
    choose("Goods_no", "G04");
    prices.pickGoods();
    ASSERT_EQ(prices.lineCount(), 2);
    EXPECT_EQ(prices.lines()[1].goodsName, "灯泡");
    EXPECT_DOUBLE_EQ(prices.lines()[1].salePrice, 5);

    // A line still without its price stops 保存, and nothing is written.
    EXPECT_FALSE(prices.save());
    EXPECT_EQ(dialogs.texts().last(), "货品“G01 锤子”还没有填写专用价格！");
    EXPECT_TRUE(stored("K01").isEmpty());

    EXPECT_TRUE(prices.setPrice(0, "7.5"));
    EXPECT_TRUE(prices.setPrice(1, "４.２")); // full-width, as an input method types it
    EXPECT_TRUE(prices.save());
    EXPECT_EQ(dialogs.texts().last(), "已保存客户“华联商场”的专用价格，共2种货品。");
    EXPECT_EQ(stored("K01"), (QMap<QString, double>{{"G01", 7.5}, {"G04", 4.2}}));
    EXPECT_FALSE(prices.isDirty());
    EXPECT_DOUBLE_EQ(deliveryPrice("G01"), 7.5);
    EXPECT_DOUBLE_EQ(deliveryPrice("G05"), 8); // not on the list

    // Deleted from the list, the goods start from the sale price again.
    prices.removeLine(0);
    EXPECT_TRUE(prices.isDirty());
    EXPECT_TRUE(prices.save());
    EXPECT_EQ(stored("K01"), (QMap<QString, double>{{"G04", 4.2}}));
    EXPECT_DOUBLE_EQ(deliveryPrice("G01"), 10);

    // Saving again without a change says so, and writes nothing.
    dialogs.clear();
    EXPECT_TRUE(prices.save());
    EXPECT_EQ(dialogs.texts(), QStringList{"价格表没有改变。"});
}

TEST_P(CustPricesTest, BadInputIsRefusedWithItsReason) {
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K02', '百货公司')");
    CustPriceController prices(data(), dialogs, picks.get());
    EXPECT_EQ(prices.addGoods("G01"), -1);
    EXPECT_EQ(dialogs.texts().last(), "请先选择客户！");
    EXPECT_FALSE(prices.setCustomer("K99"));
    EXPECT_EQ(dialogs.texts().last(), "客户编码“K99”不存在！");
    ASSERT_TRUE(prices.setCustomer("K01"));
    ASSERT_EQ(prices.addGoods("G01"), 0);
    EXPECT_EQ(prices.addGoods("G01"), -1);
    EXPECT_EQ(dialogs.texts().last(), "货品“G01”已在此客户的价格表中。");
    EXPECT_EQ(prices.addGoods("G99"), -1);
    EXPECT_EQ(dialogs.texts().last(), "该货品编码不存在！");
    EXPECT_EQ(prices.lineCount(), 1);

    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"abc", "专用价格必须是数字：“abc”"},
        {"-1", "专用价格不能为负数！"},
        {" ", "专用价格不能为空！不要此价格请删除这一行。"},
        {"1.23456", "专用价格最多4位小数！"},
        {"10000000000000000", "“专用价格”的数值太大：金额最多15位整数！"},
    };
    ASSERT_TRUE(prices.setPrice(0, "0")); // free of charge is a price
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        EXPECT_FALSE(prices.setPrice(0, QString::fromUtf8(r.typed)));
        EXPECT_EQ(dialogs.texts().last(), QString::fromUtf8(r.message));
        EXPECT_EQ(prices.lines()[0].price, 0.0);
    }

    // Another customer while the list is unsaved: asked first; "否" keeps it.
    dialogs.answer(false);
    EXPECT_FALSE(prices.setCustomer("K02"));
    EXPECT_EQ(prices.custNo(), "K01");
    EXPECT_EQ(prices.lineCount(), 1);
    EXPECT_EQ(dialogs.texts().last(), "是否放弃未保存的修改？");
}

// A customer deleted at another workstation since the list was opened: the
// save is refused, and no price of nobody is left behind.
// Two workstations with the list of one customer open: each saves what it
// changed, and neither drops what the other saved meanwhile.
TEST_P(CustPricesTest, TwoOpenWindowsKeepEachOthersSavedPrices) {
    CustPriceController first(data(), dialogs, picks.get());
    ASSERT_TRUE(first.setCustomer("K01"));
    ASSERT_EQ(first.addGoods("G01"), 0);
    ASSERT_TRUE(first.setPrice(0, "7"));
    ASSERT_TRUE(first.save());

    CustPriceController second(data(), dialogs, picks.get());
    ASSERT_TRUE(second.setCustomer("K01"));
    ASSERT_EQ(second.lineCount(), 1);

    ASSERT_EQ(first.addGoods("G04"), 1);
    ASSERT_TRUE(first.setPrice(1, "4"));
    ASSERT_TRUE(first.save());

    ASSERT_TRUE(second.setPrice(0, "6.5"));
    ASSERT_EQ(second.addGoods("G05"), 1);
    ASSERT_TRUE(second.setPrice(1, "8"));
    ASSERT_TRUE(second.save());
    EXPECT_EQ(stored("K01"), (QMap<QString, double>{{"G01", 6.5}, {"G04", 4}, {"G05", 8}}));
    EXPECT_EQ(second.lineCount(), 3) << "after saving, the window shows what is stored";

    second.removeLine(0);
    ASSERT_TRUE(second.save());
    EXPECT_EQ(stored("K01"), (QMap<QString, double>{{"G04", 4}, {"G05", 8}}));
}

TEST_P(CustPricesTest, ACustomerDeletedMeanwhileKeepsNoPrices) {
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K02', '百货公司')");
    CustPriceController prices(data(), dialogs, picks.get());
    ASSERT_TRUE(prices.setCustomer("K02"));
    ASSERT_EQ(prices.addGoods("G01"), 0);
    ASSERT_TRUE(prices.setPrice(0, "9"));
    runSql(db(), "DELETE FROM Cust WHERE Cust_No = 'K02'");
    EXPECT_FALSE(prices.save());
    EXPECT_EQ(dialogs.texts().last(), "客户“K02”已不存在（可能已被其他工作站删除），价格没有保存。");
    EXPECT_TRUE(stored("K02").isEmpty());
}

QV_INSTANTIATE_FOR_ENGINES(CustPricesTest);

} // namespace
} // namespace qv::test
