/*
 * Widget-level tests of MainWindow, AboutBox and SideBar on a SQLite test database. The fixture
 * opens the database and renames the company. It then inserts operator 0002 with chosen rights
 * withheld, logs in both LoginContext and SecurityComponent, and shows a MainWindow whose URL
 * opener records URLs instead of launching them. The tests drive menus, side-bar items, group
 * buttons, the status bar and registered window factories, and assert on the recorded dialogs.
 * TearDown destroys the window and removes the window keys the tests register, so the registry
 * does not carry them into other tests.
 */
#include "core/fileutils.h"
#include "core/ui/windowregistry.h"
#include "mainwindow/ui/aboutbox.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sidebar.h"
#include "security/operator_rows.h"
#include "security/securitycomponent.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;
// The same no-right warning text that the controller test expects.
const QString kNoRight = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = database.open();
        // The status-bar test expects this company name in panel 7.
        runSql(data->cntRemote(), "UPDATE DanWei SET 单位名称 = '东方贸易公司' WHERE 单位编码 = '0001'");
    }

    // The main window of operator "0002" lacking the named rights, shown.
    MainWindow& windowFor(const QStringList& withoutRights) {
        addOperator(data->cntRemote(), "0002", "张会计", "", withoutRights);
        login.SetLoginContext("0002", "张会计", "系统默认", data->GetCompanyInfo("cDeptID"), "", "", "");
        // The security component uses the database's own connection, so it reads the operator row
        // inserted just above.
        security.setDatabaseConnection(data->connectionName());
        security.setLogin("0002", "张会计", "系统默认", "");
        context = std::make_unique<AppContext>(AppContext{*data, login, dialogs});
        window = std::make_unique<MainWindow>(*context, security);
        // Recorded URLs let the mail test check what would have opened. Returning true reports
        // success, so no warning follows.
        window->setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        window->show();
        return *window;
    }

    void TearDown() override {
        // The window is released first, then both keys registered by tests are removed whether or
        // not a test registered them.
        window.reset();
        for (const char* key : {"TFrmCGTHBill", "CompactAndRepair"})
            unregisterWindow(key);
    }

    TestDatabase database{Engine::Sqlite};
    std::unique_ptr<DmData> data;
    LoginContext login;
    SecurityComponent security;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
    QList<QUrl> opened;
};

TEST_F(MainWindowTest, MenusFollowTheTableAndRightsDisableEntries) {
    MainWindow& w = windowFor({"N53", "N20", "N5"});
    EXPECT_EQ(w.windowTitle(), "Quorvel进销存");
    QStringList titles;
    for (QAction* menu : w.menuBar()->actions())
        titles << menu->text();
    // Menu-bar titles appear in menuTitles() order.
    EXPECT_EQ(titles, QStringList(menuTitles().begin(), menuTitles().end()));

    // Entries guarded by a withheld right are disabled in the menu, including those whose opening
    // does not check the right.
    for (const char* caption :
         {"仓库盘点单", "货品调价单", "采购进货单", "仓库收发一缆表", "领料单统计汇总表"})
        EXPECT_FALSE(w.menuAction(caption)->isEnabled()) << caption;
    // Entries without a right, or guarded by rights not withheld, stay enabled.
    for (const char* caption : {"库存报警查询", "采购退货单", "操作员密码设置", "关于...", "帮    助"})
        EXPECT_TRUE(w.menuAction(caption)->isEnabled()) << caption;
    EXPECT_TRUE(w.values().PostRight);
    // The delivery print count comes from the company row as the test database provides it; no
    // test here changes it.
    EXPECT_EQ(w.values().DeliveryPrintCount, 7);
}

TEST_F(MainWindowTest, SideBarButtonsCheckTheRightOfTheirEntry) {
    MainWindow& w = windowFor({"N20", "N53"});
    // Group buttons exist from the start but stay hidden until a side item is chosen.
    for (const SideItem& item : sideBarItems())
        for (const SideButton& b : item.buttons)
            EXPECT_FALSE(w.groupButton(b.caption)->isVisible()) << "nothing shows before a group is chosen";

    w.chooseSideItem("采购管理");
    QToolButton* purchase = w.groupButton("采购进货单");
    ASSERT_TRUE(purchase->isVisible());
    // A button sits at the fixed left and top given in its SideButton entry.
    EXPECT_EQ(purchase->pos(), QPoint(80, 80));
    EXPECT_FALSE(w.groupButton("销售发货单")->isVisible());
    // A click runs the same open check as the menu entry, so with N20 withheld it shows only the
    // no-right warning.
    purchase->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoRight});

    w.chooseSideItem("仓库管理");
    // Choosing another item hides the buttons of the previous group.
    EXPECT_FALSE(purchase->isVisible());
    EXPECT_EQ(w.groupButton("成本价与仓库余额")->pos(), QPoint(360, 330));
    dialogs.clear();
    w.groupButton("仓库盘点单")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoRight});

    // Allowed but not built yet.
    dialogs.clear();
    // An entry the operator may open but that has no window yet shows an info message naming the
    // entry.
    w.groupButton("领料单")->click();
    EXPECT_EQ(dialogs.texts(Kind::Info), QStringList{"“领料单”功能尚未提供，暂时不能使用。"});
}

TEST_F(MainWindowTest, EachSideItemShowsItsOwnButtons) {
    MainWindow& w = windowFor({});
    for (const SideItem& item : sideBarItems()) {
        // Exit items have no buttons, and choosing one asks to quit, so they are skipped.
        if (item.exits)
            continue;
        w.sideBar()->choose(w.sideBar()->item(item.caption));
        int visible = 0;
        // This counts every visible tool button in the client area, so a button left visible from
        // another group would push the count too high.
        for (QToolButton* b : w.clientArea()->findChildren<QToolButton*>())
            visible += b->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, item.buttons.size()) << item.caption.toStdString();
        for (const SideButton& b : item.buttons)
            EXPECT_EQ(w.groupButton(b.caption)->pos(), QPoint(b.left, b.top)) << b.caption.toStdString();
    }
}

