#include "core/clock.h"
#include "core/sql.h"
#include "maintenance/ui/backupwindow.h"
#include "maintenance/ui/datacheckwindow.h"
#include "maintenance/ui/maintenancewindows.h"
#include "maintenance/ui/rebuildwindow.h"
#include "maintenance/ui/toolswindow.h"
#include "mainwindow/ui/windowregistry.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

namespace qv::test {
namespace {

QPushButton* button(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void click(QWidget& window, const QString& caption) {
    QPushButton* b = button(window, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    b->click();
}

// Grabs a window for a look by eye when QUORVEL_SCREENSHOTS names a folder.
void screenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name));
}

class MaintenanceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = database.open();
        context = std::make_unique<AppContext>(AppContext{*data, login, dialogs});
        setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(16, 55)));
    }
    void TearDown() override { setFixedDateTimeForTests({}); }

    TestDatabase database{Engine::Sqlite};
    std::unique_ptr<DmData> data;
    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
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

    click(window, "备  份");
    EXPECT_EQ(dialogs.texts(), QStringList{"请先选取数据文件存放路径!"});

    QTemporaryDir folder;
    writeFileBytes(QDir(folder.path()).filePath("说明.txt"), "备份文件夹\n");
    window.folderBox()->setText(folder.path());
    dialogs.clear();
    click(window, "备  份");
    const QString backup = QDir(folder.path()).filePath("ZoDAVAvo202603151655.MDb");
    EXPECT_EQ(dialogs.texts(), QStringList{"备份成功!文件名为" + QDir::toNativeSeparators(backup)});
    EXPECT_TRUE(QFile::exists(backup));
    QStringList listed;
    for (int i = 0; i < window.fileList()->count(); ++i)
        listed << window.fileList()->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"ZoDAVAvo202603151655.MDb", "说明.txt"}));
    screenshot(window, "backup.png");

    const QString text = QDir(folder.path()).filePath("ZoDAVAvo202603151700.MDb");
    writeFileBytes(text, "不是数据库\n");
    window.chooseRestoreFile = [&] { return text; };
    dialogs.clear();
    click(window, "恢  复");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!"))
        << dialogs.texts()[0].toStdString();
}

TEST_F(MaintenanceWindowTest, DataCheckListsProblemRows) {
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
    ASSERT_EQ(radios.size(), 10);
    for (QRadioButton* r : radios)
        if (r->text() == "不保留")
            r->setChecked(true);
    EXPECT_FALSE(window.choices().keepCustomers);
    dialogs.answer(false);
    click(window, "开始重建");
    EXPECT_EQ(dialogs.texts(), QStringList{"系统数据重建将删除所有单据和明细帐，确定吗？"});
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM CRBillM").toInt(), 1);
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM Cust").toInt(), 1);
    screenshot(window, "rebuild.png");
}

} // namespace
} // namespace qv::test
