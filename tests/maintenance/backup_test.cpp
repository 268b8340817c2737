#include "core/clock.h"
#include "core/databasefile.h"
#include "core/schema.h"
#include "core/sql.h"
#include "foreign_session.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/sqlitefiles.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace qv::test {
namespace {

const QDateTime kBackupTime(QDate(2004, 2, 22), QTime(16, 55, 30));
const QString kNotABackup = "不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!";

TEST(BackupName, FollowsTheTimeStampRule) {
    EXPECT_EQ(backupFileName(kBackupTime), "ZoDAVAvo200402221655.MDb");
    EXPECT_EQ(backupFileName(kBackupTime, ".backup"), "ZoDAVAvo200402221655.backup");
    EXPECT_EQ(backupFileName(QDateTime(QDate(2026, 1, 5), QTime(7, 3))), "ZoDAVAvo202601050703.MDb");
    EXPECT_TRUE(isBackupFileName("/备份/ZoDAVAvo200402221655.MDb"));
    EXPECT_TRUE(isBackupFileName("ZoDAVAvo.MDb"));
    EXPECT_FALSE(isBackupFileName("/备份/zodavavo200402221655.MDb"));
    EXPECT_FALSE(isBackupFileName("/ZoDAVAvo/backup.MDb"));
}

TEST(BackupName, SafetyCopiesNeverOverwrite) {
    QTemporaryDir folder;
    const QString first = freeBackupPath(folder.path(), kBackupTime);
    EXPECT_EQ(QFileInfo(first).fileName(), "ZoDAVAvo200402221655.MDb");
    writeFileBytes(first, "x");
    EXPECT_EQ(QFileInfo(freeBackupPath(folder.path(), kBackupTime)).fileName(), "ZoDAVAvo200402221655-2.MDb");
}

class BackupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        setFixedDateTimeForTests(kBackupTime);
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '备份前的仓库')");
    }
    void TearDown() override {
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    BackupController controller() { return BackupController(data(), dialogs); }
    QString stockNames() {
        QStringList names;
        QSqlQuery q = runSql(db(), "SELECT Stock_name FROM stockCode ORDER BY Stock_no");
        while (q.next())
            names << q.value(0).toString();
        return names.join(',');
    }
    // What must stay unchanged when a restore is refused: the file itself on
    // SQLite, the data on a server.
    QString liveFingerprint() {
        return isPostgres() ? stockNames() : fileSha256(database().link().databasePath);
    }
    QString extension() const { return isPostgres() ? ".backup" : ".MDb"; }

    // A dump of the server database as it stands, unchecked.
    void dumpAsIs(const QString& target) {
        const DataLink link = database().link();
        QProcess dump;
        dump.start("pg_dump",
                   {"--format=custom", "--host=" + link.host, "--port=" + QString::number(link.port),
                    "--username=" + link.userName, "--file=" + target, link.databaseName});
        ASSERT_TRUE(dump.waitForFinished(60000));
        ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    }
    static void setVersionInFile(const QString& path, int version) {
        {
            QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "version-setter");
            file.setDatabaseName(path);
            ASSERT_TRUE(file.open());
            runSql(file, "UPDATE SchemaVersion SET Version = :v", {{"v", version}});
            file.close();
        }
        QSqlDatabase::removeDatabase("version-setter");
    }

    RecordingDialogs dialogs;
    QTemporaryDir backups;
};

TEST_P(BackupTest, RoundTripBringsTheDataBack) {
    const QString file = controller().backup(backups.path());
    ASSERT_FALSE(file.isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(file).fileName(), "ZoDAVAvo200402221655" + extension());
    EXPECT_EQ(dialogs.texts(), QStringList{"备份成功!文件名为" + QDir::toNativeSeparators(file)});
    if (!isPostgres()) {
        EXPECT_EQ(recogniseDatabaseFile(file, true).state, DatabaseState::Ours);
    }

    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0002', '备份后新增')");
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_TRUE(controller().restore(file));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"恢复将用所选备份覆盖当前的全部数据，确定吗？", "数据恢复成功!"}));
    EXPECT_EQ(stockNames(), "备份前的仓库");

    // The data replaced is kept as a backup of its own, restorable in turn.
    const QStringList safety = QDir(controller().safetyFolder()).entryList({"ZoDAVAvo2004*"}, QDir::Files);
    ASSERT_EQ(safety.size(), 1) << safety.join(' ').toStdString();
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_TRUE(controller().restore(QDir(controller().safetyFolder()).filePath(safety.first())));
    EXPECT_EQ(stockNames(), "备份后改过,备份后新增");
}

TEST_P(BackupTest, NoFolderChosenIsAWarning) {
    EXPECT_TRUE(controller().backup("").isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"请先选取数据文件存放路径!"});
}

