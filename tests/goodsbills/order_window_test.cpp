/*
 * Drives sales orders and the deliveries that execute them through GoodsBillWindow, clicking its
 * buttons by key and answering modal dialogs and confirmations in advance. The fixture turns on
 * both posting rights, sets the print counts and allows negative stock, then opens each window in
 * editor mode on the shared pick script. approvedOrder enters and approves a two-line XD order.
 * The delivery tests bring its lines in through referenceOrders and, as each delivery is posted,
 * check the executed quantities in CRBillD and the order state. Other tests check the posting
 * captions of each bill type and the header due-date box.
 */
#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "goodsbills/orders.h"
#include "goodsbills/ui/billgrid.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/orderlinesdialog.h"
#include "posting/orderexecution.h"
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

// A sales order executed by deliveries through "引用订单", as a clerk does it
// in the windows.
class OrderWindowTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        values.PostRight = values.UnpostRight = true;
        values.DeliveryPrintCount = values.PurchasePrintCount = values.WarehousePrintCount = 7;
        // Allowing negative stock in DanWei keeps stock checks from refusing the deliveries these
        // tests post.
        runSql(db(), "UPDATE DanWei SET NegStockCtl = '允许'");
    }

    std::unique_ptr<GoodsBillWindow> openWindow(const QString& prefix) {
        auto window = std::make_unique<GoodsBillWindow>(*context, values, *billTypeByPrefix(prefix),
                                                        GoodsBillWindow::Mode::Editor, nullptr, &pickUi);
        window->show();
        return window;
    }
    // Three passes let queued events, and the events those post, run before the window is checked.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A missing or disabled button fails the test instead of being clicked. Because the ASSERTs
    // sit in a void helper, they return only from this helper, and the calling test goes on.
    void click(GoodsBillWindow& window, const QString& key) {
        QAbstractButton* button = window.button(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        button->click();
        settle();
    }
    // "引用订单" with the dialog answered: the rows shown, as order number,
    // goods and open quantity; only the goods in take ticked.
    QStringList referenceOrders(GoodsBillWindow& window, const QStringList& take) {
        QStringList shown;
        // The handler is registered before the click, because the dialog runs modally inside that
        // click and must be answered from within it.
        onNextModal([&](QDialog& dialog) {
            auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("orderLines"));
            ASSERT_NE(table, nullptr);
            for (int row = 0; row < table->rowCount(); ++row) {
                // Column 1 holds the order number, column 2 the goods code and column 6 the open
                // quantity; column 0 carries the tick box.
                const QString goods = table->item(row, 2)->text();
                shown << table->item(row, 1)->text() + " " + goods + " " + table->item(row, 6)->text();
                table->item(row, 0)->setCheckState(take.contains(goods) ? Qt::Checked : Qt::Unchecked);
            }
            // Closing with Ok takes the ticked rows into the delivery.
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        click(window, "引用订单");
        return shown;
    }
    // Reads ExecQty of the order line for one goods code, turned into a double.
    double executed(const QString& orderNo, const QString& goodsNo) {
        return sqlScalar(db(), "SELECT ExecQty FROM CRBillD WHERE BillNo = :o AND Goods_no = :g",
                         {{"o", orderNo}, {"g", goodsNo}})
            .toDouble();
    }
    // A sales order of G01 × 10 and G04 × 4, approved.
    QString approvedOrder() {
        // enterBill saves an order with the two goods; it is then reopened to set the quantities.
        // The saved order stays not approved until 记帐, whose caption on an order is 审核, is clicked
        // with the confirmation answered yes.
        auto order = openWindow("XD");
        GoodsBillController& c = order->controller();
        const QString number = enterBill(c, {"G01", "G04"});
        c.editBill();
        c.setCurrentLine(0);
        type(c, "Qty", "10");
        c.setCurrentLine(1);
        type(c, "Qty", "4");
        c.saveBill();
        EXPECT_EQ(order->field("单据状态")->text(), orders::kNotApproved);
        EXPECT_EQ(order->button("记帐")->text(), "审核");
        dialogs.answer(true);
        click(*order, "记帐");
        EXPECT_EQ(dialogs.texts().last(), "审核完毕！");
        EXPECT_EQ(order->field("单据状态")->text(), orders::kNotExecuted);
        return number;
    }

    // Rights and print counts handed to every window this fixture opens.
    MainValues values;
};

TEST_P(OrderWindowTest, ReferencedOrderLinesComeInAndTheOrderStateFollows) {
    const QString order = approvedOrder();
    auto delivery = openWindow("FH");
    GoodsBillController& c = delivery->controller();

    // Not editing: nothing to bring the lines into.
    EXPECT_FALSE(delivery->button("引用订单")->isEnabled());
    // The warehouse and the customer must be chosen first, since the open order lines are looked
    // up for the chosen customer.
    click(*delivery, "新增");
    choose("Stock_no", "01");
    c.pickWarehouse();
    choose("Cust_No", "K01");
    c.pickPartner();
    const QStringList shown = referenceOrders(*delivery, {"G01"});
    // Both order lines are listed with their open quantities, though only G01 is ticked and
    // brought in.
    EXPECT_EQ(shown, QStringList({order + " G01 10", order + " G04 4"}));
    ASSERT_EQ(c.lineCount(), 1);
    EXPECT_EQ(c.line(0).value("Goods_no").toString(), "G01");
    EXPECT_DOUBLE_EQ(c.line(0).value("Qty").toDouble(), 10);
    EXPECT_DOUBLE_EQ(c.line(0).value("Price").toDouble(), 10);
    c.setCurrentLine(0);
    // Only 6 of the 10 are delivered, so after posting the order is partly executed.
    type(c, "Qty", "6");
    c.saveBill();
    dialogs.answer(true);
    click(*delivery, "记帐");
    EXPECT_EQ(dialogs.texts().last(), "记帐完毕!");
    EXPECT_DOUBLE_EQ(executed(order, "G01"), 6);
    EXPECT_EQ(orders::state(db(), order), orders::kPartlyExecuted);

    // The second delivery sees what is left, takes one more than is open and is asked.
    click(*delivery, "新增");
    choose("Stock_no", "01");
    c.pickWarehouse();
    choose("Cust_No", "K01");
    c.pickPartner();
    // After the first delivery, 10 − 6 = 4 of G01 remain open, and all 4 of G04.
    EXPECT_EQ(referenceOrders(*delivery, {"G01", "G04"}), QStringList({order + " G01 4", order + " G04 4"}));
    ASSERT_EQ(c.lineCount(), 2);
    for (int row = 0; row < 2; ++row)
        if (c.line(row).value("Goods_no").toString() == "G01") {
            c.setCurrentLine(row);
            type(c, "Qty", "5");
        }
    c.saveBill();
    const QString second = c.billNo();
    // One click needs two queued answers: first the posting confirmation, then the question about
    // going over the order. Answering no leaves the bill unposted and ExecQty at 6.
    dialogs.answer(true);  // 记帐吗
    dialogs.answer(false); // over the order: no
    click(*delivery, "记帐");
    EXPECT_EQ(dialogs.messages().back().text, ordertext::overExecuted());
    EXPECT_EQ(postFlag(second), "未记帐");
    EXPECT_DOUBLE_EQ(executed(order, "G01"), 6);
    // Answered yes both times, the 5 is posted against the 4 still open. G01 reaches 6 + 5 = 11
    // against the 10 ordered, G04 is fully executed, and the order is completed.
    dialogs.answer(true);
    dialogs.answer(true);
    click(*delivery, "记帐");
    EXPECT_EQ(postFlag(second), "已记帐");
    EXPECT_DOUBLE_EQ(executed(order, "G01"), 11);
    EXPECT_DOUBLE_EQ(executed(order, "G04"), 4);
    EXPECT_EQ(orders::state(db(), order), orders::kCompleted);

    // Nothing open any more: the clerk is told so, and no dialog opens.
    click(*delivery, "新增");
    choose("Cust_No", "K01");
    c.pickPartner();
    // With no line left open, the button only reports that the customer has no open order.
    click(*delivery, "引用订单");
    EXPECT_EQ(dialogs.texts().last(), "“华联商场”没有未执行完的订单。");
}

// Posting a delivery of G04 gives the order an executed quantity. That blocks unapproving the
// order but not closing it, and closing records the closer in CRBillM.CloseMan.
TEST_P(OrderWindowTest, AnExecutedOrderCannotBeUnapprovedButCanBeClosed) {
    const QString order = approvedOrder();
    auto delivery = openWindow("FH");
    GoodsBillController& c = delivery->controller();
    click(*delivery, "新增");
    choose("Stock_no", "01");
    c.pickWarehouse();
    choose("Cust_No", "K01");
    c.pickPartner();
    referenceOrders(*delivery, {"G04"});
    c.setCurrentLine(0);
    // The stock note is refreshed only after the events raised by changing the current line have
    // run.
    settle();
    // The order holds 4 of the 10 in stock.
    EXPECT_EQ(delivery->stockNote()->text(), "G04 灯泡 在总仓的库存：10，可用数量：6");
    c.saveBill();
    dialogs.answer(true);
    click(*delivery, "记帐");

    auto window = openWindow("XD");
    window->controller().showBill(order);
    settle();
    EXPECT_EQ(window->field("单据状态")->text(), orders::kPartlyExecuted);
    dialogs.answer(true);
    // On an order this button carries the unapprove caption; it is refused with a message.
    click(*window, "取消记帐");
    EXPECT_EQ(dialogs.texts().last(), "此订单已有执行数量，不能取消审核！");
    dialogs.answer(true);
    click(*window, "关闭订单");
    EXPECT_EQ(dialogs.texts().last(), "订单已关闭。");
    EXPECT_EQ(window->field("单据状态")->text(), orders::kClosed);
    EXPECT_EQ(sqlScalar(db(), "SELECT CloseMan FROM CRBillM WHERE BillNo = :b", {{"b", order}}).toString(),
              "张三");
}

// An order is approved, not posted: its window says so in every caption of
// the command, and only an order has the header 交货日期.
TEST_P(OrderWindowTest, CaptionsOfPostingFollowTheBillType) {
    // post and unpost are the expected button captions, and date and by are header fields that
    // must exist. The date field of the other caption family must be absent, and only XD and CD
    // show the due-date box.
    struct Case {
        const char* prefix;
        const char* post;
        const char* unpost; // nullptr: the type cannot be unposted
        const char* date;
        const char* by;
        bool dueDate;
    };
    const Case cases[] = {
        {"XD", "审核", "取消审核", "审核日期", "审核人", true},
        {"CD", "审核", "取消审核", "审核日期", "审核人", true},
        {"FH", "记帐", "取消记帐", "记帐日期", "记帐", false},
        {"CG", "记帐", "取消记帐", "记帐日期", "记帐", false},
        {"PD", "记帐", nullptr, "记帐日期", "记帐", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto window = openWindow(c.prefix);
        EXPECT_EQ(window->button("记帐")->text(), c.post);
        if (c.unpost)
            EXPECT_EQ(window->button("取消记帐")->text(), c.unpost);
        else
            EXPECT_EQ(window->button("取消记帐"), nullptr);
        EXPECT_NE(window->field(c.date), nullptr);
        EXPECT_NE(window->field(c.by), nullptr);
        const QString other = QString(c.post) == "审核" ? "记帐日期" : "审核日期";
        EXPECT_EQ(window->field(other), nullptr);
        EXPECT_EQ(window->dueDateEdit() != nullptr, c.dueDate);
    }
}

// The header date box edits the order's date while the order is edited;
// the approval shows who approved it, under its own caption.
TEST_P(OrderWindowTest, TheHeaderDueDateIsEditedInTheWindow) {
    // The due-date box is enabled only while the bill is edited. A date set in it reaches the
    // controller and becomes the DueDate of lines scanned afterwards. After approval the box keeps
    // the date but is disabled again.
    auto window = openWindow("XD");
    GoodsBillController& c = window->controller();
    QDateEdit* due = window->dueDateEdit();
    ASSERT_NE(due, nullptr);
    EXPECT_FALSE(due->isEnabled());
    click(*window, "新增");
    EXPECT_TRUE(due->isEnabled());
    EXPECT_EQ(due->text().trimmed(), ""); // none yet
    choose("Stock_no", "01");
    c.pickWarehouse();
    choose("Cust_No", "K01");
    c.pickPartner();
    due->setDate(QDate(2026, 4, 20));
    EXPECT_EQ(c.dueDate(), QDate(2026, 4, 20));
    ASSERT_TRUE(c.scanBarcode("G01"));
    EXPECT_EQ(c.line(0).value("DueDate").toDate(), QDate(2026, 4, 20));
    c.saveBill();
    const QString number = c.billNo();
    dialogs.answer(true);
    click(*window, "记帐");
    EXPECT_EQ(window->field("审核人")->text(), "张三");
    EXPECT_EQ(window->field("审核日期")->text(), "2026-03-15");
    EXPECT_EQ(due->date(), QDate(2026, 4, 20));
    EXPECT_FALSE(due->isEnabled());
    // The header date is stored in CRBillM.DueDate, apart from the lines' own dates.
    EXPECT_EQ(sqlScalar(db(), "SELECT DueDate FROM CRBillM WHERE BillNo = :b", {{"b", number}}).toDate(),
              QDate(2026, 4, 20));
}

// Registers the fixture's tests once for each database engine.
QV_INSTANTIATE_FOR_ENGINES(OrderWindowTest);

} // namespace
} // namespace qv::test
