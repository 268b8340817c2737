/*
 * Drives the maintenance windows (backup and restore, automatic backup settings and status, data
 * check, tools and rebuild) through their widgets against a SQLite test company, and checks both
 * the messages captured by RecordingDialogs and the rows left in the database. The fixture opens
 * the company, builds an AppContext from it, the login and the dialogs, and pins the clock so that
 * backup file names and status texts can be predicted. Buttons are found by their caption. Several
 * tests install automatic backup on a main window and drive its AutoBackupRunner by calling tick,
 * by connecting to its signals, or by running and quitting the event loop.
 */
#include "app/mainwindowparts.h"
#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/windowregistry.h"
#include "maintenance/autobackup.h"
#include "maintenance/ui/autobackupbox.h"
#include "maintenance/ui/backupstatus.h"
#include "maintenance/ui/backupwindow.h"
#include "maintenance/ui/datacheckwindow.h"
#include "maintenance/ui/maintenancewindows.h"
#include "maintenance/ui/rebuildwindow.h"
#include "maintenance/ui/toolswindow.h"
#include "mainwindow/ui/mainwindow.h"
#include "security/operator_rows.h"
#include "security/securitycomponent.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace qv::test {
namespace {

// Searches every descendant push button and returns the first whose text matches exactly, inner
// spaces included, so "备  份" must keep its two spaces; null when no caption matches.
QPushButton* button(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// A failed ASSERT in this void helper ends only the helper, so the calling test carries on and
// fails on its later checks.
void click(QWidget& window, const QString& caption) {
    QPushButton* b = button(window, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    b->click();
}

// Grabs a window for a look by eye when QUORVEL_SCREENSHOTS names a folder.
void screenshot(QWidget& window, const QString& name) {
    // When the variable is unset or empty nothing is grabbed, so ordinary runs write no files.
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name));
}

// Each test gets a fresh SQLite company, a recording dialog sink and a clock fixed in SetUp; tests
// that open a main window call loginAs first.
class MaintenanceWindowTest : public ::testing::Test {
protected:
    // The context is built from *data, so the database must be opened before it; the fixed clock
    // makes a backup taken now carry the digits 202603151655 and be reported as today at 16:55.
    void SetUp() override {
        data = database.open();
        context = std::make_unique<AppContext>(AppContext{*data, login, dialogs});
        setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(16, 55)));
    }
    // An empty date-time is passed so that one test's fixed clock does not carry into the next
    // test.
    void TearDown() override { setFixedDateTimeForTests({}); }

    // The operator the main window of a test is opened for.
    void loginAs(const QString& id, const QString& name) {
        // Both the security component, bound to this test's connection, and the login context get
        // the operator, since MainWindow is given both.
        security.setDatabaseConnection(data->connectionName());
        security.setLogin(id, name, "系统默认", "");
        login.SetLoginContext(id, name, "系统默认", "", "", "", "");
    }

    // Members are destroyed in reverse order, so security and context go before the data and the
    // database they were built on.
    TestDatabase database{Engine::Sqlite};
    std::unique_ptr<DmData> data;
    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
    SecurityComponent security;
};

TEST_F(MaintenanceWindowTest, EveryMenuKeyIsRegistered) {
    registerMaintenanceWindows();
    for (const char* key : {"TFrmBackup", "CompactAndRepair", "TFrmDataCheck", "TFrmTools", "TFrmRebuild"})
        EXPECT_TRUE(isWindowRegistered(key)) << key;
}

