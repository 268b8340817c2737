/*
 * Drives the real widget pick dialogs through WidgetPickUi with mouse and key events, then checks
 * captions, grid contents, filter rules and what each pick writes into a RecordingLines target.
 * Each test registers a handler with onNextModal before calling the Picks or SearchFilters method
 * that opens the dialog. The handler runs while that dialog is modal and must close it by OK,
 * cancel, Escape, Enter or a double click, or the call does not return. Helpers find buttons by
 * exact text, tree items by the code in column 0 and grid rows by the code in the first visible
 * column.
 */
#include "core/sql.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "pick_fixtures.h"
#include "picks/ui/pickwidgets.h"
#include "picks/ui/widgetpickui.h"

#include "support/modal.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace qv::test {
namespace {

// Returns the first push button whose text matches exactly, spaces included (as in "查 找"), or
// nullptr; tests use the nullptr to prove a button is absent.
QPushButton* buttonOf(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// ASSERT_NE in a void helper returns only from this helper on failure, so the calling test still
// goes on, with the failure recorded.
void click(QWidget& dialog, const QString& text) {
    QPushButton* b = buttonOf(dialog, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// The search is recursive and exact on column 0, so nested codes are found and "000" does not
// match "0001"; among duplicates the first found wins.
QTreeWidgetItem* itemOf(QTreeWidget* tree, const QString& code) {
    const auto found = tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Scrolling first keeps the item's rect inside the viewport, so the click lands on it even in a
// long tree.
void clickItem(QTreeWidget* tree, const QString& code, bool twice = false) {
    QTreeWidgetItem* item = itemOf(tree, code);
    ASSERT_NE(item, nullptr) << code.toStdString();
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The double click follows a plain click at the same point, as a real user's would, so the
    // item is current before the double click arrives.
    if (twice)
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// The first column the grid shows, row by row.
QStringList gridCodes(PickGrid* grid) {
    // logicalIndex(0) maps the first visual position to its model column, so the codes follow what
    // the user sees first even if columns were moved. Only rows already fetched by the query model
    // are read, since the loop stops at rowCount.
    QStringList codes;
    const int first = grid->horizontalHeader()->logicalIndex(0);
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << grid->queryModel()->index(r, first).data().toString();
    return codes;
}

QStringList gridCaptions(PickGrid* grid) {
    // Walks the header in visual order and skips hidden columns, so the list matches the captions
    // on screen from left to right.
    QStringList captions;
    QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return captions;
}

void doubleClickRow(PickGrid* grid, const QString& code) {
    // indexOf gives -1 for an unknown code, which the ASSERT turns into a failure before any
    // click.
    const int row = int(gridCodes(grid).indexOf(code));
    ASSERT_GE(row, 0) << code.toStdString();
    const QModelIndex index = grid->model()->index(row, grid->horizontalHeader()->logicalIndex(0));
    // A double click is a click and the second press that makes it double.
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void selectRow(PickGrid* grid, const QString& code) {
    const int row = int(gridCodes(grid).indexOf(code));
    ASSERT_GE(row, 0) << code.toStdString();
    // A single click on column 1 of the row selects it without confirming the dialog.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 1)).center());
}

// Every input is named for screen readers, by its caption label or its
// condition; no caption is cut off.
void expectNamedInputs(QWidget& dialog) {
    // Line edits whose parent is a spin box belong to date editors and carry no name of their own,
    // so they are skipped; all other line edits, spin boxes and combo boxes need an accessible
    // name.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue; // the date editor's own line
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // Each label must have a buddy, and be at least as wide as its size hint so its caption is
        // not cut off.
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
}

void saveScreen(QWidget& dialog, const char* name) {
    // Screenshots are written only when QUORVEL_SCREENS names a folder; the folder is created if
    // missing and the file is the given name plus ".png".
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    dialog.grab().save(folder + '/' + QString::fromLatin1(name) + ".png");
}

// Members are declared ui, picks, filters, so they are destroyed in reverse order: filters first,
// then picks, then the UI that picks was built over.
class PickDialogsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When the base fixture skipped this engine, nothing is seeded or built and the test
        // bodies are skipped too.
        if (IsSkipped())
            return;
        seedMasterData(db());
        // Picks shows its dialogs through this WidgetPickUi, and SearchFilters is built on the
        // same Picks, so nested picks in search dialogs go through the same UI.
        ui = std::make_unique<WidgetPickUi>(data());
        picksPtr = std::make_unique<Picks>(data(), *ui);
        filtersPtr = std::make_unique<SearchFilters>(*picksPtr);
    }
    Picks& picks() { return *picksPtr; }
    SearchFilters& filters() { return *filtersPtr; }

    std::unique_ptr<WidgetPickUi> ui;
    std::unique_ptr<Picks> picksPtr;
    std::unique_ptr<SearchFilters> filtersPtr;
};

// Each press of "添加到单据" adds the selected row as a line and keeps the dialog open; OK then adds
// the current row as the last line.
TEST_P(PickDialogsTest, GoodsPickWithPricesAddsSeveralLines) {
    RecordingLines lines;
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择货品");
        EXPECT_EQ(dialog.objectName(), "TDlgFrmGoodsPrice");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        auto* grid = dialog.findChild<PickGrid*>();
        auto* tree = dialog.findChild<QTreeWidget*>();
        EXPECT_EQ(gridCaptions(grid),
                  QStringList({"货品编码", "货品名称", "规格", "单位", "库存量", "可用数量", "成本价"}));
        EXPECT_EQ(tree->headerItem()->text(0), "类别编码");
        EXPECT_EQ(tree->headerItem()->text(1), "类别名称");
        EXPECT_EQ(grid->rowCount(), 0);
        // The add button starts disabled while the grid is still empty.
        EXPECT_FALSE(buttonOf(dialog, "添加到单据")->isEnabled());

        // A category with sub-categories lists their goods too.
        clickItem(tree, "0001");
        // 0001 lists H01 besides L01 and L02, which come from its sub-category 0002.
        EXPECT_EQ(gridCodes(grid), QStringList({"H01", "L01", "L02"}));
        clickItem(tree, "0002");
        EXPECT_EQ(gridCodes(grid), QStringList({"L01", "L02"}));
        selectRow(grid, "L01");
        click(dialog, "添加到单据");
        selectRow(grid, "L02");
        click(dialog, "添加到单据");
        // Adding to the bill never closes the dialog; only OK does.
        EXPECT_TRUE(dialog.isVisible());
        saveScreen(dialog, "goods_pick_with_prices");

        // Both boxes filled: the code decides.
        dialog.findChild<QLineEdit*>("goodsName")->setText("螺丝");
        dialog.findChild<QLineEdit*>("goodsCode")->setText("D0");
        click(dialog, "过滤");
        // Name "螺丝" alone would match other goods; with the code "D0" also filled, only D01 is
        // left.
        EXPECT_EQ(gridCodes(grid), QStringList({"D01"}));
        expectNamedInputs(dialog);
        // OK takes D01, the only row left, as the third line.
        click(dialog, "确定");
    });
    EXPECT_TRUE(picks().PickGoodsWithPrice(lines, "Goods_no", "Price", "AvgPrice"));
    // Two adds saved and appended twice; OK filled the third line without appending another.
    ASSERT_EQ(lines.lines.size(), 3);
    EXPECT_EQ(lines.saved, 2);
    EXPECT_EQ(lines.lines[0].value("goods_no").toString(), "L01");
    // avgprice is filled from the goods data, 8.125 for L01, not from the grid.
    EXPECT_DOUBLE_EQ(lines.lines[0].value("avgprice").toDouble(), 8.125);
    EXPECT_EQ(lines.lines[1].value("goods_no").toString(), "L02");
    EXPECT_EQ(lines.lines[2].value("goods_no").toString(), "D01");
    EXPECT_DOUBLE_EQ(lines.lines[2].value("price").toDouble(), 30.0);
}

// OK on an empty list tells the target to drop its pending row, so the typed code is cleared.
TEST_P(PickDialogsTest, OkOnAnEmptyGoodsListCancelsTheCallersRow) {
    RecordingLines line;
    line.setValue("Goods_no", "typed");
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "TDlgFrmGoods");
        // The plain goods pick has neither an add button nor a cancel button.
        EXPECT_EQ(buttonOf(dialog, "添加到单据"), nullptr);
        EXPECT_EQ(buttonOf(dialog, "取消"), nullptr);
        // The list stays empty, also when the category tree gets the focus.
        dialog.findChild<QTreeWidget*>()->setFocus();
        // processEvents lets the focus change be delivered; a tree that reacted to focus by
        // loading a category would fill the grid here.
        QApplication::processEvents();
        EXPECT_EQ(dialog.findChild<PickGrid*>()->rowCount(), 0);
        click(dialog, "确定");
    });
    EXPECT_FALSE(picks().PickGoods(line, "Goods_no"));
    // cancelPendingRow ran once and cleared the row, so the typed "Goods_no" is gone.
    EXPECT_EQ(line.cancels, 1);
    EXPECT_FALSE(line.value("Goods_no").isValid());

