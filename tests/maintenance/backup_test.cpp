/*
 * Exercises BackupController's backup, restore and compaction against each database engine the
 * fixture is instantiated for. The checks cover file names, the exact dialog texts in order, and
 * that live data stays untouched whenever a step is refused, cancelled or answered no. BackupTest
 * pins the clock to kBackupTime so names are predictable and seeds one stockCode row as the
 * "before" state. It records every dialog through RecordingDialogs, whose scripted answer drives
 * each confirmation. File-only cases compare hashes, inodes and modes and use a helper process
 * that leaves committed rows in a WAL file; server cases compare row contents instead.
 */
#include "core/clock.h"
#include "core/databasefile.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
#include "foreign_session.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/sqlitefiles.h"
#include "reports/interruptiblequery.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace qv::test {
namespace {

// The pinned clock: 2004-02-22 16:55:30 gives the stamp 200402221655 in every expected name, so
// seconds are not part of it.
const QDateTime kBackupTime(QDate(2004, 2, 22), QTime(16, 55, 30));
// Every refused restore's message starts with this text; the reason for the particular refusal
// follows it and is checked separately with contains().
const QString kNotABackup = "不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!";

TEST(BackupName, FollowsTheTimeStampRule) {
    // A name is the fixed prefix, the minute stamp and an extension, which defaults to .MDb unless
    // a second argument replaces it.
    EXPECT_EQ(backupFileName(kBackupTime), "ZoDAVAvo200402221655.MDb");
    EXPECT_EQ(backupFileName(kBackupTime, ".backup"), "ZoDAVAvo200402221655.backup");
    EXPECT_EQ(backupFileName(QDateTime(QDate(2026, 1, 5), QTime(7, 3))), "ZoDAVAvo202601050703.MDb");
    // isBackupFileName judges only the last path component: the prefix is case-sensitive, a bare
    // prefix with no stamp is accepted, and a folder carrying the prefix does not count.
    EXPECT_TRUE(isBackupFileName("/备份/ZoDAVAvo200402221655.MDb"));
    EXPECT_TRUE(isBackupFileName("ZoDAVAvo.MDb"));
    EXPECT_FALSE(isBackupFileName("/备份/zodavavo200402221655.MDb"));
    EXPECT_FALSE(isBackupFileName("/ZoDAVAvo/backup.MDb"));
}

TEST(BackupName, SafetyCopiesNeverOverwrite) {
    QTemporaryDir folder;
    // freeBackupPath gives the plain name while it is free and otherwise inserts -2 before the
    // extension, so two safety copies made in the same minute do not collide.
    const QString first = freeBackupPath(folder.path(), kBackupTime);
    EXPECT_EQ(QFileInfo(first).fileName(), "ZoDAVAvo200402221655.MDb");
    writeFileBytes(first, "x");
    EXPECT_EQ(QFileInfo(freeBackupPath(folder.path(), kBackupTime)).fileName(), "ZoDAVAvo200402221655-2.MDb");
}

class BackupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An engine that is not available is skipped before the database is touched.
        if (IsSkipped())
            return;
        // The clock is fixed before any backup runs, so names use kBackupTime; TearDown clears it
        // with an empty value so later tests see real time.
        setFixedDateTimeForTests(kBackupTime);
        // This row is the state every backup captures; reading "备份前的仓库" afterwards proves a
        // restore brought it back.
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '备份前的仓库')");
    }
    void TearDown() override {
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // Each call builds a fresh controller over the same recorder, so texts from several
    // controllers pile up in one record until clear().
    BackupController controller() { return BackupController(data(), dialogs); }
    // Names are joined in Stock_no order with commas; after the update and the insert of 0002 this
    // reads "备份后改过,备份后新增".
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
        // On SQLite a hash of the file catches any write, even one that stockCode does not show.
        return isPostgres() ? stockNames() : fileSha256(database().link().databasePath);
    }
    QString extension() const { return isPostgres() ? ".backup" : ".MDb"; }

    // A dump of the server database as it stands, unchecked.
    void dumpAsIs(const QString& target) {
        const DataLink link = database().link();
        QProcess dump;
        // The custom format matches the .backup extension. Going straight to pg_dump, rather than
        // through the controller, lets a version-999 dump be produced at all.
        dump.start("pg_dump",
                   {"--format=custom", "--host=" + link.host, "--port=" + QString::number(link.port),
                    "--username=" + link.userName, "--file=" + target, link.databaseName});
        // The dump gets up to 60 seconds; a non-zero exit fails the test and prints pg_dump's
        // error output.
        ASSERT_TRUE(dump.waitForFinished(60000));
        ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    }
    static void setVersionInFile(const QString& path, int version) {
        {
            // The copied file is opened under a connection name of its own so the fixture's
            // connection is left alone.
            QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "version-setter");
            file.setDatabaseName(path);
            ASSERT_TRUE(file.open());
            runSql(file, "UPDATE SchemaVersion SET Version = :v", {{"v", version}});
            file.close();
        }
        // removeDatabase is called only after the inner block has destroyed the last QSqlDatabase
        // handle, because Qt expects no handle to still refer to a connection it removes.
        QSqlDatabase::removeDatabase("version-setter");
    }

    // Records each dialog text and supplies the answer set by answer() to every question.
    RecordingDialogs dialogs;
    // Holds the backups made by a test and is removed with the fixture.
    QTemporaryDir backups;
};