TEST_F(MaintenanceWindowTest, BackupIntoAFolderAndRefuseARestoreOfAText) {
    BackupWindow window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), "数据备份与恢复");
    ASSERT_NE(button(window, "恢  复"), nullptr);
    ASSERT_NE(window.findChild<QAction*>("close"), nullptr);

    // With no folder chosen the backup stops at the warning to pick a folder first.
    click(window, "备  份");
    EXPECT_EQ(dialogs.texts(), QStringList{"请先选取数据文件存放路径!"});

    QTemporaryDir folder;
    // A file that is not a backup is placed in the folder so the list can be seen to show it as
    // well as the new backup.
    writeFileBytes(QDir(folder.path()).filePath("说明.txt"), "备份文件夹\n");
    window.folderBox()->setText(folder.path());
    dialogs.clear();
    click(window, "备  份");
    // The backup is named by the fixed prefix followed by the clock as yyyyMMddhhmm, which with
    // the fixed clock gives 202603151655.
    const QString backup = QDir(folder.path()).filePath("ZoDAVAvo202603151655.MDb");
    EXPECT_EQ(dialogs.texts(), QStringList{"备份成功!文件名为" + QDir::toNativeSeparators(backup)});
    EXPECT_TRUE(QFile::exists(backup));
    QStringList listed;
    for (int i = 0; i < window.fileList()->count(); ++i)
        listed << window.fileList()->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"ZoDAVAvo202603151655.MDb", "说明.txt"}));
    // A backup by hand counts as the last good one.
    EXPECT_EQ(window.autoBackupBox()->statusLabel()->text(), "上次备份：今天 16:55");
    screenshot(window, "backup.png");

    // A text file is given a backup-style name with a later time, so the restore has to refuse it
    // for its content and not for its name.
    const QString text = QDir(folder.path()).filePath("ZoDAVAvo202603151700.MDb");
    writeFileBytes(text, "不是数据库\n");
    // chooseRestoreFile stands in for the file picker, so no dialog opens and the restore goes
    // straight to the text file.
    window.chooseRestoreFile = [&] { return text; };
    dialogs.clear();
    click(window, "恢  复");
    // Only the start of the refusal message is fixed; anything after it is left free.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!"))
        << dialogs.texts()[0].toStdString();
}

TEST_F(MaintenanceWindowTest, AutomaticBackupSettingsAreKeptInTheDatabase) {
    BackupWindow window(*context);
    window.show();
    AutoBackupBox& box = *window.autoBackupBox();
    // A company with no stored settings shows the defaults: enabled, no folder, backup on the last
    // close, no daily backup, and keeps of 7 daily and 12 monthly.
    EXPECT_TRUE(box.enabledBox()->isChecked());
    EXPECT_EQ(box.folderBox()->text(), "");
    // An empty folder box shows the company's 备份 subfolder, marked as the default, as its
    // placeholder.
    EXPECT_EQ(box.folderBox()->placeholderText(),
              QDir::toNativeSeparators(QDir(database.folder()).filePath("备份")) + "（默认）");
    EXPECT_TRUE(box.onCloseBox()->isChecked());
    EXPECT_FALSE(box.dailyBox()->isChecked());
    EXPECT_FALSE(box.dailyTimeBox()->isEnabled());
    EXPECT_EQ(box.keepDailyBox()->value(), 7);
    EXPECT_EQ(box.keepMonthlyBox()->value(), 12);
    EXPECT_EQ(box.statusLabel()->text(), "还没有任何数据备份");

    QTemporaryDir usb;
    const QString unplugged = QDir(usb.path()).filePath("拔掉了");
    // Two saves that must be refused: one with neither the close nor the daily time chosen, and
    // one naming a folder under the temporary folder that was never created.
    const struct {
        const char* name;
        QString folder;
        bool onClose;
        bool daily;
        QString warning;
    } refused[] = {
        {"no time chosen", "", false, false, "请至少选择一种自动备份的时间!"},
        {"folder missing", unplugged, true, false,
         "备份文件夹“" + QDir::toNativeSeparators(unplugged) + "”不存在，请重新选择!"},
    };
    // After each refused save, the stored settings must still have the defaults: an empty folder
    // and a backup on the last close.
    for (const auto& r : refused) {
        box.folderBox()->setText(r.folder);
        box.onCloseBox()->setChecked(r.onClose);
        box.dailyBox()->setChecked(r.daily);
        dialogs.clear();
        click(window, "保存设置");
        EXPECT_EQ(dialogs.texts(), QStringList{r.warning}) << r.name;
        const AutoBackupSettings stored = loadAutoBackupSettings(data->cntRemote());
        EXPECT_EQ(stored.folder, "") << r.name;
        EXPECT_TRUE(stored.onLastClose) << r.name;
    }

    // The folder is typed with native separators, yet the settings read back below return it in
    // the form QTemporaryDir gives.
    box.folderBox()->setText(QDir::toNativeSeparators(usb.path()));
    box.onCloseBox()->setChecked(false);
    box.dailyBox()->setChecked(true);
    // Ticking the daily box enables the time box, which starts out disabled.
    EXPECT_TRUE(box.dailyTimeBox()->isEnabled());
    box.dailyTimeBox()->setTime(QTime(12, 30));
    box.keepDailyBox()->setValue(5);
    box.keepMonthlyBox()->setValue(3);
    dialogs.clear();
    click(window, "保存设置");
    EXPECT_EQ(dialogs.texts(), QStringList{"自动备份设置已保存"});
    screenshot(window, "backup-settings.png");

    // Another workstation opening the window sees the same settings.
    BackupWindow other(*context);
    // A second window reads the settings from the database, not from the first window's boxes.
    const AutoBackupSettings shown = other.autoBackupBox()->settings();
    EXPECT_EQ(shown.folder, usb.path());
    EXPECT_FALSE(shown.onLastClose);
    EXPECT_TRUE(shown.daily);
    EXPECT_EQ(shown.dailyAt, QTime(12, 30));
    EXPECT_EQ(shown.keepDaily, 5);
    EXPECT_EQ(shown.keepMonthly, 3);

    // Unticking the master switch disables each detail box; saving then stores enabled as false.
    box.enabledBox()->setChecked(false);
    for (QWidget* detail : std::initializer_list<QWidget*>{box.folderBox(), box.onCloseBox(),
                                                           box.dailyTimeBox(), box.keepDailyBox()})
        EXPECT_FALSE(detail->isEnabled()) << detail->objectName().toStdString();
    dialogs.clear();
    click(window, "保存设置");
    EXPECT_FALSE(loadAutoBackupSettings(data->cntRemote()).enabled);
}

