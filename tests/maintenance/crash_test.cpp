/*
 * Checks that restore, compaction and backup, each run in the helper process, leave the database
 * whole when killed at a random moment or when another process uses the database.
 * killAtRandomMoments first times one uninterrupted helper run on a copy of the template folder.
 * It then repeats kRuns times on fresh copies: start the helper, sleep a random time within that
 * duration, kill it, and check the folder. whatItHolds names the complete data set found, which
 * fillDatabase marks by the name tag on every row, and brokenBackups lists any backup-named file
 * that fails recognition. The last two tests start a long-lived helper mode (hold, churn) and wait
 * for its first output line before running the maintenance step.
 */
#include "core/databasefile.h"
#include "core/datalink.h"
#include "core/sql.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>

namespace qv::test {
namespace {

// Each kill test runs the helper this many times, each on its own copy, and prints how often each
// outcome occurred.
constexpr int kRuns = 50;
// whatItHolds answers "old" or "new" only when exactly this many rows carry one tag and none carry
// the other.
constexpr int kRows = 3000;

QString helper() {
    // The helper executable is looked up in the test executable's own directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath("maintenance_crash_helper");
}

// A database with kRows customers whose names all carry tag.
void fillDatabase(const TestDatabase& database, const QString& tag) {
    auto data = database.open();
    // All kRows inserts commit together, so a filled database holds the whole tagged set.
    Transaction tx(data->cntRemote());
    for (int i = 0; i < kRows; ++i)
        runSql(data->cntRemote(),
               "INSERT INTO Cust (Cust_No, Cust_Name, Remark) VALUES (:no, :name, :remark)",
               {{"no", QString::number(100000 + i)}, {"name", tag}, {"remark", QString(60, u'料')}});
    tx.commit();
}

void copyFolder(const QString& from, const QString& to) {
    // Only plain files are copied, not subfolders; QFile::copy does not overwrite an existing
    // target, so the destination is expected to be empty.
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// Which whole data set the database holds when the program opens it:
// "old", "new", or what is wrong.
QString whatItHolds(const QString& folder) {
    std::unique_ptr<DmData> data;
    try {
        // The folder is opened the way the program opens it, through its data link; a throw from
        // the constructor becomes a "does not open" outcome instead of failing the test here.
        data = std::make_unique<DmData>(readDataLink(dataLinkPath(folder)), "crash-check");
    } catch (const std::exception& e) {
        return QStringLiteral("does not open: ") + QString::fromUtf8(e.what());
    }
    // Integrity comes first, so a damaged file reports the check's own text rather than row
    // counts.
    const QString integrity = sqlScalar(data->cntRemote(), "PRAGMA integrity_check").toString();
    if (integrity != QLatin1String("ok"))
        return "damaged: " + integrity;
    const int old = sqlScalar(data->cntRemote(), "SELECT count(*) FROM Cust WHERE Cust_Name = '旧'").toInt();
    const int fresh =
        sqlScalar(data->cntRemote(), "SELECT count(*) FROM Cust WHERE Cust_Name = '新'").toInt();
    // One set complete and the other absent; anything else, including an incomplete single set, is
    // reported as mixed with both counts.
    if (old == kRows && fresh == 0)
        return "old";
    if (fresh == kRows && old == 0)
        return "new";
    return QStringLiteral("mixed: %1 old, %2 new").arg(old).arg(fresh);
}

// A backup file in folder holding the new data set.
QString newBackup(const QString& folder) {
    TestDatabase source(Engine::Sqlite);
    fillDatabase(source, "新");
    // The name matches the ZoDAVAvo* pattern that brokenBackups scans, so this file is checked
    // after the runs too.
    const QString backup = QDir(folder).filePath("ZoDAVAvo202601010000.MDb");
    EXPECT_TRUE(QFile::copy(source.link().databasePath, backup));
    return backup;
}

// Runs the helper once to the end and returns how long it took.
qint64 fullRun(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess run;
    run.start(helper(), args);
    // An uninterrupted run gets at most 60 seconds, and the measured time includes process
    // start-up.
    EXPECT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // This time bounds the random kill moments used by killAtRandomMoments.
    return timer.elapsed();
}

// The files in folder and its "备份" folder that carry a backup's name (the
// live database among them) and do not pass the integrity check: a kill may
// leave scratch files, never a damaged file that looks like a backup.
QStringList brokenBackups(const QString& folder) {
    QStringList broken;
    for (const QString& dir : {folder, QDir(folder).filePath("备份")}) {
        // QDir::Hidden adds hidden files, so no backup-named file is skipped.
        for (const QString& name : QDir(dir).entryList({"ZoDAVAvo*"}, QDir::Files | QDir::Hidden)) {
            // SQLite's side files are not database files and would fail recognition, so they are
            // skipped.
            if (name.endsWith("-wal") || name.endsWith("-shm") || name.endsWith("-journal"))
                continue;
            const DatabaseRecognition found = recogniseDatabaseFile(QDir(dir).filePath(name), true);
            // Anything not recognised as Ours is listed with the refusal text.
            if (found.state != DatabaseState::Ours)
                broken << name + ": " + found.refusal();
        }
    }
    return broken;
}

void killAtRandomMoments(const QString& templateFolder,
                         const std::function<QStringList(const QString&)>& args, const QStringList& allowed) {
    // The timing run works on its own copy, leaving the template unchanged for the kill runs.
    QTemporaryDir probe;
    copyFolder(templateFolder, probe.path());
    const qint64 duration = fullRun(args(probe.path()));
    QMap<QString, int> outcomes;
    for (int i = 0; i < kRuns; ++i) {
        QTemporaryDir folder;
        copyFolder(templateFolder, folder.path());
        QProcess run;
        run.start(helper(), args(folder.path()));
        ASSERT_TRUE(run.waitForStarted());
        // bounded(n) yields 0 to n-1 ms; the extra 20 ms lets some kills land after the helper has
        // already finished, so the completed outcome is sampled as well.
        QThread::msleep(QRandomGenerator::global()->bounded(static_cast<int>(duration) + 20));
        ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        // The wait's result is ignored; the checks run once the process is gone or ten seconds
        // have passed.
        run.waitForFinished(10000);
        const QString held = whatItHolds(folder.path());
        EXPECT_TRUE(allowed.contains(held)) << "run " << i << ": " << held.toStdString();
        const QStringList broken = brokenBackups(folder.path());
        EXPECT_TRUE(broken.isEmpty()) << "run " << i << ": " << broken.join('\n').toStdString();
        ++outcomes[held];
    }
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::printf("  %s: %d\n", qPrintable(it.key()), it.value());
}

// A kill may leave the old set or the backup's new set, each whole, never a mix; afterwards the
// backup file itself must still pass recognition.
TEST(CrashDuringMaintenance, RestoreKilledAnywhereLeavesOldOrNewWhole) {
    QTemporaryDir backups;
    const QString backup = newBackup(backups.path());

    TestDatabase live(Engine::Sqlite);
    fillDatabase(live, "旧");
    killAtRandomMoments(live.folder(),
                        [&](const QString& folder) {
                            return QStringList{"restore", folder, backup};
                        },
                        {"old", "new"});
    EXPECT_TRUE(brokenBackups(backups.path()).isEmpty());
}

TEST(CrashDuringMaintenance, CompactionKilledAnywhereLeavesTheDataWhole) {
    TestDatabase live(Engine::Sqlite);
    fillDatabase(live, "旧");
    {
        auto data = live.open();
        runSql(data->cntRemote(), "DELETE FROM Cust WHERE Cust_No >= '200000'");
    }
    // Compaction must not change the data, so "old" is the only outcome allowed.
    killAtRandomMoments(live.folder(),
                        [](const QString& folder) {
                            return QStringList{"compact", folder};
                        },
                        {"old"});
}

// Another workstation (here: another process) with the database open would
// go on writing into the replaced file: restore and compaction refuse.
TEST(CrashDuringMaintenance, AnotherProgramWithTheDatabaseOpenStopsRestoreAndCompaction) {
    QTemporaryDir backups;
    const QString backup = newBackup(backups.path());
    TestDatabase live(Engine::Sqlite);
    fillDatabase(live, "旧");

    QProcess holder;
    holder.start(helper(), {"hold", live.folder()});
    // The holder prints "holding" after its query has run on the open database, and keeps it open
    // for 60 seconds.
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    for (const QStringList& args :
         {QStringList{"restore", live.folder(), backup}, QStringList{"compact", live.folder()}}) {
        QProcess run;
        run.start(helper(), args);
        ASSERT_TRUE(run.waitForFinished(60000));
        // Exit code 1 means the helper's step returned a non-ok result; exit code 2 would mean the
        // arguments were not accepted.
        EXPECT_EQ(run.exitCode(), 1) << args.first().toStdString();
        // Both streams are searched: the helper's dialogs write warnings and errors to stderr and
        // info to stdout.
        const QString said = QString::fromUtf8(run.readAllStandardError() + run.readAllStandardOutput());
        EXPECT_TRUE(said.contains("其他工作站或程序正在使用数据库")) << said.toStdString();
    }
    holder.kill();
    holder.waitForFinished();
    // After the holder is gone the old set must still be whole, so neither refused step changed
    // the file.
    EXPECT_EQ(whatItHolds(live.folder()), "old");
}

// The backup reads one snapshot: another program committing as fast as it
// can neither makes it start over nor keeps it from finishing.
TEST(CrashDuringMaintenance, ABackupFinishesWhileAnotherProgramCommitsAsFastAsItCan) {
    TestDatabase live(Engine::Sqlite);
    {
        auto data = live.open();
        Transaction tx(data->cntRemote());
        // 40000 rows with 100-character remarks make the backup take a measurable time while the
        // churn commits.
        for (int i = 0; i < 40000; ++i)
            runSql(data->cntRemote(),
                   "INSERT INTO Cust (Cust_No, Cust_Name, Remark) VALUES (:no, '旧', :remark)",
                   {{"no", QString::number(100000 + i)}, {"remark", QString(100, u'料')}});
        tx.commit();
    }
    QProcess churn;
    churn.start(helper(), {"churn", live.folder()});
    // Churn prints "churning" after its setup insert, so commits are already under way when the
    // backup starts.
    ASSERT_TRUE(churn.waitForReadyRead(20000));
    QTemporaryDir out;
    QProcess backup;
    backup.start(helper(), {"backup", live.folder(), out.path()});
    const bool finished = backup.waitForFinished(120000);
    const QByteArray said = backup.readAllStandardOutput();
    // The backup's output is captured and churn is stopped before any assertion can return from
    // the test.
    churn.kill();
    churn.waitForFinished();
    ASSERT_TRUE(finished);
    EXPECT_EQ(backup.exitCode(), 0) << said.toStdString() << backup.readAllStandardError().toStdString();
    std::printf("  %s", said.constData());
    const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    // Exactly one file means the backup left no scratch or side files in the output folder.
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QString file = QDir(out.path()).filePath(files.first());
    EXPECT_EQ(recogniseDatabaseFile(file, true).state, DatabaseState::Ours);
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "churned-backup");
        copy.setDatabaseName(file);
        ASSERT_TRUE(copy.open());
        // Only rows named like fillDatabase's old set are counted, so churn's own row does not
        // change the expected 40000.
        EXPECT_EQ(sqlScalar(copy, "SELECT count(*) FROM Cust WHERE Cust_Name = '旧'").toInt(), 40000);
        copy.close();
    }
    // removeDatabase comes after the block, once no QSqlDatabase object for the connection is
    // left.
    QSqlDatabase::removeDatabase("churned-backup");
}

} // namespace
} // namespace qv::test