TEST_P(BackupTest, RoundTripBringsTheDataBack) {
    const QString file = controller().backup(backups.path()).file;
    ASSERT_FALSE(file.isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(file).fileName(), "ZoDAVAvo200402221655" + extension());
    // Exactly one success message, naming the file in native separators.
    EXPECT_EQ(dialogs.texts(), QStringList{"备份成功!文件名为" + QDir::toNativeSeparators(file)});
    if (!isPostgres()) {
        // On SQLite the backup is itself a database file that recogniseDatabaseFile accepts as
        // ours.
        EXPECT_EQ(recogniseDatabaseFile(file, true).state, DatabaseState::Ours);
    }

    // Both an update and a new row follow the backup, so the restore must undo a change and drop
    // an insertion.
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0002', '备份后新增')");
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_TRUE(controller().restore(file).ok());
    // The confirmation question comes first, then the success message.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"恢复将用所选备份覆盖当前的全部数据，确定吗？", "数据恢复成功!"}));
    EXPECT_EQ(stockNames(), "备份前的仓库");

    // The data replaced is kept as a backup of its own, restorable in turn.
    const QStringList safety = QDir(controller().safetyFolder()).entryList({"ZoDAVAvo2004*"}, QDir::Files);
    // The fixed clock gives exactly one safety copy with the 2004 stamp.
    ASSERT_EQ(safety.size(), 1) << safety.join(' ').toStdString();
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_TRUE(controller().restore(QDir(controller().safetyFolder()).filePath(safety.first())).ok());
    // Restoring that safety copy brings back the state after the backup, both rows included.
    EXPECT_EQ(stockNames(), "备份后改过,备份后新增");
}

TEST_P(BackupTest, NoFolderChosenIsAWarning) {
    // An empty folder gives a warning and no file.
    EXPECT_TRUE(controller().backup("").file.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"请先选取数据文件存放路径!"});
}

