/*
 * Tests MainWindowController against a test database that runs once for each database engine. Most
 * cases insert operator 0002 with a chosen set of rights columns withheld and set the login
 * context. They then build a controller, call ApplyRights, and check which navigation entries are
 * enabled, which open checks warn, and the posting rights, print counts and database path in
 * values(). RecordingDialogs collects every message, so a test can assert that a warning or error
 * appeared, or that none did. A last plain test checks the rights table, navigation entries, menu
 * titles and side-bar buttons against each other.
 */
#include "core/fileutils.h"
#include "mainwindow/mainwindowcontroller.h"
#include "security/operator_rows.h"
#include "security/rights.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QDir>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;
// The whole text of the warning that CheckMenuRight shows when it refuses an entry; tests compare
// it with EXPECT_EQ, so every character counts.
const QString kNoRight = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");

// Returns the navigation entry with this caption; EXPECT_NE reports the caption when the lookup
// finds none.
const NavEntry& entry(const QString& caption) {
    const NavEntry* found = entryByCaption(caption);
    EXPECT_NE(found, nullptr) << caption.toStdString();
    return *found;
}

// Collects the captions of disabled entries in navigation-table order, skipping separators.
// QStringList equality depends on order, so the expected lists in the cases must follow that same
// order.
QStringList disabledCaptions(const MainWindowController& controller) {
    QStringList out;
    for (const NavEntry& e : navigationEntries())
        if (!e.isSeparator() && !controller.isEnabled(e))
            out << e.caption;
    return out;
}

// Fixture run once per engine. It holds the login and recorded dialogs that every AppContext
// refers to, plus the controller built most recently.
class MainWindowControllerTest : public EngineTest {
protected:
    // The controller of an operator "0002" lacking the named rights.
    MainWindowController& controllerFor(const QStringList& withoutRights, const QString& loginAs = "0002") {
        // Inserts operator 0002 with the listed right columns withheld. A test that calls this
        // twice must delete the row in between, as the first test does.
        addOperator(db(), "0002", "张会计", "", withoutRights);
        // The login code may differ from the inserted operator, so a test can log in as a code
        // that matches no Users row.
        login.SetLoginContext(loginAs, "张会计", "", "", "", "", "");
        controller = std::make_unique<MainWindowController>(ctx());
        // Tests query the controller only after this call.
        controller->ApplyRights();
        return *controller;
    }

    // Built on first use: the database exists only after SetUp.
    AppContext& ctx() {
        // Every controller built later in a test gets this same context, and so the same login and
        // dialogs objects.
        if (!context_)
            context_ = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        return *context_;
    }

    RecordingDialogs dialogs;
    LoginContext login;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainWindowController> controller;
};