TEST_F(MaintenanceWindowTest, StatusBarTellsTheBackupAgeAndWarnsInRed) {
    registerMaintenanceWindows();
    loginAs("0001", "系统管理员");
    MainWindow window(*context, security);
    // installAutoBackup places the backup panel in the main window's status bar and returns it.
    BackupStatusPanel* panel = installAutoBackup(window);
    window.resize(1280, 600);
    window.show();
    EXPECT_EQ(panel->parentWidget(), window.statusBar());
    // With no backup recorded the panel warns from the start.
    EXPECT_EQ(panel->text(), "还没有任何数据备份");
    EXPECT_TRUE(panel->warns());
    // The program counts among the running workstations from its start.
    window.findChild<AutoBackupRunner*>()->finishAside();
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM AutoBackupStation").toInt(), 1);

    // The backup is recorded at 12:30 and the clock is then moved back to 16:55, so the panel
    // reports a backup from earlier the same day without a warning and with no style sheet.
    setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(12, 30)));
    recordBackup(data->cntRemote(), BackupKind::Automatic, "/备份/ZoDAVAvo202603151230.MDb", "");
    setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(16, 55)));
    panel->refresh();
    EXPECT_EQ(panel->text(), "上次备份：今天 12:30");
    EXPECT_FALSE(panel->warns());
    EXPECT_EQ(panel->styleSheet(), "");

    const QString reason = "备份文件夹“E:\\备份”不存在或无法访问";
    // An empty file name together with a reason is recorded as a failure; the panel then names the
    // time of the record, 16:55, and the reason, in red.
    recordBackup(data->cntRemote(), BackupKind::Automatic, "", reason);
    panel->refresh();
    EXPECT_EQ(panel->accessibleName(), "自动备份失败（今天 16:55）：" + reason);
    EXPECT_TRUE(panel->toolTip().startsWith(panel->accessibleName()));
    EXPECT_TRUE(panel->warns());
    EXPECT_TRUE(panel->styleSheet().contains("#c00000"));
    QApplication::processEvents(); // the bar lays the longer text out
    EXPECT_GE(panel->width(), panel->sizeHint().width());
    screenshot(*window.statusBar(), "backup-status.png");

    // A click on the panel opens the registered backup window as a visible top-level window; the
    // test deletes it so it does not stay open for later tests.
    QTest::mouseClick(panel, Qt::LeftButton);
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TFrmBackup" && w->isVisible())
            opened = w;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "数据备份与恢复");
    delete opened;
}

// The zero-delay quit makes exec return almost at once; during that close the backup must be
// written into the default 备份 folder and the workstation row removed.
TEST_F(MaintenanceWindowTest, QuittingTheLastProgramTakesTheBackup) {
    loginAs("0001", "系统管理员");
    MainWindow window(*context, security);
    installAutoBackup(window);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(QDir(QDir(database.folder()).filePath("备份")).entryList(QDir::Files),
              QStringList{"ZoDAVAvo202603151655.MDb"});
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM AutoBackupStation").toInt(), 0);
}