TEST_P(BackupTest, RestoreRefusesWhatIsNotAnIntactBackupOfOurs) {
    const QString good = controller().backup(backups.path()).file;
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
        // On SQLite a copy of the good backup is edited instead, leaving the good file intact.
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
        // Only cases with content are written; the newer-version file, whose content is empty
        // here, was already made above.
        if (!c.content.isEmpty())
            writeFileBytes(path, c.content);
        // The fingerprint is taken before each attempt, so each case is judged on its own.
        const QString before = liveFingerprint();
        dialogs.clear();
        EXPECT_FALSE(controller().restore(path).ok()) << c.name;
        // A refusal gives exactly one message; a recorded confirmation question would make this
        // fail.
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.name << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(dialogs.texts().first().startsWith(kNotABackup)) << c.name;
        EXPECT_TRUE(dialogs.texts().first().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << dialogs.texts().first().toStdString();
        // Neither the live data nor the safety folder changes, so every refusal happens before any
        // copy is made.
        EXPECT_EQ(liveFingerprint(), before) << c.name;
        EXPECT_TRUE(QDir(controller().safetyFolder()).entryList({"ZoDAVAvo2004*"}, QDir::Files).isEmpty())
            << c.name;
    }
    EXPECT_EQ(stockNames(), "备份前的仓库");
}

TEST_P(BackupTest, RestoreAnsweredNoChangesNothing) {
    const QString file = controller().backup(backups.path()).file;
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    const QString before = liveFingerprint();
    dialogs.clear();
    dialogs.answer(false);
    EXPECT_FALSE(controller().restore(file).ok());
    // With a "no" answer only the question is recorded and nothing else follows.
    EXPECT_EQ(dialogs.texts(), QStringList{"恢复将用所选备份覆盖当前的全部数据，确定吗？"});
    EXPECT_EQ(liveFingerprint(), before);
    dialogs.clear();
    EXPECT_FALSE(controller().restore("").ok()); // a cancelled choice does nothing at all
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(BackupTest, RestoreIsRefusedWhileAnotherConnectionUsesTheDatabase) {
    const QString file = controller().backup(backups.path()).file;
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
    // This read proves the other connection really has the database open before the restore is
    // tried.
    EXPECT_EQ(sqlScalar(other, "SELECT count(*) FROM stockCode").toInt(), 1);
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_FALSE(controller().restore(file).ok());
    // The last text names the database as in use.
    EXPECT_TRUE(dialogs.texts().last().contains("正在使用数据库"))
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(stockNames(), "备份后改过");
    // The other connection still sees the data from after the backup, so nothing was replaced
    // under it.
    EXPECT_EQ(sqlScalar(other, "SELECT Stock_name FROM stockCode").toString(), "备份后改过");
}

// A report window's reader keeps its connection in a thread of its own,
// between runs: a restore has it let go, and its next run reads the data
// restored, from the file now in place.
TEST_P(BackupTest, AReportWindowsReaderLetsGoForARestoreAndReadsWhatWasRestored) {
    const QString file = controller().backup(backups.path()).file;
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    InterruptibleQuery reader(data().dataLink(), db());
    const auto readName = [&] {
        reader.start("SELECT Stock_name FROM stockCode", {});
        // The first column of the first row; value() gives an empty result when no row came back.
        return reader.takeRows().rows.value(0).value(0).toString();
    };
    EXPECT_EQ(readName(), "备份后改过");
    dialogs.clear();
    dialogs.answer(true);
    EXPECT_TRUE(controller().restore(file).ok()) << dialogs.texts().join('\n').toStdString();
    // The reader's next run sees the restored name, so it reconnected to the new file rather than
    // keeping the old one.
    EXPECT_EQ(readName(), "备份前的仓库");
    EXPECT_EQ(stockNames(), "备份前的仓库");
    if (!isPostgres()) {
        // The file in place is whole: no write-ahead file of the old one
        // was left behind or taken over.
        EXPECT_EQ(recogniseDatabaseFile(data().dataLink().databasePath, true).state, DatabaseState::Ours);
    }
}

TEST_P(BackupTest, CompactionKeepsEveryRowAndShrinksTheFile) {
    {
        Transaction tx(db());
        // Cust_No runs from 100000 to 103999. The 40-character remark makes each row large, so
        // freed pages dominate the file size.
        for (int i = 0; i < 4000; ++i)
            runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name, Remark) VALUES (:no, :name, :remark)",
                   {{"no", QString::number(100000 + i)}, {"name", "客户"}, {"remark", QString(40, u'备')}});
        tx.commit();
    }
    // The six-digit numbers compare as text, so this deletes the 3900 rows from 100100 up and
    // keeps 100000 to 100099.
    runSql(db(), "DELETE FROM Cust WHERE Cust_No >= '100100'");
    const auto counts = [&] {
        QStringList figures;
        for (const char* table : {"Cust", "stockCode", "Users", "DanWei", "SchemaVersion"})
            figures << sqlScalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(table)).toString();
        return figures;
    };
    const QStringList before = counts();
    // The TRUNCATE checkpoint folds the WAL into the main file, so sizeBefore counts every page.
    // On a server a no-op query keeps the call uniform.
    execDirect(db(), isPostgres() ? "SELECT 1" : "PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 sizeBefore = isPostgres() ? 0 : QFileInfo(database().link().databasePath).size();

    dialogs.answer(true);
    EXPECT_TRUE(controller().compact().ok()) << dialogs.texts().join('\n').toStdString();
    // Three texts: the exclusive-use warning, the backup-first question that the scripted yes
    // answers, then success.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"此操作系统独占数据库，其他人员必须退出系统",
                           "执行此操作前必须先进行数据备份!,现在执行吗？", "压缩与修复成功"}));
    EXPECT_EQ(counts(), before);
    if (isPostgres())
        return;
    // The pages of the 3900 deleted rows are gone, taking the file below half its former size.
    EXPECT_LT(QFileInfo(database().link().databasePath).size(), sizeBefore / 2);
    // sqlite_stat1 has rows, so statistics were gathered during compaction.
    EXPECT_GT(sqlScalar(db(), "SELECT count(*) FROM sqlite_stat1").toInt(), 0);
    EXPECT_EQ(sqlScalar(db(), "PRAGMA journal_mode").toString().toLower(), "wal");
    // No stamped or ~ work files are left in the database folder.
    EXPECT_TRUE(QDir(database().folder()).entryList({"ZoDAVAvo2*", "~*"}, QDir::Files).isEmpty());
}

