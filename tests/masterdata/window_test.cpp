// The master-data windows on the offscreen platform: categories, goods and
// 查找 through the real dialogs; the customer export read back; the
// operators window's check boxes; the company window.
#include "core/businesscontrols.h"
#include "core/logincontext.h"
#include "core/sql.h"
#include "core/ui/windowregistry.h"
#include "core/ui/xlsxexport.h"
#include "masterdata/treemaintenance.h"
#include "masterdata/ui/companywindow.h"
#include "masterdata/ui/masterdatawindows.h"
#include "masterdata/ui/masterwindow.h"
#include "masterdata/ui/unitsgrid.h"
#include "masterdata/ui/userswindow.h"
#include "masterdata_fixtures.h"
#include "printing/templatefile.h"
#include "xlsx_reader.h"

#include "support/modal.h"
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace qv::test {
namespace {

// Clicks the first push button whose text matches exactly. If there is none, the test fails but
// goes on, so a callback running inside a modal dialog still returns.
void clickButton(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Finds the node by its code in column 0 at any depth, scrolls it into view and clicks the centre
// of its rectangle, so selection happens as it does for a user's click.
void clickNode(QTreeWidget* tree, const QString& code) {
    const auto found = tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_FALSE(found.isEmpty()) << code.toStdString();
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

// Typing, Chinese included: an input method commits the text over the selection.
void typeInto(QLineEdit* box, const QString& text) {
    // The selection is made first so that the committed text replaces what the box held instead of
    // being inserted into it.
    box->selectAll();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

void type(QLineEdit* box, const QString& text) {
    // Fails the test on a missing or disabled box, so a box the window should have locked cannot
    // be filled unnoticed.
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    typeInto(box, text);
}

// Reads one column of every row, top to bottom, from the view's model.
QStringList listed(QTableView* list, int column = 0) {
    QStringList texts;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        texts << list->model()->index(r, column).data().toString();
    return texts;
}

class MasterWindowTest : public MasterWindowFixture {
protected:
    // Returns every dialog text since the last call and clears them, so each check sees only the
    // messages of the steps before it.
    QStringList shown() {
        QStringList texts = dialogs.texts();
        dialogs.clear();
        return texts;
    }
};

TEST_P(MasterWindowTest, CategoriesGoodsAndSearch) {
    MasterWindow types(*context, masterDef("TFrmGoodsType"));
    types.show();
    types.action("add")->trigger();
    // A new category is proposed code 0001. The tree is disabled until the row is saved or
    // cancelled.
    EXPECT_EQ(types.box("GoodsType_no")->text(), "0001");
    EXPECT_FALSE(types.tree()->isEnabled()) << "the tree rests while a row is edited";
    type(types.box("GoodsType_name"), "五金");
    types.action("save")->trigger();
    types.action("add")->trigger();
    type(types.box("GoodsType_name"), "螺丝");
    // The handler is set up before the click that opens the dialog, because the modal dialog
    // blocks until it is closed.
    onNextModal([](QDialog& pick) {
        auto* tree = pick.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        tree->setCurrentItem(tree->findItems("0001", Qt::MatchExactly | Qt::MatchRecursive, 0).first());
        clickButton(pick, "确定");
    });
    QTest::mouseClick(types.findChild<QToolButton*>("pick_Prevno"), Qt::LeftButton);
    // The picked parent 0001 is shown by its name, not its code.
    EXPECT_EQ(types.box("Prevno")->text(), "五金");
    types.action("save")->trigger();
    ASSERT_EQ(shown(), QStringList());
    const auto child = types.tree()->findItems("0002", Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_EQ(child.size(), 1);
    ASSERT_NE(child.first()->parent(), nullptr);
    EXPECT_EQ(child.first()->parent()->text(0), "0001");
    // The new category 0002 sits under 0001 in the tree, and the saved row stays selected after
    // the save.
    EXPECT_EQ(types.tree()->currentItem(), child.first()) << "the saved category stays chosen";

    QTest::mouseClick(types.rebuildButton(), Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList{"树型结构维护成功"});

    MasterWindow goods(*context, masterDef("TFrmGoods"));
    goods.show();
    // The goods list stays empty until a category node is clicked.
    EXPECT_EQ(goods.list()->model()->rowCount(), 0) << "the list waits for a category";
    clickNode(goods.tree(), "0002");
    goods.action("add")->trigger();
    EXPECT_EQ(goods.focusWidget(), goods.box("Goods_no")) << "typing starts in the code box";
    EXPECT_TRUE(goods.box("GoodsType_no")->isReadOnly()) << "the category comes from its pick";
    type(goods.box("Goods_no"), "L01");
    type(goods.box("Goods_name"), "平头螺丝");
    type(goods.box("Price"), "12.5");
    EXPECT_EQ(goods.box("GoodsType_no")->text(), "螺丝");
    goods.action("save")->trigger();
    EXPECT_EQ(listed(goods.list()), QStringList{"L01"});
    // Column 6 shows the price typed as 12.5 with two decimals.
    EXPECT_EQ(goods.list()->model()->index(0, 6).data().toString(), "12.50");

    clickNode(goods.tree(), "0001");
    // Clicking the parent 0001 lists L01, which belongs to its child 0002. This works through the
    // closure rows written by the rebuild above.
    EXPECT_EQ(listed(goods.list()), QStringList{"L01"}) << "goods of the categories below";

    // H01 is added behind the window's back. Searching on part of the name "锤" finds it, and the
    // search makes it the current item shown in the boxes.
    addGoods(db(), "H01", "锤子", "0001");
    onNextModal([](QDialog& search) {
        EXPECT_EQ(search.windowTitle(), "请输入查询条件");
        auto* name = search.findChild<QLineEdit*>("box_Goods_Name");
        ASSERT_NE(name, nullptr);
        typeInto(name, "锤");
        clickButton(search, "查找");
    });
    goods.action("search")->trigger();
    EXPECT_EQ(listed(goods.list()), QStringList{"H01"});
    EXPECT_EQ(goods.box("Goods_name")->text(), "锤子");
}

TEST_P(MasterWindowTest, GoodsUnitsAreTypedIntoTheGridUnderTheItem) {
    addNode(db(), "GoodsType", "0001", "饮料", "0000");
    // The closure row is written by hand instead of by a rebuild, so category 0001 lists its own
    // goods.
    runSql(db(),
           "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES ('0001', '0001', '0001')");
    addGoods(db(), "D01", "可乐", "0001");
    runSql(db(), "UPDATE goods SET Unit_name = '瓶'");
    MasterWindow goods(*context, masterDef("TFrmGoods"));
    goods.show();
    clickNode(goods.tree(), "0001");
    UnitsGrid* units = goods.unitsGrid();
    ASSERT_NE(units, nullptr);
    auto* add = units->findChild<QPushButton*>("addUnit");
    // The unit grid's add button stays disabled until the item is being edited.
    EXPECT_FALSE(add->isEnabled()) << "units are typed while the item is edited";

    goods.action("edit")->trigger();
    type(goods.box("BarCode"), "6901234567885");
    QTest::mouseClick(add, Qt::LeftButton);
    QTableWidget* table = units->table();
    ASSERT_EQ(table->rowCount(), 1);
    // Cells left to right: unit name, factor, bar code, purchase price (left empty) and sale
    // price, as the stored columns checked below show.
    const QStringList cells = {"箱", "24", "6901234567892", "", "78"};
    for (int c = 0; c < cells.size(); ++c)
        table->item(0, c)->setText(cells.at(c));
    goods.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(textOf(db(), "SELECT Unit_name || '/' || BarCode FROM GoodsUnit WHERE Goods_no = 'D01'"),
              "箱/6901234567892");
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Factor FROM GoodsUnit").toDouble(), 24);
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT OutPrice FROM GoodsUnit").toDouble(), 78);
    // An empty price cell is stored as NULL, not 0.
    EXPECT_TRUE(sqlScalar(db(), "SELECT InPrice FROM GoodsUnit").isNull()) << "no purchase price of its own";
    EXPECT_EQ(textOf(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'D01'"), "6901234567885");

    // A bad factor stops 保存 with the item still in the boxes.
    goods.action("edit")->trigger();
    // A factor of 1 is refused, with the unit named in the message.
    table->item(0, 1)->setText("1");
    goods.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList{"单位“箱”的换算必须大于0且不等于1！"});
    EXPECT_TRUE(goods.controller().isEditing());
    goods.action("cancel")->trigger();
    // Cancel reloads the stored units into the grid, so the refused 1 goes back to 24.
    EXPECT_EQ(table->item(0, 1)->text(), "24") << "the stored units come back";
}

// A screen reader or another assistive tool fills boxes through the
// accessibility interface, not by key presses: what the box shows is saved.
TEST_P(MasterWindowTest, TextPutInThroughAccessibilityIsSaved) {
    MasterWindow stocks(*context, masterDef("TFrmStock"));
    stocks.show();
    stocks.action("add")->trigger();
    // Fails the test if the box has no accessible interface or no editable text interface, instead
    // of crashing on a null pointer.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(stocks.box("Stock_name"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->editableTextInterface(), nullptr);
    box->setText(QAccessible::Value, "成品仓库");
    EXPECT_EQ(stocks.box("Stock_name")->text(), "成品仓库");
    stocks.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(sqlScalar(db(), "SELECT Stock_name FROM stockCode").toString(), "成品仓库");
}

TEST_P(MasterWindowTest, CustomerListExportsAsAWorkbook) {
    addNode(db(), "Area", "0001", "华东", "0000");
    addPartner(db(), "Cust", "K01", "杭州百货公司", "0001");
    addPartner(db(), "Cust", "K02", "宁波五金店", "0001");
    // Builds the area closure rows, so clicking area 0001 lists both customers.
    MakeTree(db(), {"Area", "Area_no", "Prevno", "AreaTree"});

    MasterWindow customers(*context, masterDef("TFrmCust"));
    customers.show();
    clickNode(customers.tree(), "0001");
    ASSERT_EQ(listed(customers.list()), QStringList({"K01", "K02"}));

    QTemporaryDir folder;
    // The chooser returns a name without an extension, and the export adds ".xlsx".
    customers.setFileChooser([&] { return folder.filePath("客户"); });
    customers.action("export")->trigger();
    const QString path = folder.filePath("客户.xlsx");
    ASSERT_TRUE(QFile::exists(path));
    // A successful export shows exactly one information message.
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Info).size(), 1);

    // Captions and cell texts are kept in the workbook's shared strings, so a single search of
    // that part covers all of them.
    const QString strings = QString::fromUtf8(readZipEntry(path, "xl/sharedStrings.xml"));
    for (const char* text : {"客户编码", "客户名称", "联系人", "电话", "所属区域", "网址", "杭州百货公司",
                             "宁波五金店", "0571-K01", "华东"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    const QString sheet = QString::fromUtf8(readZipEntry(path, "xl/worksheets/sheet1.xml"));
    // P is the sixteenth column letter. Row 1 holds the captions, so data rows 2 and 3 end at P3
    // and row 4 must not exist.
    EXPECT_TRUE(sheet.contains("r=\"P3\"")) << "two rows of sixteen columns below the captions";
    EXPECT_FALSE(sheet.contains("r=\"A4\""));

    // A name that already ends in .xlsx keeps it.
    customers.setFileChooser([&] { return folder.filePath("list.XLSX"); });
    customers.action("export")->trigger();
    EXPECT_TRUE(QFile::exists(folder.filePath("list.XLSX")));
    EXPECT_FALSE(QFile::exists(folder.filePath("list.XLSX.xlsx")));
    EXPECT_EQ(xlsxFileName("a.xls"), "a.xls.xlsx");
}

TEST_P(MasterWindowTest, GoodsListPrintsWithoutATemplateFile) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addGoods(db(), "G01", "锤子", "0001");
    MasterWindow goods(*context, masterDef("TFrmGoods"));
    goods.show();
    // With no template file present, printing still opens a preview. Rejecting the preview closes
    // it without any message.
    ASSERT_FALSE(QFile::exists(layout::templatePath("FrmGoods")));
    QString title;
    onNextModal([&](QDialog& preview) {
        title = preview.windowTitle();
        preview.reject();
    });
    goods.action("print")->trigger();
    EXPECT_EQ(title, "打印预览");
    EXPECT_EQ(shown(), QStringList());
}

TEST_P(MasterWindowTest, OperatorsWindowShowsTheRightsOnFivePages) {
    UsersWindow users(*context);
    users.show();
    ASSERT_EQ(users.pages()->count(), 5);
    QStringList tabs;
    for (int i = 0; i < 5; ++i)
        tabs << users.pages()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"填制业务单据", "统计报表和帐薄", "基础资料维护", "系统管理", "单据查询"}));
    // N7 has no control on any page. N53 has two check boxes, both bound to the one column.
    EXPECT_TRUE(users.checkBoxes("N7").isEmpty()) << "N7 has no check box";
    const QList<QCheckBox*> n53 = users.checkBoxes("N53");
    ASSERT_EQ(n53.size(), 2);
    // While browsing, the grid's current row starts on 0001, whose boxes are all checked and
    // disabled.
    EXPECT_TRUE(n53[0]->isChecked()) << "0001 holds every right";
    EXPECT_FALSE(n53[0]->isEnabled());

    users.action("add")->trigger();
    type(users.box("UserId"), "000002");
    type(users.box("User_name"), "张三");
    // The two N53 boxes are told apart by their text, because the order of checkBoxes() is not
    // relied on.
    QCheckBox* stocktaking = n53[0]->text() == "仓库盘点单" ? n53[0] : n53[1];
    QCheckBox* priceAdjust = stocktaking == n53[0] ? n53[1] : n53[0];
    EXPECT_FALSE(stocktaking->isChecked()) << "a new operator starts without rights";
    stocktaking->click();
    // Ticking one N53 box ticks the other as well, because both show the same column.
    EXPECT_TRUE(priceAdjust->isChecked()) << "the two boxes of N53 show one state";
    users.checkBoxes("N20").first()->click();
    users.action("save")->trigger();
    ASSERT_EQ(shown(), QStringList());
    const QSqlRecord row = storedRow(db(), "Users", "UserId", "000002");
    EXPECT_TRUE(row.value("N53").toBool());
    EXPECT_TRUE(row.value("N20").toBool());
    EXPECT_FALSE(row.value("N21").toBool());
    // String order puts "000002" before "0001", and the saved row stays current.
    EXPECT_EQ(listed(users.grid()), QStringList({"000002", "0001"})) << "in code order";
    EXPECT_EQ(users.grid()->currentIndex().row(), 0) << "the saved operator stays current";

    users.grid()->setCurrentIndex(users.grid()->model()->index(1, 0));
    EXPECT_EQ(users.box("User_name")->text(), "系统管理员");
    users.action("edit")->trigger();
    EXPECT_EQ(shown(), QStringList{"此用户是系统内置超级用户不能修改!，只能修改它的密码"});
}

TEST_P(MasterWindowTest, CompanyWindowEditsTheRecord) {
    CompanyWindow company(*context);
    company.show();
    EXPECT_FALSE(company.box("单位名称")->isEnabled());
    EXPECT_FALSE(company.action("save")->isEnabled());
    company.action("edit")->trigger();
    // Once editing, the company code box and the edit action are disabled while the other boxes
    // open.
    EXPECT_FALSE(company.box("单位编码")->isEnabled());
    EXPECT_FALSE(company.action("edit")->isEnabled());
    type(company.box("单位名称"), "杭州五金公司");
    type(company.box("FHPrintCount"), "0");
    company.action("save")->trigger();
    // FHPrintCount is the sales count, so its message names 销售. Its range check is the same as for
    // CKPrintCount.
    EXPECT_EQ(shown(), QStringList{"销售单据打印行数必须是1到99之间的整数!"});
    type(company.box("FHPrintCount"), "9");
    company.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    // After a successful save the window is back in browsing, with the edit action enabled again.
    EXPECT_TRUE(company.action("edit")->isEnabled());
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "杭州五金公司");
    EXPECT_EQ(company.box("FHPrintCount")->text(), "9");
}

TEST_P(MasterWindowTest, EveryKeyOfTheMenuOpensItsWindow) {
    // Registers the master-data windows so that openWindow can find each menu key.
    registerMasterDataWindows();
    MainValues values;
    QWidget main;
    WindowHost host{*context, values, &main};
    for (const char* key :
         {"TFrmGoodsType", "TFrmUnit", "TFrmGoods", "TFrmArea", "TFrmCust", "TFrmGongYing", "TFrmYeWuYuan",
          "TFrmYuanGong", "TFrmStock", "TFrmSFkCode", "TFrmUsers", "TFrmDanWei", "TFrmCustPrice"}) {
        SCOPED_TRACE(key);
        QWidget* window = openWindow(QString::fromUtf8(key), host);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint) << "closed only with 关闭";
        const auto close = window->findChild<QAction*>("close");
        ASSERT_NE(close, nullptr);
        QPointer<QWidget> alive(window);
        close->trigger();
        // Closing queues the window's deletion. Flushing deferred deletes runs it, and the guarded
        // pointer then reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "a closed window frees itself";
    }
}

// The page 业务控制: the defaults shown, the three settings saved and read
// back by a new window and by posting; without the right to cancel postings
// the closing date stays as it is.
TEST_P(MasterWindowTest, BusinessControlsPageIsSavedAndReadBack) {
    {
        // This window is built with true as its third argument, and after editing starts its
        // closing check box can be used. The clerk window built below without it keeps that box
        // disabled.
        CompanyWindow company(*context, nullptr, true);
        company.show();
        auto* pages = company.findChild<QTabWidget*>("pages");
        ASSERT_NE(pages, nullptr);
        pages->setCurrentIndex(1);
        EXPECT_EQ(pages->tabText(1), "业务控制");
        EXPECT_EQ(company.negativeStockBox()->currentText(), "提醒");
        EXPECT_EQ(company.creditBox()->currentText(), "提醒");
        EXPECT_FALSE(company.closingCheck()->isChecked());
        EXPECT_FALSE(company.negativeStockBox()->isEnabled());
        EXPECT_FALSE(company.closingCheck()->isEnabled());

        company.action("edit")->trigger();
        EXPECT_FALSE(company.closingDateEdit()->isEnabled()) << "no date without the box ticked";
        company.negativeStockBox()->setCurrentIndex(company.negativeStockBox()->findText("禁止"));
        company.creditBox()->setCurrentIndex(company.creditBox()->findText("不控制"));
        company.closingCheck()->click();
        ASSERT_TRUE(company.closingDateEdit()->isEnabled());
        company.closingDateEdit()->setDate(QDate(2026, 11, 30));
        // The screenshot is saved only when the environment variable names a folder. It changes no
        // check.
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            company.resize(600, 520);
            QCoreApplication::processEvents();
            company.grab().save(QDir(folder).filePath("options-controls.png"));
        }
        company.action("save")->trigger();
        EXPECT_EQ(shown(), QStringList());
    }
    // The window went out of scope, so the settings are read straight from the database: 禁止 is
    // stored as Forbid and 不控制 as Allow.
    const BusinessControls stored = readBusinessControls(db());
    EXPECT_EQ(stored.negativeStock, ControlLevel::Forbid);
    EXPECT_EQ(stored.credit, ControlLevel::Allow);
    EXPECT_EQ(stored.closingDate, QDate(2026, 11, 30));

    CompanyWindow clerk(*context);
    clerk.show();
    EXPECT_EQ(clerk.negativeStockBox()->currentText(), "禁止");
    EXPECT_EQ(clerk.creditBox()->currentText(), "不控制");
    EXPECT_TRUE(clerk.closingCheck()->isChecked());
    EXPECT_EQ(clerk.closingDateEdit()->date(), QDate(2026, 11, 30));
    clerk.action("edit")->trigger();
    EXPECT_TRUE(clerk.negativeStockBox()->isEnabled());
    EXPECT_FALSE(clerk.closingCheck()->isEnabled());
    EXPECT_FALSE(clerk.closingDateEdit()->isEnabled());
    // The controller is called directly to clear the closing date, which the disabled controls
    // cannot do. The save is refused and the stored date stays.
    clerk.controller().setClosingDate({});
    clerk.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList{"没有取消记帐的权限，不能修改关帐日期！"});
    EXPECT_EQ(readBusinessControls(db()).closingDate, QDate(2026, 11, 30));
    // With the date put back to the stored value, the clerk may change the negative-stock setting.
    clerk.controller().setClosingDate(QDate(2026, 11, 30));
    clerk.negativeStockBox()->setCurrentIndex(clerk.negativeStockBox()->findText("允许"));
    clerk.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(readBusinessControls(db()).negativeStock, ControlLevel::Allow);
}

