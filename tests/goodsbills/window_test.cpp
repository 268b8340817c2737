/*
 * Drives bill editor windows the way a clerk does, through buttons, pick buttons, the barcode box,
 * grid keys and cells. Each test checks what the window shows and what the database holds after
 * saving, posting and unposting. BillWindowTest installs the Enter-moves-focus filter for the
 * whole application around each test and grants both posting rights. openWindow waits for
 * activation so that key clicks reach it. click presses a caption's button only when it exists and
 * is enabled, pickInto queues a row before pressing a pick button, and settle lets queued events
 * run after each step.
 */
#include "core/sql.h"
#include "core/ui/showbillbyno.h"
#include "goodsbill_fixture.h"
#include "goodsbills/ui/barcodeedit.h"
#include "goodsbills/ui/billgrid.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/goodsbillwindows.h"
#include "mainwindow/ui/entermovesfocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

class BillWindowTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        // The filter is installed on the application, not the window, so TearDown must remove it
        // before later tests run.
        qApp->installEventFilter(&enterMovesFocus);
        values.PostRight = true;
        values.UnpostRight = true;
        values.DeliveryPrintCount = values.PurchasePrintCount = values.WarehousePrintCount = 7;
    }
    void TearDown() override {
        qApp->removeEventFilter(&enterMovesFocus);
        GoodsBillTest::TearDown();
    }

    std::unique_ptr<GoodsBillWindow> openWindow(const QString& prefix) {
        auto window = std::make_unique<GoodsBillWindow>(*context, values, *billTypeByPrefix(prefix),
                                                        GoodsBillWindow::Mode::Editor, nullptr, &pickUi);
        window->show();
        window->activateWindow();
        // QTest key clicks go to the active window's focus widget, so typing only works once the
        // window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    void click(GoodsBillWindow& window, const QString& caption) {
        QAbstractButton* button = window.button(caption);
        // A missing or disabled button fails the test at its caption instead of silently clicking
        // nothing.
        ASSERT_NE(button, nullptr) << caption.toStdString();
        ASSERT_TRUE(button->isEnabled()) << caption.toStdString();
        button->click();
        settle();
    }
    static void settle() {
        // Three rounds let events posted while handling earlier ones run as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void pickInto(GoodsBillWindow& window, const QString& caption, const QString& column,
                  const QString& code) {
        choose(column, code);
        window.pickButton(caption)->click();
        settle();
    }
    void scan(GoodsBillWindow& window, const QString& code) {
        BarcodeEdit* box = window.barcode();
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        // The box is expected to take the focus back and be emptied after each accepted code.
        EXPECT_TRUE(box->hasFocus()) << "the next scan goes into the box too";
        EXPECT_TRUE(box->text().isEmpty());
    }
    // Text of an input method: one key event carrying all of it.
    static void typeText(QWidget* target, const QString& text) {
        // The event carries no key code, only text, so the receiver sees the whole string at once.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }
    // Types into the grid's current cell as a clerk does and presses Enter.
    void typeCell(GoodsBillWindow& window, const QString& text) {
        BillGrid* grid = window.grid();
        grid->setFocus();
        // The first character, sent to the grid, opens the cell editor. The rest goes to whatever
        // widget then has focus. toLatin1 limits that first character to Latin-1 text such as
        // codes and digits.
        QTest::keyClick(grid, text.at(0).toLatin1());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << "typing opens the cell";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    QString cell(GoodsBillWindow& window, int row, const QString& field) {
        BillGrid* grid = window.grid();
        return grid->model()->index(row, window.controller().type().columnOf(field)).data().toString();
    }
    QString footer(GoodsBillWindow& window, const QString& field) {
        return window.footer()->text(window.controller().type().columnOf(field));
    }

    EnterMovesFocus enterMovesFocus;
    MainValues values;
};

TEST_P(BillWindowTest, ASalesDeliveryFromNewToUnpostedAndOpenedByNumber) {
    // Allows posting below zero, so the G01 line can be posted.
    runSql(db(), "UPDATE DanWei SET NegStockCtl = '允许'"); // G01 was never received
    auto window = openWindow("FH");
    EXPECT_EQ(window->windowTitle(), "销 售 发 货 单");
    EXPECT_EQ(window->objectName(), "TFrmXSFHBill");
    EXPECT_FALSE(window->button("保存")->isEnabled());
    EXPECT_FALSE(window->pickButton("出货仓库")->isEnabled());
    EXPECT_NE(window->button("取消记帐"), nullptr);

    click(*window, "新增");
    EXPECT_TRUE(window->button("保存")->isEnabled());
    EXPECT_FALSE(window->button("新增")->isEnabled());
    EXPECT_FALSE(window->button("关闭")->isEnabled());
    EXPECT_EQ(window->field("单据号")->text(), "FH2026031500010001");
    EXPECT_EQ(window->field("制单")->text(), "张三");
    pickInto(*window, "出货仓库", "Stock_no", "01");
    pickInto(*window, "客  户", "Cust_No", "K01");
    EXPECT_EQ(window->field("出货仓库")->text(), "总仓");
    EXPECT_EQ(window->field("客  户")->text(), "华联商场");
    EXPECT_EQ(window->field("销售类型")->text(), "非现款销售");
    // The cash-sale box switches the sales type both ways.
    window->cashSaleBox()->click();
    EXPECT_EQ(window->field("销售类型")->text(), "现款销售");
    window->cashSaleBox()->click();
    EXPECT_EQ(window->field("销售类型")->text(), "非现款销售");
    window->field("送货地址")->setFocus();
    typeText(window->field("送货地址"), "人民路8号");

    scan(*window, "G04");
    scan(*window, "G04");
    // The same code scanned twice adds to one line rather than making two.
    EXPECT_EQ(cell(*window, 0, "Qty"), "2");
    EXPECT_EQ(cell(*window, 0, "Goods_name"), "灯泡");

    // A line by code: Down on the last line starts one, Enter moves on
    // through the cells that take input.
    BillGrid* grid = window->grid();
    grid->setFocus();
    // Down on row 0, the last line, adds row 1 and puts the cursor in its first column.
    QTest::keyClick(grid, Qt::Key_Down);
    settle();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    typeCell(*window, "G01");
    EXPECT_EQ(grid->currentIndex().column(), window->controller().type().columnOf("Qty"));
    EXPECT_EQ(cell(*window, 1, "Price"), "10.00") << "prices are filled on leaving the goods column";
    typeCell(*window, "3");
    typeCell(*window, "10");
    // 3 × 10 × 0.85 = 25.50. Adding G04's line gives the 35.50 footer, and 2 + 3 bottles give the
    // 5.00 quantity.
    typeCell(*window, "0.85");
    EXPECT_EQ(cell(*window, 1, "Amt"), "25.50");
    EXPECT_EQ(footer(*window, "Amt"), "35.50");
    EXPECT_EQ(footer(*window, "Qty"), "5.00");
    EXPECT_EQ(footer(*window, "Goods_no"), "合  计");
    // The goods-name footer spells the amount in Chinese capitals.
    EXPECT_EQ(footer(*window, "Goods_name"), "叁拾伍圆伍角整");

    // A word is no quantity: refused in the cell with a message.
    grid->setCurrentIndex(grid->model()->index(1, window->controller().type().columnOf("Qty")));
    typeCell(*window, "abc");
    settle();
    EXPECT_EQ(dialogs.texts(Kind::Warning), QStringList{"“数量”只能输入数字，“abc”不是数字！"});
    // The refused entry leaves the earlier 3 in the cell.
    EXPECT_EQ(cell(*window, 1, "Qty"), "3");

    click(*window, "保存");
    EXPECT_FALSE(window->controller().isEditing());
    EXPECT_FALSE(window->button("保存")->isEnabled());
    // After saving, the lines reload sorted by goods code, so G01 moves ahead of G04.
    EXPECT_EQ(cell(*window, 0, "Goods_no"), "G01") << "lines in goods-code order";
    EXPECT_EQ(window->field("送货地址")->text(), "人民路8号");
    const QString number = window->controller().billNo();
    EXPECT_EQ(storedLines(number).size(), 2);

    dialogs.clear();
    dialogs.answer(true);
    click(*window, "记帐");
    EXPECT_EQ(dialogs.texts(), QStringList({"单据记帐后不能修改了!,现在把此单据记帐吗？", "记帐完毕!"}));
    EXPECT_EQ(window->field("单据状态")->text(), "已记帐");
    // G04 drops from 10 to 8, and K01 owes the bill's 35.5.
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(8));
    EXPECT_EQ(partnerBalance(true, "K01"), std::optional<double>(35.5));

    dialogs.answer(true);
    click(*window, "取消记帐");
    EXPECT_EQ(dialogs.texts().last(), "取消记帐完毕!");
    EXPECT_EQ(window->field("单据状态")->text(), "未记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(10));

    // Read-only through ShowBillByNo.
    registerGoodsBillWindows();
    WindowHost host{*context, values, nullptr};
    QPointer<QWidget> opened = ShowBillByNo(host, number);
    ASSERT_TRUE(opened);
    auto* query = qobject_cast<GoodsBillWindow*>(opened.data());
    ASSERT_NE(query, nullptr);
    settle();
    EXPECT_EQ(query->objectName(), "TFrmXSFHBillCX");
    EXPECT_EQ(query->windowTitle(), "销 售 发 货 单");
    EXPECT_EQ(query->controller().billNo(), number);
    EXPECT_EQ(query->grid()->model()->rowCount(), 2);
    EXPECT_EQ(query->button("新增"), nullptr);
    EXPECT_EQ(query->button("记帐"), nullptr);
    EXPECT_TRUE(query->button("关闭")->isEnabled());
    EXPECT_TRUE(query->button("打印")->isEnabled());
    EXPECT_FALSE(query->barcode()->isEnabled());
    EXPECT_FALSE(query->cashSaleBox()->isEnabled());
    EXPECT_TRUE(query->field("备注")->isReadOnly());
    EXPECT_FALSE(
        query->grid()->model()->flags(query->grid()->model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // The query window's footer shows the quantity to four decimals, while the editor shows two.
    EXPECT_EQ(query->footer()->text(window->controller().type().columnOf("Qty")), "5.0000");
    query->button("关闭")->click();
    settle();
    // processEvents outside an event loop does not run deleteLater, so deferred deletes are sent
    // here. The QPointer then turns null once the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened) << "a query window frees itself when closed";

    // Types without a query window, and money bills before their windows exist.
    dialogs.clear();
    // Each type without a query window gives null and one message naming the bill.
    EXPECT_EQ(ShowBillByNo(host, "PD2026031500010001"), nullptr);
    EXPECT_EQ(ShowBillByNo(host, "SK2026031500010001"), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList({"单据“PD2026031500010001”没有可以打开它的查询窗口！",
                                            "单据“SK2026031500010001”没有可以打开它的查询窗口！"}));
    // Unregisters both keys of every type, so the registrations made above do not reach later
    // tests.
    for (const BillType& type : billTypes()) {
        unregisterWindow(type.windowKey);
        unregisterWindow(type.queryWindowKey);
    }
}

TEST_P(BillWindowTest, ScanningInUnitsKeepsTheBoxAndNotesAnUnknownCode) {
    // G01 gets a 箱 of 10 with code 6901. Its base price 10 gives 100.00 per 箱.
    runSql(db(),
           "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES ('G01', '箱', 10, '6901')");
    auto window = openWindow("CG");
    click(*window, "新增");
    pickInto(*window, "收货仓库", "Stock_no", "01");
    pickInto(*window, "供 应 商", "Cust_No", "S01");
    scan(*window, "6901");
    scan(*window, "6901");
    EXPECT_EQ(cell(*window, 0, "LineUnit"), "箱");
    EXPECT_EQ(cell(*window, 0, "Qty"), "2");
    EXPECT_EQ(cell(*window, 0, "Price"), "100.00") << "the base price × 10";

    // An unknown code: a note, the box keeps the focus and the code, selected
    // so that the next scan replaces it.
    BarcodeEdit* box = window->barcode();
    // The box still has focus from the last scan helper call.
    QTest::keyClicks(box, "6999");
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "6999");
    EXPECT_EQ(window->scanNote()->text(), "条码“6999”不存在，没有添加");
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The unknown code added no line and opened no dialog.
    EXPECT_EQ(window->controller().lineCount(), 1);
    QTest::keyClicks(box, "6901");
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(cell(*window, 0, "Qty"), "3");
    // An accepted scan clears the earlier note.
    EXPECT_EQ(window->scanNote()->text(), "");

    // The unit cell offers the goods' units; the quantity stays as typed.
    BillGrid* grid = window->grid();
    const QModelIndex unit = grid->model()->index(0, window->controller().type().columnOf("LineUnit"));
    // Setting the unit straight in the model keeps the quantity 3 and takes 把's price 10, so 3 ×
    // 10 = 30.00.
    EXPECT_TRUE(grid->model()->setData(unit, "把"));
    settle();
    EXPECT_EQ(cell(*window, 0, "LineUnit"), "把");
    EXPECT_EQ(cell(*window, 0, "Qty"), "3");
    EXPECT_EQ(cell(*window, 0, "Price"), "10.00");
    EXPECT_EQ(footer(*window, "Amt"), "30.00");
}

TEST_P(BillWindowTest, ATransferThroughTheWindow) {
    auto window = openWindow("DB");
    EXPECT_EQ(window->button("取消记帐") != nullptr, true);
    click(*window, "新增");
    pickInto(*window, "调出仓库", "Stock_no", "01");
    pickInto(*window, "调入仓库", "Stock_no", "02");
    scan(*window, "G04");
    window->grid()->setCurrentIndex(
        window->grid()->model()->index(0, window->controller().type().columnOf("Qty")));
    // The amount is the average price 3 times 5. Posting moves 5 from 01 to 02, and unposting
    // moves them back.
    typeCell(*window, "5");
    EXPECT_EQ(cell(*window, 0, "AvgPrice"), "3.00");
    EXPECT_EQ(cell(*window, 0, "Amt"), "15.00");
    click(*window, "保存");
    dialogs.answer(true);
    click(*window, "记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(5));
    EXPECT_EQ(balance("G04", "02"), std::optional<double>(5));
    dialogs.answer(true);
    click(*window, "取消记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(10));
    EXPECT_EQ(balance("G04", "02"), std::optional<double>(0));
}

TEST_P(BillWindowTest, AStockTakingThroughTheWindow) {
    auto window = openWindow("PD");
    EXPECT_EQ(window->button("取消记帐"), nullptr);
    click(*window, "新增");
    pickInto(*window, "盘点仓库", "Stock_no", "01");
    scan(*window, "G04");
    EXPECT_EQ(cell(*window, 0, "ZhangMianQty"), "10");
    // Book 10 from the fixture's stock. The scan counts 1 as actual.
    EXPECT_EQ(cell(*window, 0, "ShiJiQty"), "1");
    window->grid()->setCurrentIndex(
        window->grid()->model()->index(0, window->controller().type().columnOf("ShiJiQty")));
    typeCell(*window, "7");
    // The difference is actual 7 − book 10 = −3, and the amount is −3 × 3.00.
    EXPECT_EQ(cell(*window, 0, "Qty"), "-3");
    EXPECT_EQ(cell(*window, 0, "Amt"), "-9.00");
    EXPECT_EQ(footer(*window, "Qty"), "-3.00");
    EXPECT_EQ(footer(*window, "Amt"), "-9.00");
    click(*window, "保存");
    dialogs.answer(true);
    click(*window, "记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(7));
    dialogs.clear();
    click(*window, "编辑");
    // Stock taking has no unpost button, and a posted bill refuses editing.
    EXPECT_EQ(dialogs.texts(), QStringList{"该单据已记帐，不能修改！"});
}

TEST_P(BillWindowTest, APriceAdjustmentThroughTheWindow) {
    auto window = openWindow("TJ");
    EXPECT_EQ(window->pickButton("仓    库"), nullptr);
    click(*window, "新增");
    // A line by double click below the lines: the goods pick fills it.
    chooseGoods("G01", 10, 6);
    // With no rows, a double click at this point lands below the lines and runs the goods pick
    // that chooseGoods answered.
    QTest::mouseDClick(window->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 60));
    settle();
    ASSERT_EQ(window->grid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(*window, 0, "AvgPrice"), "6.00");
    window->grid()->setCurrentIndex(
        window->grid()->model()->index(0, window->controller().type().columnOf("Qty")));
    // The value typed in Qty is what posting sets as G01's average price, 8.5.
    typeCell(*window, "8.5");
    scan(*window, "G03");
    EXPECT_EQ(footer(*window, "Goods_name"), "") << "no capitals on the price adjustment";
    click(*window, "保存");
    dialogs.answer(true);
    click(*window, "记帐");
    EXPECT_DOUBLE_EQ(goodsAvgPrice("G01"), 8.5);
}

TEST_P(BillWindowTest, TheKeyboardAloneEntersLines) {
    auto window = openWindow("LL");
    click(*window, "新增");
    pickInto(*window, "领料仓库", "Stock_no", "01");
    BillGrid* grid = window->grid();
    ASSERT_EQ(grid->model()->rowCount(), 0);
    // Typing into the empty grid starts the first line.
    typeCell(*window, "NOPE");
    settle();
    // The unknown code gives the message and its line is removed again.
    EXPECT_EQ(dialogs.texts(), QStringList{"该货品编码不存在！"});
    EXPECT_EQ(grid->model()->rowCount(), 0) << "the line with the unknown code is gone";
    // An invalid current index makes the next typing start a new line.
    grid->setCurrentIndex({});
    typeCell(*window, "G05");
    typeCell(*window, "4");
    // Quantity 4 at average price 4.00.
    EXPECT_EQ(cell(*window, 0, "AvgPrice"), "4.00");
    EXPECT_EQ(cell(*window, 0, "Amt"), "16.00");
    // Enter past the remark, the last cell that takes input, starts the next line.
    EXPECT_EQ(grid->currentIndex().column(), window->controller().type().columnOf("Remark"));
    typeCell(*window, "x");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // Esc takes the new line back.
    window->grid()->commitEditor();
    QTest::keyClick(grid, Qt::Key_Escape);
    settle();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(storedLines(window->controller().billNo()).size(), 1);
    EXPECT_EQ(storedLines(window->controller().billNo()).at(0).goodsNo, "G05");

    // Printing reads the layout of the type; a missing one is reported.
    choose("YuanGong_No", "E01");
    window->pickButton("领 料 人")->click();
    click(*window, "保存");
    dialogs.clear();
    click(*window, "打印");
    click(*window, "打印格式");
    // The type has no print layout here, so 打印 and 打印格式 each report an error, the first naming
    // FrmLLBill.
    ASSERT_EQ(dialogs.texts(Kind::Error).size(), 2);
    EXPECT_TRUE(dialogs.texts(Kind::Error).at(0).contains("FrmLLBill"))
        << dialogs.texts().join(",").toStdString();
}

TEST_P(BillWindowTest, WithoutRightsPostingStaysDisabledAndTheDateListsItsDay) {
    values.PostRight = false;
    values.UnpostRight = false;
    auto window = openWindow("CG");
    EXPECT_FALSE(window->button("记帐")->isEnabled());
    EXPECT_FALSE(window->button("取消记帐")->isEnabled());
    click(*window, "新增");
    dialogs.answer(true);
    click(*window, "保存");
    // Saving a bill without lines asks whether to delete it. Yes deletes it, so nothing is stored
    // in CRBillM.
    EXPECT_EQ(dialogs.texts(Kind::Question), QStringList{"单据从表不可以为空!,删除此单据吗？"});
    EXPECT_FALSE(window->controller().isEditing());
    EXPECT_FALSE(window->button("记帐")->isEnabled()) << "not after editing either";
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillM").toInt(), 0);

    enterBill(window->controller(), {"G01"});
    EXPECT_EQ(window->findChild<QLabel*>("position")->text(), "第 1/1 张");
    // The list shows only bills of the chosen day. The day before has none, and going back to
    // today reloads the bill with its one line.
    window->listDateEdit()->setDate(kToday.addDays(-1));
    settle();
    EXPECT_EQ(window->controller().billCount(), 0);
    EXPECT_EQ(window->findChild<QLabel*>("position")->text(), "没有单据");
    EXPECT_TRUE(window->field("单据号")->text().isEmpty());
    window->listDateEdit()->setDate(kToday);
    settle();
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);
}

// The controls through the delivery window: the stock under the grid while
// a line is entered, then at 记帐 the questions of 提醒 (No keeps the bill
// unposted) and the refusals of 禁止.
TEST_P(BillWindowTest, StockAndCreditControlsAskOrRefuseAtPosting) {
    auto window = openWindow("FH");
    click(*window, "新增");
    pickInto(*window, "出货仓库", "Stock_no", "01");
    pickInto(*window, "客  户", "Cust_No", "K01");
    scan(*window, "G04");
    // The stock note shows the stock and the available quantity while a line is entered.
    EXPECT_EQ(window->stockNote()->text(), "G04 灯泡 在总仓的库存：10，可用数量：10");
    window->grid()->setCurrentIndex(
        window->grid()->model()->index(0, window->controller().type().columnOf("Qty")));
    typeCell(*window, "12");
    // Writes a picture only when QUORVEL_SCREENSHOTS names a folder.
    if (const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath("bill-stock-note.png"));
    click(*window, "保存");
    EXPECT_EQ(window->stockNote()->text(), "") << "only while the bill is entered";
    // 12 at 5.00.
    EXPECT_EQ(footer(*window, "Amt"), "60.00");

    const QString confirm = "单据记帐后不能修改了!,现在把此单据记帐吗？";
    const QString shortage = "以下货品库存不足：G04 灯泡 总仓 现有 10 需要 12";
    const QString credit = "客户“K01 华联商场”的应收款余额 0.00 加本单金额 60.00 将超过信用额度 50.00！";
    // Queues the answers in order and presses 记帐. It returns every text shown, questions and
    // notices alike.
    const auto postAnswering = [&](QList<bool> answers) {
        dialogs.clear();
        for (bool yes : answers)
            dialogs.answer(yes);
        click(*window, "记帐");
        return dialogs.texts();
    };

    // The shortage question answered No leaves the bill unposted and the stock unchanged.
    EXPECT_EQ(postAnswering({true, false}), QStringList({confirm, shortage + "\n仍然记帐吗？"}));
    EXPECT_EQ(window->field("单据状态")->text(), "未记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(10));

    runSql(db(), "UPDATE DanWei SET NegStockCtl = '禁止'");
    // Under 禁止 the shortage is refused outright, with no question.
    EXPECT_EQ(postAnswering({true}), QStringList({confirm, shortage + "\n不能记帐！"}));
    EXPECT_EQ(window->field("单据状态")->text(), "未记帐");

    runSql(db(), "UPDATE DanWei SET NegStockCtl = '提醒', CreditCtl = '禁止'");
    runSql(db(), "UPDATE Cust SET CreditLimit = 50 WHERE Cust_No = 'K01'");
    // The credit check comes after the shortage question. 0.00 + 60.00 exceeds the limit of 50.00,
    // and 禁止 refuses even after a yes to the shortage.
    EXPECT_EQ(postAnswering({true, true}),
              QStringList({confirm, shortage + "\n仍然记帐吗？", credit + "\n不能记帐！"}));
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(10));

    runSql(db(), "UPDATE DanWei SET CreditCtl = '提醒'");
    EXPECT_EQ(postAnswering({true, true, true}),
              QStringList({confirm, shortage + "\n仍然记帐吗？", credit + "\n仍然记帐吗？", "记帐完毕!"}));
    EXPECT_EQ(window->field("单据状态")->text(), "已记帐");
    // With both checks answered yes, posting takes stock to 10 − 12 = −2, and K01 owes 60.
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(-2));
    EXPECT_EQ(partnerBalance(true, "K01"), std::optional<double>(60));
}

// Closed up to today: no new bill, and the bill of today is neither changed,
// deleted nor posted; the operator learns why before any question.
TEST_P(BillWindowTest, TheClosedPeriodStopsTheWindowsCommands) {
    auto window = openWindow("LL");
    click(*window, "新增");
    pickInto(*window, "领料仓库", "Stock_no", "01");
    pickInto(*window, "领 料 人", "YuanGong_No", "E01");
    scan(*window, "G04");
    // The requisition's note shows only the stock, with no available quantity.
    EXPECT_EQ(window->stockNote()->text(), "G04 灯泡 在总仓的库存：10");
    click(*window, "保存");
    const QString number = window->controller().billNo();

    // The close date is the fixed test day, so today's saved bill falls inside the closed period.
    runSql(db(), "UPDATE DanWei SET CloseDate = '20260315'");
    const QString closed = "单据日期在关帐日期（2026-03-15）之前，不能修改！";
    // Each command, 新增 included, is stopped with the same message and leaves the window out of
    // editing. The bill stays unposted with its one line.
    for (const char* command : {"编辑", "删除", "记帐", "新增"}) {
        SCOPED_TRACE(command);
        dialogs.clear();
        click(*window, command);
        EXPECT_EQ(dialogs.texts(), QStringList{closed});
        EXPECT_FALSE(window->controller().isEditing());
    }
    EXPECT_EQ(postFlag(number), "未记帐");
    EXPECT_EQ(storedLines(number).size(), 1);
}

QV_INSTANTIATE_FOR_ENGINES(BillWindowTest);

} // namespace
} // namespace qv::test