TEST_P(BackupTest, CompactionAnsweredNoLeavesTheConnectionAndFile) {
    const QString before = liveFingerprint();
    dialogs.answer(false);
    EXPECT_FALSE(controller().compact().ok());
    // Answered no, only the warning and the question are recorded.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(liveFingerprint(), before);
    EXPECT_EQ(stockNames(), "备份前的仓库");
}

// Another program's committed rows may still lie in the backup's WAL file:
// left by a program that was killed, copied along with the file, or still
// held open. Restore brings every one of them, and leaves the chosen file,
// its WAL file and its folder as they were.
TEST_P(BackupTest, RestoreBringsTheRowsCommittedInTheBackupsWalFile) {
    if (isPostgres())
        GTEST_SKIP() << "database files only";
    enum class Source { KilledWriter, CopiedPair, HeldOpen };
    const struct {
        const char* name;
        Source source;
    } cases[] = {
        {"left by a killed writer", Source::KilledWriter},
        {"copied as a pair", Source::CopiedPair},
        {"held open by a running program", Source::HeldOpen},
    };
    // Enough rows that an incomplete copy of the WAL would show in the count.
    constexpr int kCommitted = 500;
    for (const auto& c : cases) {
        // Rows from the previous case are cleared, so each case counts only its own.
        runSql(db(), "DELETE FROM Cust WHERE Cust_Name = '提交在WAL中'");
        QTemporaryDir folder;
        // Each case starts from a fresh verified backup in its own temporary folder.
        const StepResult base = verifiedBackup(data(), folder.path());
        ASSERT_TRUE(base.ok()) << base.detail.toStdString();
        QProcess writer;
        // The helper appends kCommitted rows to the backup, prints "written" and keeps running
        // with the file open.
        writer.start(QDir(QCoreApplication::applicationDirPath()).filePath("maintenance_crash_helper"),
                     {"write", base.file, QString::number(kCommitted)});
        ASSERT_TRUE(writer.waitForReadyRead(60000)) << c.name << writer.readAllStandardError().toStdString();
        ASSERT_EQ(writer.readAllStandardOutput().trimmed(), "written") << c.name;

        QString source = base.file;
        QTemporaryDir pairFolder;
        if (c.source == Source::KilledWriter) {
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            writer.waitForFinished();
        } else if (c.source == Source::CopiedPair) {
            // The pair is copied under another stamped name while the helper still holds the
            // original.
            source = QDir(pairFolder.path()).filePath("ZoDAVAvo202603010000.MDb");
            ASSERT_TRUE(QFile::copy(base.file, source));
            ASSERT_TRUE(QFile::copy(base.file + "-wal", source + "-wal"));
        }
        // A non-empty WAL confirms the rows really sit outside the main file before the restore.
        ASSERT_GT(QFileInfo(source + "-wal").size(), 0) << c.name;
        const QString sourceFolder = QFileInfo(source).absolutePath();
        const auto filesThere = [&] {
            QStringList files = QDir(sourceFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            // The -shm file is left out because any reader may create or rewrite it.
            files.removeAll(QFileInfo(source).fileName() + "-shm");
            return files;
        };
        const QStringList filesBefore = filesThere();
        const QString fileBefore = fileSha256(source);
        const QString walBefore = fileSha256(source + "-wal");

        dialogs.clear();
        dialogs.answer(true);
        const StepResult restored = controller().restore(source);
        EXPECT_TRUE(restored.ok()) << c.name << ": " << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(dialogs.texts().last(), "数据恢复成功!") << c.name;
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM Cust WHERE Cust_Name = '提交在WAL中'").toInt(),
                  kCommitted)
            << c.name;
        // The folder listing, the file and its WAL are all unchanged, so the restore read them
        // without checkpointing into the source.
        EXPECT_EQ(filesThere(), filesBefore) << c.name;
        EXPECT_EQ(fileSha256(source), fileBefore) << c.name;
        EXPECT_EQ(fileSha256(source + "-wal"), walBefore) << c.name;
        // The helper is killed in every case; after a SIGKILL this does nothing more.
        writer.kill();
        writer.waitForFinished();
    }
}

