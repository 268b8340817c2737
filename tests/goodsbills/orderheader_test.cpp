// An order's header 交货日期: the date new lines take, and the lines that
// follow it when it changes.

#include "core/sql.h"
#include "goodsbill_fixture.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class OrderHeaderTest : public GoodsBillTest {
protected:
    QDate storedHeaderDate(const QString& billNo) {
        return sqlScalar(db(), "SELECT DueDate FROM CRBillM WHERE BillNo = :b", {{"b", billNo}}).toDate();
    }
    // The stored lines' dates by goods code.
    QMap<QString, QDate> storedLineDates(const QString& billNo) {
        QSqlQuery q =
            runSql(db(), "SELECT Goods_no, DueDate FROM CRBillD WHERE BillNo = :b", {{"b", billNo}});
        QMap<QString, QDate> dates;
        while (q.next())
            dates.insert(q.value(0).toString(), q.value(1).toDate());
        return dates;
    }
    static QMap<QString, QDate> lineDates(const GoodsBillController& bill) {
        QMap<QString, QDate> dates;
        for (int row = 0; row < bill.lineCount(); ++row)
            dates.insert(bill.line(row).value("Goods_no").toString(),
                         bill.line(row).value("DueDate").toDate());
        return dates;
    }
    int rowOf(const GoodsBillController& bill, const QString& goodsNo) {
        for (int row = 0; row < bill.lineCount(); ++row)
            if (bill.line(row).value("Goods_no").toString() == goodsNo)
                return row;
        return -1;
    }
};

TEST_P(OrderHeaderTest, NewLinesTakeTheHeaderDateAndLinesOnTheOldDateFollowItsChanges) {
    const QDate first{2026, 4, 1}, later{2026, 4, 10}, own{2026, 5, 1};
    Window order = open("XD");
    order->addBill();
    choose("Stock_no", "01");
    order->pickWarehouse();
    choose("Cust_No", "K01");
    order->pickPartner();
    // Without a header date a line is due today; giving the header one
    // takes that line along, since it held the default.
    ASSERT_TRUE(order->scanBarcode("G01"));
    EXPECT_EQ(order->line(0).value("DueDate").toDate(), kToday);
    order->setDueDate(first);
    EXPECT_EQ(order->line(0).value("DueDate").toDate(), first);

    ASSERT_TRUE(order->scanBarcode("G02"));
    ASSERT_TRUE(order->scanBarcode("G03"));
    EXPECT_EQ(lineDates(*order), (QMap<QString, QDate>{{"G01", first}, {"G02", first}, {"G03", first}}));
    order->setCurrentLine(rowOf(*order, "G03"));
    type(*order, "DueDate", "2026-05-01");
    order->setDueDate(later);
    EXPECT_EQ(lineDates(*order), (QMap<QString, QDate>{{"G01", later}, {"G02", later}, {"G03", own}}));

    const QString number = order->billNo();
    order->saveBill();
    ASSERT_FALSE(order->isEditing()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(storedHeaderDate(number), later);
    EXPECT_EQ(storedLineDates(number), (QMap<QString, QDate>{{"G01", later}, {"G02", later}, {"G03", own}}));

    // Another window shows the stored date; a change of a stored order is
    // written with its lines at once.
    Window other = open("XD");
    other->showBill(number);
    EXPECT_EQ(other->dueDate(), later);
    order->editBill();
    order->setDueDate(first);
    EXPECT_EQ(storedHeaderDate(number), first);
    EXPECT_EQ(storedLineDates(number), (QMap<QString, QDate>{{"G01", first}, {"G02", first}, {"G03", own}}));

    // Clearing the header's date leaves every line its date.
    order->setDueDate(QDate());
    EXPECT_FALSE(storedHeaderDate(number).isValid());
    EXPECT_EQ(storedLineDates(number), (QMap<QString, QDate>{{"G01", first}, {"G02", first}, {"G03", own}}));
    order->saveBill();
    EXPECT_FALSE(storedHeaderDate(number).isValid());
}

// The header date is an order's alone: another bill type ignores it.
TEST_P(OrderHeaderTest, BillsOtherThanOrdersHaveNoHeaderDate) {
    Window delivery = open("FH");
    delivery->addBill();
    delivery->setDueDate(QDate(2026, 4, 1));
    EXPECT_FALSE(delivery->dueDate().isValid());
    EXPECT_FALSE(delivery->hasUnsavedInput());
}

QV_INSTANTIATE_FOR_ENGINES(OrderHeaderTest);

} // namespace
} // namespace qv::test