    // Cancelling the goods pick with prices changes nothing.
    onNextModal([&](QDialog& dialog) { click(dialog, "取消"); });
    RecordingLines untouched;
    EXPECT_FALSE(picks().PickGoodsWithPrice(untouched, "Goods_no", "Price", "AvgPrice"));
    // Cancel is not OK on an empty list: the pending row is not dropped.
    EXPECT_EQ(untouched.cancels, 0);
}

TEST_P(PickDialogsTest, SimpleListsConfirmByDoubleClick) {
    RecordingLines goods;
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择单位");
        auto* grid = dialog.findChild<PickGrid*>();
        EXPECT_EQ(gridCaptions(grid), QStringList({"单位编码", "单位名称"}));
        EXPECT_EQ(gridCodes(grid), QStringList({"0001", "0002"}));
        saveScreen(dialog, "unit_pick");
        // A double click both selects 0002 and confirms the dialog.
        doubleClickRow(grid, "0002");
    });
    EXPECT_TRUE(picks().PickUnit(goods, "Unit_name"));
    // The unit pick writes the unit's name, not its code 0002.
    EXPECT_EQ(goods.value("Unit_name").toString(), "把");

    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择收付款方式");
        EXPECT_EQ(gridCaptions(dialog.findChild<PickGrid*>()), QStringList({"收付款编码", "收付款名称"}));
        // Escape closes the dialog like cancel: false is returned, nothing is written and no row
        // is dropped.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(picks().PickPayMethod(goods, "ShouFu_No"));
    EXPECT_FALSE(goods.value("ShouFu_No").isValid());
    EXPECT_EQ(goods.cancels, 0);

    // Enter on the current row confirms it, like a double click.
    onNextModal([&](QDialog& dialog) {
        auto* grid = dialog.findChild<PickGrid*>();
        grid->setFocus();
        // Row 1 is the second stock in code order, 0002, which Enter confirms.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_TRUE(picks().PickStock(goods, "Stock_no"));
    EXPECT_EQ(goods.value("Stock_no").toString(), "0002");
}

TEST_P(PickDialogsTest, TreePicksSurviveALoopInTheParentLinks) {
    // 0005 -> 0006 -> 0005: a damaged tree still opens and shows every area.
    runSql(db(), "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES ('0005', '环甲', '0006')");
    runSql(db(), "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES ('0006', '环乙', '0005')");
    RecordingLines cust;
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择区域");
        auto* tree = dialog.findChild<QTreeWidget*>();
        int items = 0;
        // The iterator visits every item at any depth, so 5 counts the looped areas too.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++items;
        EXPECT_EQ(items, 5);
        EXPECT_NE(itemOf(tree, "0006"), nullptr);
        saveScreen(dialog, "area_pick");
        // In the area pick itself a double click on a tree item confirms it.
        clickItem(tree, "0002", true);
    });
    EXPECT_TRUE(picks().PickArea(cust, "Area_no"));
    EXPECT_EQ(cust.value("Area_no").toString(), "0002");

    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择货品类别");
        auto* tree = dialog.findChild<QTreeWidget*>();
        EXPECT_EQ(tree->headerItem()->text(2), "备注");
        // Making an item current without clicking it is enough for OK to take it.
        tree->setCurrentItem(itemOf(tree, "0003"));
        click(dialog, "确定");
    });
    EXPECT_TRUE(picks().PickGoodsType(cust, "GoodsType_no"));
    EXPECT_EQ(cust.value("GoodsType_no").toString(), "0003");
}