// Once the file has been replaced, a failure must say that the data were
// changed and name the copy taken before; "没有改变" would be a lie.
TEST_P(BackupTest, AFailureAfterTheFileWasReplacedNeverSaysNothingChanged) {
    if (isPostgres())
        GTEST_SKIP() << "database files only";
    const QString file = controller().backup(backups.path()).file;
    ASSERT_FALSE(file.isEmpty());
    const struct {
        const char* name;
        std::function<StepResult(BackupController&)> step;
        const char* said;
    } cases[] = {
        {"restore", [&](BackupController& c) { return c.restore(file); },
         "恢复失败，当前数据已被改变，请用执行前的备份“"},
        {"compaction", [](BackupController& c) { return c.compact(); },
         "压缩失败，当前数据已被改变，请检查数据："},
    };
    for (const auto& c : cases) {
        runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
        BackupController failing = controller();
        // The hook throws after the live file is replaced, which puts the failure past the point
        // of no return.
        failing.afterReplace = [] { throw Error("模拟的打开失败"); };
        dialogs.clear();
        dialogs.answer(true);
        const StepResult result = c.step(failing);
        EXPECT_EQ(result.outcome, StepResult::Outcome::Failed) << c.name;
        EXPECT_TRUE(result.liveChanged) << c.name;
        const QString said = dialogs.texts().last();
        EXPECT_FALSE(said.contains("没有改变")) << c.name << ": " << said.toStdString();
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said))) << c.name << ": " << said.toStdString();
        EXPECT_TRUE(said.contains("模拟的打开失败")) << c.name << ": " << said.toStdString();
        // The data are reopened after each failure so the next case and TearDown work on a usable
        // connection.
        data().reopen();
    }
    // The restore did replace the data; its safety copy holds those it replaced.
    const QStringList safety = QDir(controller().safetyFolder()).entryList({"ZoDAVAvo*"}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(recogniseDatabaseFile(QDir(controller().safetyFolder()).filePath(safety.first()), true).state,
              DatabaseState::Ours);
}