TEST_F(MainWindowTest, RegisteredWindowsOpenAsNewNonModalInstancesThatFreeThemselves) {
    QList<QPointer<QWidget>> made;
    const MainValues* seenValues = nullptr;
    // The factory records the address of host.values so the test can prove it receives the main
    // window's own values object.
    registerWindow("TFrmCGTHBill", [&](const WindowHost& host) -> QWidget* {
        seenValues = &host.values;
        auto* w = new QWidget;
        w->setWindowTitle("采购退货单");
        made << w;
        return w;
    });
    MainWindow& main = windowFor({});
    // Two triggers must yield two separate widgets; an open instance is not reused.
    main.menuAction("采购退货单")->trigger();
    main.menuAction("采购退货单")->trigger();
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(seenValues, &main.values());
    for (const QPointer<QWidget>& w : made) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        // Each instance is a top-level window parented to the main window. It is non-modal and
        // deletes itself when closed.
        EXPECT_EQ(w->parentWidget(), &main);
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    }
    made[0]->close();
    // Delete-on-close is deferred, so posted DeferredDelete events are flushed before the QPointer
    // is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[0].isNull());
    EXPECT_FALSE(made[1].isNull());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // A command without a window.
    int compacted = 0;
    // A factory that returns nullptr acts as a command with no window, and triggering it shows no
    // dialog.
    registerWindow("CompactAndRepair", [&](const WindowHost&) -> QWidget* {
        ++compacted;
        return nullptr;
    });
    main.menuAction("数据库的压缩与修复")->trigger();
    EXPECT_EQ(compacted, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(MainWindowTest, ExitAsksFirst) {
    MainWindow& w = windowFor({});
    // The first confirmation is answered no, so choosing the exit item leaves the window shown.
    // The second is answered yes, so close() hides it. Both attempts ask, which gives two
    // messages.
    dialogs.answer(false);
    w.chooseSideItem("退出系统");
    EXPECT_TRUE(w.isVisible());
    dialogs.answer(true);
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].text, "确定要退出系统吗？");
    EXPECT_EQ(dialogs.messages()[0].caption, kAppTitle);
}

TEST_F(MainWindowTest, MailOpensInTheShell) {
    MainWindow& w = windowFor({});
    w.menuAction("电子邮件")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "mailto");

    dialogs.clear();
    // An opener that returns false makes the main window show exactly one warning.
    w.setUrlOpener([](const QUrl&) { return false; });
    w.menuAction("Quorvel进销存网站")->trigger();
    EXPECT_EQ(dialogs.texts(Kind::Warning).size(), 1);
}

TEST_F(MainWindowTest, StatusBarShowsOperatorCompanyHintAndTime) {
    MainWindow& w = windowFor({});
    // Panels are addressed by fixed index: 3 holds the operator name and 7 the company name, while
    // 0 and 8 carry the hint and date/time tooltips.
    EXPECT_EQ(w.statusPanel(3)->text(), "张会计");
    EXPECT_EQ(w.statusPanel(7)->text(), "东方贸易公司");
    EXPECT_EQ(w.statusPanel(0)->toolTip(), "提示区域：");
    EXPECT_EQ(w.statusPanel(8)->toolTip(), "日期/时间：");
    // Panel 9 holds a 19-character text whatever the current time.
    EXPECT_EQ(w.statusPanel(9)->text().size(), 19);
    // A status tip sent to the window appears in panel 1.
    QStatusTipEvent tip("采购进货单");
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.statusPanel(1)->text(), "采购进货单");
}

TEST(AboutBox, ShowsTheVersionAndClosesOnAClick) {
    AboutBox about;
    // The expected texts, in order, are the title, the edition line and the version prefix joined
    // with GetAppVersionText().
    EXPECT_EQ(about.texts(), QStringList({"Quorvel进销存", "支持单机、网络",
                                          QStringLiteral("版本：") + GetAppVersionText()}));
    about.show();
    // A left click anywhere accepts the dialog and hides it.
    QTest::mouseClick(&about, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(SideBar, ItemsCanBeRenamedRemovedAndAddedAndKeepTheirCommand) {
    SideBar bar;
    QStringList chosen;
    bar.setOnItemChosen([&](const QString& item) { chosen << item; });
    QListWidget* group = bar.addGroup("Quorvel软件", {"采购管理", "销售管理"});
    // renameItem changes only the shown text. The item is still found by its first caption, and
    // choose() passes that caption to the callback.
    bar.renameItem(bar.item("采购管理"), "进货");
    EXPECT_EQ(bar.item("采购管理")->text(), "进货");
    bar.choose(bar.item("采购管理"));
    // The added item has an empty command, so choosing it records an empty string, the second
    // entry in chosen.
    bar.addItem(group, "我的项目", QString());
    bar.choose(group->item(2));
    bar.removeItem(bar.item("销售管理"));
    EXPECT_EQ(bar.item("销售管理"), nullptr);
    bar.addGroup("常用", {});
    bar.renameGroup(1, "我的常用");
    EXPECT_EQ(bar.groups()->itemText(1), "我的常用");
    // Groups are addressed by index; removing group 1 leaves only the first group.
    bar.removeGroup(1);
    EXPECT_EQ(bar.groups()->count(), 1);
    EXPECT_EQ(chosen, QStringList({"采购管理", ""}));
}

} // namespace
} // namespace qv::test