TEST_P(PickDialogsTest, CustomerPickByAreaAndByFilter) {
    RecordingLines header;
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择客户");
        auto* grid = dialog.findChild<PickGrid*>();
        // Only the first four of the 16 visible captions are compared by name.
        EXPECT_EQ(gridCaptions(grid).mid(0, 4), QStringList({"客户编码", "客户名称", "联系人", "电话"}));
        EXPECT_EQ(gridCaptions(grid).size(), 16);
        clickItem(dialog.findChild<QTreeWidget*>(), "0001");
        // Clicking an area in the tree lists that area's customers in the grid.
        EXPECT_EQ(gridCodes(grid), QStringList({"K001", "K002"}));
        // Code and telephone filled: the telephone decides, whatever the code.
        dialog.findChild<QLineEdit*>("partnerCode")->setText("K001");
        dialog.findChild<QLineEdit*>("partnerTel")->setText("010");
        click(dialog, "过滤");
        // The code box holds K001, yet K001 is not listed, because the telephone filter replaces
        // the code filter.
        EXPECT_EQ(gridCodes(grid), QStringList({"K'04", "K003"}));
        expectNamedInputs(dialog);
        saveScreen(dialog, "customer_pick");
        // Codes containing a quote are listed and can be picked like any other.
        doubleClickRow(grid, "K'04");
    });
    EXPECT_TRUE(picks().PickCust(header, "Cust_No"));
    EXPECT_EQ(header.value("Cust_No").toString(), "K'04");

    // A double click on the area tree closes without a choice.
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请选择供应商");
        // The supplier dialog labels its inputs apart from the customer caption.
        EXPECT_NE(dialog.findChild<QLabel*>()->text(), "客户编码");
        // In the partner picks the area tree only filters the grid, so a double click there ends
        // the dialog without a row.
        clickItem(dialog.findChild<QTreeWidget*>(), "0003", true);
    });
    EXPECT_FALSE(picks().PickSupplier(header, "Cust_No"));
    // Nothing written and nothing dropped: the earlier K'04 stays.
    EXPECT_EQ(header.value("Cust_No").toString(), "K'04");
    EXPECT_EQ(header.cancels, 0);
}