// Company windows open at once, as on several workstations: each saves only
// what its operator changed. An address saved in a window opened before the
// closing date was saved elsewhere leaves the closing date standing, even
// for a clerk without the right to change it; a setting changed in two
// windows is refused in the later one, which saves nothing and then shows
// the record as it stands.
TEST_P(MasterWindowTest, CompanyWindowsLeftOpenSaveOnlyWhatTheirOperatorChanged) {
    CompanyWindow manager(*context, nullptr, true);
    CompanyWindow clerk(*context);
    CompanyWindow other(*context, nullptr, true);
    for (CompanyWindow* window : {&manager, &clerk, &other}) {
        window->show();
        // All three windows read the record and enter editing before any of them saves.
        window->action("edit")->trigger();
    }
    manager.closingCheck()->click();
    manager.closingDateEdit()->setDate(QDate(2026, 11, 30));
    manager.negativeStockBox()->setCurrentIndex(manager.negativeStockBox()->findText("禁止"));
    manager.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());

    // The clerk changes only the address. The closing date that the clerk's window read before the
    // manager's save is not written back, so the clerk's missing right does not stop this save.
    type(clerk.box("地址电话"), "杭州市文三路1号");
    clerk.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    BusinessControls stored = readBusinessControls(db());
    EXPECT_EQ(stored.closingDate, QDate(2026, 11, 30));
    EXPECT_EQ(stored.negativeStock, ControlLevel::Forbid);
    EXPECT_EQ(data().GetCompanyInfo("cDeptName"), "杭州市文三路1号");
    EXPECT_TRUE(clerk.closingCheck()->isChecked()) << "the saved window shows the record as it stands";
    EXPECT_EQ(clerk.closingDateEdit()->date(), QDate(2026, 11, 30));

    // The same setting changed meanwhile: refused whole, the name included.
    other.negativeStockBox()->setCurrentIndex(other.negativeStockBox()->findText("允许"));
    type(other.box("单位名称"), "另一个名称");
    other.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList{CompanyController::changedMeanwhileText({"负库存"})});
    // The names are each quoted and joined with 、, followed by a fixed explanation.
    EXPECT_EQ(CompanyController::changedMeanwhileText({"负库存", "关帐日期"}),
              "“负库存”、“关帐日期”在本窗口读取后已被其他窗口或工作站修改，本次修改没有保存。"
              "窗口现在显示的是修改后的设置，请核对后重新编辑。");
    stored = readBusinessControls(db());
    EXPECT_EQ(stored.negativeStock, ControlLevel::Forbid);
    EXPECT_NE(data().GetCompanyInfo("cDeptID"), "另一个名称");
    EXPECT_FALSE(other.controller().isEditing());
    EXPECT_EQ(other.negativeStockBox()->currentText(), "禁止");
    EXPECT_EQ(other.box("地址电话")->text(), "杭州市文三路1号");

    // Read anew, the window changes it.
    other.action("edit")->trigger();
    other.negativeStockBox()->setCurrentIndex(other.negativeStockBox()->findText("允许"));
    other.action("save")->trigger();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(readBusinessControls(db()).negativeStock, ControlLevel::Allow);
    EXPECT_EQ(readBusinessControls(db()).closingDate, QDate(2026, 11, 30));
}

// Instantiates the parameterized MasterWindowTest cases; without it no TEST_P body of this fixture
// runs.
QV_INSTANTIATE_FOR_ENGINES(MasterWindowTest);

} // namespace
} // namespace qv::test