// A backup that runs past its time limit has failed and leaves nothing; a
// restore cancelled after its safety copy leaves the company as it was.
TEST_P(BackupTest, ATimeLimitHitFailsAndCancelLeavesTheCompanyAsItWas) {
    if (isPostgres())
        GTEST_SKIP() << "database files only";
    StepControl late;
    // A deadline of zero has already expired when the backup starts.
    late.deadline = QDeadlineTimer(0);
    const StepResult timedOut = controller().backup(backups.path(), late);
    EXPECT_EQ(timedOut.outcome, StepResult::Outcome::Failed);
    EXPECT_EQ(dialogs.texts(), QStringList{"备份失败，当前数据没有改变：用时超过了限定的时间，已停止"});
    // Not even a hidden partial file remains in the folder.
    EXPECT_TRUE(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString file = controller().backup(backups.path()).file;
    ASSERT_FALSE(file.isEmpty());
    runSql(db(), "UPDATE stockCode SET Stock_name = '备份后改过'");
    const QString safetyFolder = controller().safetyFolder();
    StepControl cancelAfterSafetyCopy;
    // Cancel answers true once a safety copy exists, which lands the cancellation after the copy
    // but before replacement.
    cancelAfterSafetyCopy.cancel = [&] {
        return !QDir(safetyFolder).entryList({"ZoDAVAvo*"}, QDir::Files).isEmpty();
    };
    dialogs.clear();
    dialogs.answer(true);
    const StepResult cancelled = controller().restore(file, cancelAfterSafetyCopy);
    EXPECT_EQ(cancelled.outcome, StepResult::Outcome::Cancelled);
    EXPECT_FALSE(cancelled.liveChanged);
    EXPECT_TRUE(dialogs.texts().last().startsWith("恢复已取消，当前数据没有改变"))
        << dialogs.texts().last().toStdString();
    EXPECT_EQ(stockNames(), "备份后改过");
    // No ~ work files are left in the database folder.
    EXPECT_TRUE(QDir(database().folder()).entryList({"~*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Other accounts that shared the database file must still be let in.
TEST_P(BackupTest, TheReplacedFileKeepsTheModeOfTheOneItReplaces) {
    if (isPostgres())
        GTEST_SKIP() << "database files only";
    const QString file = controller().backup(backups.path()).file;
    ASSERT_FALSE(file.isEmpty());
    // encodeName gives the byte path that the POSIX calls need.
    const QByteArray live = QFile::encodeName(database().link().databasePath);
    const struct {
        const char* name;
        mode_t mode;
        std::function<StepResult()> step;
    } cases[] = {
        {"restore", 0660, [&] { return controller().restore(file); }},
        {"compaction", 0640, [&] { return controller().compact(); }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(live.constData(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(live.constData(), &before), 0);
        dialogs.answer(true);
        ASSERT_TRUE(c.step().ok()) << c.name << dialogs.texts().join('\n').toStdString();
        struct stat after {};
        ASSERT_EQ(::stat(live.constData(), &after), 0);
        // A new inode proves the file was replaced rather than rewritten in place, which is what
        // makes the mode check meaningful.
        EXPECT_NE(after.st_ino, before.st_ino) << c.name << ": the file was not replaced";
        // All permission bits are compared, including setuid, setgid and sticky.
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
    }
}

// Runs each TEST_P once per engine; isPostgres() picks the branch inside each test.
QV_INSTANTIATE_FOR_ENGINES(BackupTest);

} // namespace
} // namespace qv::test