// The wait at the close can be skipped: the operator is told that no backup
// was made, and the status bar of the next start will say why.
TEST_F(MaintenanceWindowTest, SkippingTheBackupAtCloseWarnsThatNoneWasMade) {
    loginAs("0001", "系统管理员");
    MainWindow window(*context, security);
    installAutoBackup(window);
    auto* runner = window.findChild<AutoBackupRunner*>();
    ASSERT_NE(runner, nullptr);
    // As the note's "取消" does, before the thread has copied anything.
    QObject::connect(runner, &AutoBackupRunner::backupStarted, runner, &AutoBackupRunner::cancel);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(dialogs.texts(), QStringList{"退出时的自动备份已取消，本次没有备份数据。"});
    EXPECT_TRUE(
        QDir(QDir(database.folder()).filePath("备份")).entryList({"ZoDAVAvo*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(backupHealth(data->cntRemote(), currentDateTime()).warning);
}

// "取消" in the backup window's progress display stops the backup; nothing
// is left in the folder and the message says so.
TEST_F(MaintenanceWindowTest, CancelledBackupLeavesNothing) {
    BackupWindow window(*context);
    window.show();
    QTemporaryDir folder;
    window.folderBox()->setText(folder.path());
    // The timer can only fire while events are processed inside the click, so it finds the
    // progress dialog of the backup that is running and cancels it.
    QTimer::singleShot(0, &window, [&window] {
        auto* progress = window.findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        progress->cancel();
    });
    click(window, "备  份");
    EXPECT_EQ(dialogs.texts(), QStringList{"备份已取消，当前数据没有改变"});
    // Hidden files are listed as well, so a leftover part-written file would also fail the check.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The daily backup is copied and checked on a thread of its own: the tick
// returns at once, and the status bar tells of the backup when it is done.
TEST_F(MaintenanceWindowTest, TheDailyBackupRunsBesideTheWindow) {
    loginAs("0001", "系统管理员");
    MainWindow window(*context, security);
    BackupStatusPanel* panel = installAutoBackup(window);
    auto* runner = window.findChild<AutoBackupRunner*>();
    ASSERT_NE(runner, nullptr);
    runner->finishAside(); // the check-in at start: a tick meanwhile is skipped
    // Daily backup is switched on in the database for 16:00, which is earlier than the fixed
    // clock, so the next tick is due to back up.
    AutoBackupSettings settings = loadAutoBackupSettings(data->cntRemote());
    settings.daily = true;
    settings.dailyAt = QTime(16, 0);
    saveAutoBackupSettings(data->cntRemote(), settings);

    QSignalSpy done(runner, &AutoBackupRunner::backupDone);
    runner->tick();
    runner->tick(); // a tick while the backup runs starts no second one
    // The count is checked first because the backup may already have finished, in which case wait
    // would miss the signal; otherwise the wait is up to 30 s.
    ASSERT_TRUE(done.count() == 1 || done.wait(30000));
    // A short wait gives a second backup, if one had started, time to report before the count is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(QDir(QDir(database.folder()).filePath("备份")).entryList(QDir::Files),
              QStringList{"ZoDAVAvo202603151655.MDb"});
    EXPECT_EQ(panel->text(), "上次备份：今天 16:55");
    runner->tick(); // done for today
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 1);
}

// While the daily backup runs, the status bar says so, and a click on it
// offers to cancel it; a cancelled backup is logged as a failure, so the
// status bar then warns.
TEST_F(MaintenanceWindowTest, TheDailyBackupIsCancelledFromTheStatusBar) {
    loginAs("0001", "系统管理员");
    MainWindow window(*context, security);
    BackupStatusPanel* panel = installAutoBackup(window);
    auto* runner = window.findChild<AutoBackupRunner*>();
    ASSERT_NE(runner, nullptr);
    AutoBackupSettings settings = loadAutoBackupSettings(data->cntRemote());
    settings.daily = true;
    settings.dailyAt = QTime(16, 0);
    saveAutoBackupSettings(data->cntRemote(), settings);
    window.show();
    runner->finishAside(); // the check-in at start: a tick meanwhile is skipped

    QString shownWhileRunning;
    // Runs when the backup starts: it records the panel text, queues a yes for the question, then
    // clicks the panel, which asks whether to cancel.
    QObject::connect(runner, &AutoBackupRunner::backupStarted, panel, [&] {
        shownWhileRunning = panel->text();
        dialogs.answer(true);
        QTest::mouseClick(panel, Qt::LeftButton);
    });
    QSignalSpy done(runner, &AutoBackupRunner::backupDone);
    runner->tick();
    // Even a cancelled backup ends with backupDone, which the test waits on before it checks that
    // no file exists and that the panel warns.
    ASSERT_TRUE(done.count() == 1 || done.wait(30000));
    QTest::qWait(50);
    EXPECT_EQ(shownWhileRunning, "正在自动备份数据……");
    EXPECT_EQ(dialogs.texts(), QStringList{"正在自动备份数据，要取消吗？取消后本次没有备份数据。"});
    EXPECT_TRUE(
        QDir(QDir(database.folder()).filePath("备份")).entryList({"ZoDAVAvo*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(panel->warns());
    EXPECT_TRUE(panel->accessibleName().contains("取消")) << panel->accessibleName().toStdString();
}

TEST_F(MaintenanceWindowTest, StatusBarClickNeedsTheBackupRight) {
    registerMaintenanceWindows();
    // The operator is given only the rights list {"N37"}, and the test expects that list not to
    // allow the backup window.
    addOperator(data->cntRemote(), "0002", "张会计", "", {"N37"});
    loginAs("0002", "张会计");
    MainWindow window(*context, security);
    BackupStatusPanel* panel = installAutoBackup(window);
    window.show();
    QTest::mouseClick(panel, Qt::LeftButton);
    // The click is refused with the no-permission message, and no backup window becomes visible.
    EXPECT_EQ(dialogs.texts(), QStringList{"此用户无此操作权限，请修改权限设置或切换别的用户"});
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "TFrmBackup" && w->isVisible());
}

TEST_F(MaintenanceWindowTest, DataCheckListsProblemRows) {
    // A single detail row is inserted by hand; the first bill check must report it as exactly one
    // row in the grid.
    runSql(data->cntRemote(),
           "INSERT INTO CRBillD (BillNo, Goods_no, Qty) VALUES ('LL2026031000010001', 'G9', 1)");
    DataCheckWindow window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), "数据一致性校验");
    for (const char* caption :
         {"单据的完整性与正确性校验02", "数据库的数据修复", "总库存与分仓库库存校验", "关闭"})
        EXPECT_NE(button(window, caption), nullptr) << caption;
    click(window, "单据的完整性与正确性校验01");
    EXPECT_EQ(dialogs.texts(), QStringList{"数据检验完毕"});
    EXPECT_EQ(window.grid()->model()->rowCount(), 1);
    screenshot(window, "datacheck.png");
}

TEST_F(MaintenanceWindowTest, ToolSaysWhenTheBillDoesNotExist) {
    ToolsWindow window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), "系统维护工具");
    ASSERT_NE(button(window, "关闭"), nullptr);
    // The bill number is typed with spaces around it, and the message quotes it trimmed.
    window.billNoBox()->setText(" FH2004010400010001 ");
    click(window, "执行删除");
    EXPECT_EQ(dialogs.texts(), QStringList{"该FH2004010400010001单据不存在，请重新输入单据号！"});
    screenshot(window, "tools.png");
}

TEST_F(MaintenanceWindowTest, RebuildAnsweredNoChangesNothing) {
    runSql(data->cntRemote(), "INSERT INTO CRBillM (BillNo) VALUES ('LL2026031000010001')");
    runSql(data->cntRemote(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('0001', '客户')");
    RebuildWindow window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), "系统数据重建");
    const auto radios = window.findChildren<QRadioButton*>();
    // The window must offer exactly 12 radio buttons; every one labelled 不保留 is checked, which
    // clears keepCustomers.
    ASSERT_EQ(radios.size(), 12);
    for (QRadioButton* r : radios)
        if (r->text() == "不保留")
            r->setChecked(true);
    EXPECT_FALSE(window.choices().keepCustomers);
    // A no to the confirmation must leave both the bill and the customer row in place.
    dialogs.answer(false);
    click(window, "开始重建");
    EXPECT_EQ(dialogs.texts(), QStringList{"系统数据重建将删除所有单据和明细帐，确定吗？"});
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM CRBillM").toInt(), 1);
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM Cust").toInt(), 1);
    screenshot(window, "rebuild.png");
}

} // namespace
} // namespace qv::test