TEST_P(PickDialogsTest, BillSearchPicksACustomerAndBuildsTheCondition) {
    // Three bills: only the first matches date range, customer K001 and the posted state together.
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Cust_No, PostFlag) VALUES ('FH20260105A0010001', 'K001', '已记帐')");
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Cust_No, PostFlag) VALUES ('FH20260105A0010002', 'K002', '已记帐')");
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Cust_No, PostFlag) VALUES ('FH20260106A0010001', 'K001', '未记帐')");
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "查找销售发货单");
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("tick_YeWuYuan_No")->isEnabled());
        dialog.findChild<QCheckBox*>()->setChecked(true); // 制单日期
        const auto dates = dialog.findChildren<QDateEdit*>();
        dates[0]->setDate(QDate(2026, 1, 5));
        dates[1]->setDate(QDate(2026, 1, 6));
        dialog.findChild<QCheckBox*>("tick_Cust_No")->setChecked(true);
        dialog.findChild<QCheckBox*>("tick_stock_no")->setChecked(true); // no warehouse chosen: no condition
        // The customer pick opens modally from the button click below, so its handler must be
        // queued before the click.
        onNextModal([&](QDialog& custPick) {
            // The quote and percent sign must match literally; as a LIKE wildcard "%" would match
            // far more names.
            custPick.findChild<QLineEdit*>("partnerName")->setText("'记%");
            click(custPick, "过滤");
            doubleClickRow(custPick.findChild<PickGrid*>(), "K001");
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>("pick_Cust_No"), Qt::LeftButton);
        // After the customer pick closes, the search dialog shows the picked customer's name
        // beside the code.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("name_Cust_No")->text(), "王'记%商行");
        const auto ticks = dialog.findChildren<QCheckBox*>();
        ticks.last()->setChecked(true); // 单据状态
        // The state combo is the only combo box in this dialog, so findChild reaches it.
        dialog.findChild<QComboBox*>()->setCurrentText("已记帐");
        expectNamedInputs(dialog);
        saveScreen(dialog, "bill_search");
        click(dialog, "查 找");
    });
    const SqlCondition condition = filters().BuildSalesBillFilter("XSFH");
    // Each ticked box with a value adds one bound parameter in order: bill prefix, start and end
    // of the eight date digits (for example 20260105), customer and posting state; the ticked
    // warehouse without a value adds none.
    EXPECT_EQ(condition.text, " WHERE substr(BillNo,1,2) = :c1 AND substr(BillNo,3,8) >= :c2 AND "
                              "substr(BillNo,3,8) <= :c3 AND Cust_No = :c4 AND PostFlag = :c5");
    QSqlQuery query = runSql(db(), "SELECT * FROM CRBillM", condition, " ORDER BY BillNo");
    QStringList bills;
    while (query.next())
        bills << query.value("BillNo").toString();
    // The second bill is for K002 and the third is unposted, so only the first is left.
    EXPECT_EQ(bills, QStringList({"FH20260105A0010001"}));
}