TEST_P(MainWindowControllerTest, MissingRightsDisableTheirEntries) {
    // Each case lists the withheld rights and the captions they disable. Withholding N53 disables
    // two entries and N5 alone six, while an empty list disables none.
    const struct {
        QStringList without;
        QStringList disabled;
    } cases[] = {
        {{}, {}},
        {{"N53"}, {"仓库盘点单", "货品调价单"}},
        {{"N5"},
         {"领料单统计汇总表", "退料单统计汇总表", "仓库货品明细帐", "产品进仓单统计汇总表",
          "调拨单统计汇总表", "仓库收发一缆表"}},
        {{"N20", "N7", "JIzhang", "N81", "N63"}, {"采购进货单", "操作员及权限"}},
    };
    // Deleting the row and clearing the login means rights from the previous case cannot carry
    // over.
    for (const auto& c : cases) {
        runSql(db(), "DELETE FROM Users WHERE UserId = '0002'");
        login = LoginContext();
        EXPECT_EQ(disabledCaptions(controllerFor(c.without)), c.disabled)
            << c.without.join(',').toStdString();
    }
    // This entry stays enabled in every case, and even for an unknown operator below, so it
    // carries no right. Disabling entries shows no dialog.
    EXPECT_TRUE(controller->isEnabled(entry("库存报警查询")));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(MainWindowControllerTest, OpenCheckWarnsOnlyWhereTheEntryChecksIt) {
    MainWindowController& c = controllerFor({"N53", "N5", "N20"});
    // Entries that check their right when opened return false. Each refused call shows one
    // warning, so three refusals record three identical texts.
    EXPECT_FALSE(c.CheckMenuRight(entry("仓库盘点单")));
    EXPECT_FALSE(c.CheckMenuRight(entry("采购进货单")));
    EXPECT_FALSE(c.CheckMenuRight(entry("仓库货品明细帐")));
    EXPECT_EQ(dialogs.texts(Kind::Warning), QStringList(3, kNoRight));
    dialogs.clear();
    // Disabled in the menu, but without the open check of their own.
    EXPECT_TRUE(c.CheckMenuRight(entry("货品调价单")));
    EXPECT_TRUE(c.CheckMenuRight(entry("仓库收发一缆表")));
    EXPECT_TRUE(c.CheckMenuRight(entry("库存报警查询")));
    EXPECT_TRUE(c.CheckMenuRight(entry("采购退货单")));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(MainWindowControllerTest, PostingRightsAndNullRights) {
    // With nothing withheld, both posting and unposting are granted.
    EXPECT_TRUE(controllerFor({}).values().PostRight);
    EXPECT_TRUE(controller->values().UnpostRight);

    // A NULL in these right columns works like a withheld right: posting and unposting are refused
    // and 销售发货单 becomes disabled.
    runSql(db(), "UPDATE Users SET JIzhang = NULL, N81 = NULL, N21 = NULL WHERE UserId = '0002'");
    // A new controller with a second ApplyRights is used so that the updated row is read.
    controller = std::make_unique<MainWindowController>(ctx());
    controller->ApplyRights();
    EXPECT_FALSE(controller->values().PostRight);
    EXPECT_FALSE(controller->values().UnpostRight);
    EXPECT_FALSE(controller->isEnabled(entry("销售发货单")));
}

TEST_P(MainWindowControllerTest, UnknownOrQuotedOperatorCodeHasNoRights) {
    // This login code contains quotes and matches no operator row, so it is treated like an
    // unknown code and gets no rights at all.
    MainWindowController& c = controllerFor({}, "0002' OR '1'='1");
    EXPECT_FALSE(c.values().PostRight);
    EXPECT_FALSE(c.isEnabled(entry("采购进货单")));
    // Entries that carry no right stay enabled even when no operator row matches.
    EXPECT_TRUE(c.isEnabled(entry("库存报警查询")));
    EXPECT_TRUE(c.isEnabled(entry("操作员密码设置")));
}

TEST_P(MainWindowControllerTest, UnreadableRightsShowTheErrorAndGrantNothing) {
    addOperator(db(), "0002", "张会计", "");
    // Renaming the table makes the rights query fail while the operator row itself still exists.
    execDirect(db(), "ALTER TABLE Users RENAME TO UsersGone");
    login.SetLoginContext("0002", "张会计", "", "", "", "", "");
    MainWindowController c(ctx());
    c.ApplyRights();
    // The failed query shows exactly one error dialog.
    EXPECT_EQ(dialogs.texts(Kind::Error).size(), 1);
    EXPECT_FALSE(c.values().PostRight);
    for (const NavEntry& e : navigationEntries()) {
        if (!e.isSeparator()) {
            // After the failure, an entry is enabled exactly when its right is empty, so every
            // right-guarded entry is disabled.
            EXPECT_EQ(c.isEnabled(e), e.right.isEmpty()) << e.caption.toStdString();
        }
    }
}

TEST_P(MainWindowControllerTest, PrintCountsComeFromTheCompanyRow) {
    // Print counts come from the company row whose code is 0001.
    runSql(db(),
           "UPDATE DanWei SET FHPrintCount = 9, CGPrintCount = 12, CKPrintCount = 5 WHERE 单位编码 = '0001'");
    const MainValues& v = controllerFor({}).values();
    EXPECT_EQ(v.DeliveryPrintCount, 9);
    EXPECT_EQ(v.PurchasePrintCount, 12);
    EXPECT_EQ(v.WarehousePrintCount, 5);

    // With no company row, the counts fall back to 0 and no dialog is shown.
    runSql(db(), "DELETE FROM DanWei");
    // A fresh controller is built because each one reads the counts when ApplyRights runs.
    MainWindowController missing(ctx());
    missing.ApplyRights();
    EXPECT_EQ(missing.values().DeliveryPrintCount, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(MainWindowControllerTest, DatabaseFilePathIsTheFileTheDataLinkNames) {
    const MainValues& v = controllerFor({}).values();
    // A PostgreSQL data link names a server, not a file, so values() reports no file and the
    // fallback text contains the server name. The other engines resolve a file under the
    // application path.
    if (isPostgres()) {
        EXPECT_FALSE(v.hasDatabaseFile());
        EXPECT_TRUE(v.noDatabaseFileText().contains(testServer())) << v.noDatabaseFileText().toStdString();
    } else {
        EXPECT_TRUE(v.hasDatabaseFile());
        // Both sides are passed through cleanPath, so separators and dot segments do not affect
        // the comparison.
        EXPECT_EQ(QDir::cleanPath(v.DatabaseFilePath), QDir::cleanPath(GetAppPath() + "ZoDAVAvo.MDb"));
    }
}

// Instantiates every TEST_P above once per supported database engine.
QV_INSTANTIATE_FOR_ENGINES(MainWindowControllerTest);

// The menu table and the security component's rights table must agree: a
// caption under the wrong right would guard the wrong window.
TEST(NavigationTable, RightsTableAndMenuTableAgree) {
    // Maps each caption to the column of the right whose menuEntries list it. A caption listed
    // under two rights fails the test.
    QHash<QString, QString> rightOfCaption;
    for (const RightDef& right : rightsTable())
        for (const QString& caption : right.menuEntries) {
            EXPECT_FALSE(rightOfCaption.contains(caption)) << caption.toStdString();
            rightOfCaption.insert(caption, right.column);
            EXPECT_NE(entryByCaption(caption), nullptr) << caption.toStdString();
        }
    QSet<QString> windows;
    for (const NavEntry& e : navigationEntries()) {
        if (e.isSeparator())
            continue;
        // An entry listed under no right must have an empty right, because QHash::value returns an
        // empty QString for a key it lacks.
        EXPECT_EQ(e.right, rightOfCaption.value(e.caption)) << e.caption.toStdString();
        EXPECT_TRUE(menuTitles().contains(e.menu)) << e.caption.toStdString();
        // Window keys of OpenWindow entries must be unique, so each key belongs to exactly one
        // entry.
        if (e.action == EntryAction::OpenWindow) {
            EXPECT_FALSE(windows.contains(e.window)) << e.window.toStdString();
            windows.insert(e.window);
        }
    }
    // Every side-bar button must name an existing navigation entry, because a button click goes
    // through that entry's check.
    for (const SideItem& item : sideBarItems())
        for (const SideButton& b : item.buttons)
            EXPECT_NE(entryByCaption(b.entry), nullptr) << b.caption.toStdString();
}

} // namespace
} // namespace qv::test