TEST_P(BackupTest, RestoreRefusesWhatIsNotAnIntactBackupOfOurs) {
    const QString good = controller().backup(backups.path());
    ASSERT_FALSE(good.isEmpty());
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();

    // A backup of a newer program version.
    const QString newerPath = QDir(backups.path()).filePath("ZoDAVAvo199901010000" + extension());
    runSql(db(), "UPDATE SchemaVersion SET Version = 999");
    if (isPostgres()) {
        dumpAsIs(newerPath);
    } else {
        ASSERT_TRUE(QFile::copy(good, newerPath));
        setVersionInFile(newerPath, 999);
    }
    runSql(db(), "UPDATE SchemaVersion SET Version = :v", {{"v", schema::latestVersion()}});

    const struct {
        const char* name;
        QString fileName;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"lower-case name", "zodavavo200402221655" + extension(), bytes, ""},
        {"text file", "ZoDAVAvo200402221656" + extension(), "这只是一个文本文件\n", "不是有效的"},
        {"truncated backup", "ZoDAVAvo200402221657" + extension(), bytes.left(bytes.size() / 2), ""},
        {"newer version", QFileInfo(newerPath).fileName(), {}, "比本程序新"},
    };
    dialogs.clear();
    for (const auto& c : cases) {
        const QString path = QDir(backups.path()).filePath(c.fileName);
        if (!c.content.isEmpty())
            writeFileBytes(path, c.content);
        const QString before = liveFingerprint();
        dialogs.clear();
        EXPECT_FALSE(controller().restore(path)) << c.name;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.name << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(dialogs.texts().first().startsWith(kNotABackup)) << c.name;
        EXPECT_TRUE(dialogs.texts().first().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << dialogs.texts().first().toStdString();
        EXPECT_EQ(liveFingerprint(), before) << c.name;
        EXPECT_TRUE(QDir(controller().safetyFolder()).entryList({"ZoDAVAvo2004*"}, QDir::Files).isEmpty())
            << c.name;
    }
    EXPECT_EQ(stockNames(), "备份前的仓库");
}

TEST_P(BackupTest, RestoreAnsweredNoChangesNothing) {
    const QString file = controller().backup(backups.path());
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    const QString before = liveFingerprint();
    dialogs.clear();
    dialogs.answer(false);
    EXPECT_FALSE(controller().restore(file));
    EXPECT_EQ(dialogs.texts(), QStringList{"恢复将用所选备份覆盖当前的全部数据，确定吗？"});
    EXPECT_EQ(liveFingerprint(), before);
    dialogs.clear();
    EXPECT_FALSE(controller().restore("")); // a cancelled choice does nothing at all
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(BackupTest, RestoreIsRefusedWhileAnotherConnectionUsesTheDatabase) {
    const QString file = controller().backup(backups.path());
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    // On a server the program's own windows do not count; another
    // workstation's session does.
    auto own = data().newOwnConnection();
    std::optional<ForeignSession> foreign;
    if (isPostgres())
        foreign.emplace(database().link());
    else
        own->OpenOwnConnection(false);
    const QSqlDatabase other = isPostgres() ? foreign->db() : own->database();
    EXPECT_EQ(sqlScalar(other, "SELECT count(*) FROM stockCode").toInt(), 1);
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_FALSE(controller().restore(file));
    EXPECT_TRUE(dialogs.texts().last().contains("正在使用数据库"))
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(stockNames(), "备份后改过");
    EXPECT_EQ(sqlScalar(other, "SELECT Stock_name FROM stockCode").toString(), "备份后改过");
}

TEST_P(BackupTest, CompactionKeepsEveryRowAndShrinksTheFile) {
    {
        Transaction tx(db());
        for (int i = 0; i < 4000; ++i)
            runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name, Remark) VALUES (:no, :name, :remark)",
                   {{"no", QString::number(100000 + i)}, {"name", "客户"}, {"remark", QString(40, u'备')}});
        tx.commit();
    }
    runSql(db(), "DELETE FROM Cust WHERE Cust_No >= '100100'");
    const auto counts = [&] {
        QStringList figures;
        for (const char* table : {"Cust", "stockCode", "Users", "DanWei", "SchemaVersion"})
            figures << sqlScalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(table)).toString();
        return figures;
    };
    const QStringList before = counts();
    execDirect(db(), isPostgres() ? "SELECT 1" : "PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 sizeBefore = isPostgres() ? 0 : QFileInfo(database().link().databasePath).size();

    dialogs.answer(true);
    EXPECT_TRUE(controller().compact()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"此操作系统独占数据库，其他人员必须退出系统",
                           "执行此操作前必须先进行数据备份!,现在执行吗？", "压缩与修复成功"}));
    EXPECT_EQ(counts(), before);
    if (isPostgres())
        return;
    EXPECT_LT(QFileInfo(database().link().databasePath).size(), sizeBefore / 2);
    EXPECT_GT(sqlScalar(db(), "SELECT count(*) FROM sqlite_stat1").toInt(), 0);
    EXPECT_EQ(sqlScalar(db(), "PRAGMA journal_mode").toString().toLower(), "wal");
    EXPECT_TRUE(QDir(database().folder()).entryList({"ZoDAVAvo2*", "~*"}, QDir::Files).isEmpty());
}

TEST_P(BackupTest, CompactionAnsweredNoLeavesTheConnectionAndFile) {
    const QString before = liveFingerprint();
    dialogs.answer(false);
    EXPECT_FALSE(controller().compact());
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(liveFingerprint(), before);
    EXPECT_EQ(stockNames(), "备份前的仓库");
}

QV_INSTANTIATE_FOR_ENGINES(BackupTest);

} // namespace
} // namespace qv::test