// Orders are approved, not posted: their search names the states as the
// order window does, and finds what the posting mark says.
TEST_P(PickDialogsTest, AnOrderSearchNamesTheStatesAsApproval) {
    // Both orders are for K001 and differ only in the posting mark.
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Cust_No, PostFlag) VALUES ('XD20260105A0010001', 'K001', '已记帐')");
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Cust_No, PostFlag) VALUES ('XD20260105A0010002', 'K001', '未记帐')");
    QStringList shown;
    onNextModal([&](QDialog& dialog) {
        auto* states = dialog.findChild<QComboBox*>();
        for (int i = 0; i < states->count(); ++i)
            shown << states->itemText(i);
        dialog.findChildren<QCheckBox*>().last()->setChecked(true); // 单据状态
        states->setCurrentText("已审核");
        click(dialog, "查 找");
    });
    const SqlCondition condition = filters().BuildOrderFilter("XD");
    // The combo offers approval names rather than posting names.
    EXPECT_EQ(shown, QStringList({"未审核", "已审核"}));
    QSqlQuery query = runSql(db(), "SELECT * FROM CRBillM", condition, " ORDER BY BillNo");
    QStringList bills;
    while (query.next())
        bills << query.value("BillNo").toString();
    // Choosing "已审核" finds the order whose mark is "已记帐", so the approval name maps onto the
    // posted mark.
    EXPECT_EQ(bills, QStringList({"XD20260105A0010001"}));
}

TEST_P(PickDialogsTest, ListSearchFindsANameWithQuoteAndPercent) {
    // With the program's own Enter rule in place, Enter still moves one field.
    EnterMovesFocus enterRule;
    // The filter applies to every widget in the application, so this checks the dialog's own Enter
    // handling together with it.
    qApp->installEventFilter(&enterRule);
    onNextModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "请输入查询条件");
        auto* code = dialog.findChild<QLineEdit*>("box_Cust_No");
        auto* name = dialog.findChild<QLineEdit*>("box_Cust_Name");
        // Focus moves only in the active window; under load activation lags.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        code->setFocus();
        QTest::keyClicks(code, "K");
        QTest::keyClick(code, Qt::Key_Return); // Enter moves on to the name box
        QApplication::processEvents();
        EXPECT_EQ(dialog.focusWidget(), name);
        // insert puts the text in directly, with no key events, the way an input method commits
        // text.
        name->insert("'记%"); // typed through an input method
        expectNamedInputs(dialog);
        saveScreen(dialog, "customer_search");
        click(dialog, "查找");
    });
    // The clause comes from the values left in the search dialog after "查找" was pressed.
    const SqlCondition clause = filters().BuildCustSearchClause({});
    QSqlQuery query = runSql(db(), "SELECT * FROM Cust", clause);
    QStringList found;
    while (query.next())
        found << query.value("Cust_Name").toString();
    // Code "K" and the literal name together match only the one customer whose name holds both the
    // quote and the percent sign.
    EXPECT_EQ(found, QStringList({"王'记%商行"}));
}

TEST_P(PickDialogsTest, ALongGoodsListOpensWithoutReadingEveryRow) {
    {
        // One transaction for the 3000 inserts keeps the setup short on every engine.
        Transaction transaction(db());
        for (int i = 0; i < 3000; ++i)
            runSql(db(),
                   "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES (:no, '批量货品', '0004')",
                   {{"no", QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'))}});
        transaction.commit();
    }
    RecordingLines line;
    onNextModal([&](QDialog& dialog) {
        auto* grid = dialog.findChild<PickGrid*>();
        clickItem(dialog.findChild<QTreeWidget*>(), "0004");
        // The other engines hand over rows in batches as the view asks, so fewer than 3000 are
        // fetched at first.
        if (!isPostgres()) { // the server hands over its row count at once
            EXPECT_LT(grid->rowCount(), 3000);
        }
        grid->scrollToBottom();
        // fetchMore is called until the model has no more, so rowCount then counts every row.
        while (grid->queryModel()->canFetchMore())
            grid->queryModel()->fetchMore();
        // The 3000 rows added plus the two other goods the seeded data lists under 0004.
        EXPECT_EQ(grid->rowCount(), 3002);
        click(dialog, "确定");
    });
    EXPECT_TRUE(picks().PickGoods(line, "Goods_no"));
    // OK takes the current row, D01, which comes first in code order before the P codes.
    EXPECT_EQ(line.value("Goods_no").toString(), "D01");
}

// Creates one instance of each test for every database engine.
QV_INSTANTIATE_FOR_ENGINES(PickDialogsTest);

} // namespace
} // namespace qv::test
