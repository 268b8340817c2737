/*
 * Tests automatic backup: the rotation rules run as pure functions over backup lists, and
 * AutoBackup runs against a real database with a clock fixed by setFixedDateTimeForTests. Each
 * workstation first calls checkIn to count as running, then decides through closing() at close or
 * tick() for the daily time. Workstations share the AutoBackup lock row, the AutoBackupStation
 * table of running ones and the AutoBackupLog table, which backupHealth turns into a status line.
 * TinyDisk mounts a small tmpfs so that full and read-only disks can be made for real.
 */
#include "core/clock.h"
#include "core/databasefile.h"
#include "core/sql.h"
#include "maintenance/autobackup.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/servertools.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "support/recording_dialogs.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <barrier>
#include <csignal>
#include <functional>
#include <iostream>
#include <thread>

namespace qv::test {
namespace {

// The default 18:00 matches the "...1800" stamps expected in backup names.
QDateTime at(int year, int month, int day, int hour = 18, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(BackupRotation, KeepsTheNewestOfEachRecentDayAndMonth) {
    // Names are the day as MMdd plus the hour, e.g. January 31 at 18:00 is "013118".
    const auto daily = [](QDate from, int days, QList<int> hours = {18}) {
        QList<TakenBackup> list;
        for (int d = 0; d < days; ++d)
            for (int h : hours)
                list << TakenBackup{QDateTime(from.addDays(d), QTime(h, 0)),
                                    from.addDays(d).toString("MMdd") + QString::number(h)};
        return list;
    };
    // Fourteen backups, one on the 15th of each month from 2025-01, named yyyyMM.
    QList<TakenBackup> monthly;
    for (int m = 0; m < 14; ++m)
        monthly << TakenBackup{QDateTime(QDate(2025, 1, 15).addMonths(m), QTime(18, 0)),
                               QDate(2025, 1, 15).addMonths(m).toString("yyyyMM")};

    const struct {
        const char* name;
        QList<TakenBackup> backups;
        int keepDaily;
        int keepMonthly;
        QStringList kept;
    } cases[] = {
        // 40 days up to Feb 9: the last 7 days and January's last day.
        {"forty days",
         daily({2026, 1, 1}, 40),
         7,
         12,
         {"013118", "020318", "020418", "020518", "020618", "020718", "020818", "020918"}},
        {"two a day keep the later", daily({2026, 3, 1}, 3, {9, 18}), 2, 0, {"030218", "030318"}},
        {"no monthly", daily({2026, 1, 25}, 10), 2, 0, {"020218", "020318"}},
        {"fourteen months",
         monthly,
         7,
         12,
         {"202503", "202504", "202505", "202506", "202507", "202508", "202509", "202510", "202511", "202512",
          "202601", "202602"}},
        {"fewer than kept", daily({2026, 3, 1}, 2), 7, 12, {"030118", "030218"}},
    };
    for (const auto& c : cases) {
        // Kept is whatever was not listed for removal; the names sort by date, so sorting gives
        // the expected order.
        const QStringList removed = backupsToRemove(c.backups, c.keepDaily, c.keepMonthly);
        QStringList kept;
        for (const TakenBackup& b : c.backups)
            if (!removed.contains(b.file))
                kept << b.file;
        kept.sort();
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// The workstation's clock decides nothing: a backup is dated by the stamp in
// its name, a second one of the same minute ("-2" ... "-10") counts as later,
// a name without a stamp is never judged, and the one just taken stays.
TEST(BackupRotation, GoesByTheStampInTheNameAndKeepsTheOneJustTaken) {
    // Paths of the form ".../ZoDAVAvo<yyyyMMddHHmm>.MDb"; an empty stamp gives a name with no
    // stamp at all.
    const auto named = [](QStringList stamps) {
        for (QString& s : stamps)
            s = "/备份/ZoDAVAvo" + s + ".MDb";
        return stamps;
    };
    const struct {
        const char* name;
        QStringList files;
        QString justTaken;
        int keepDaily;
        QStringList kept;
    } cases[] = {
        {"clock moved back", named({"202603201800", "202603211800", "202603221800", "202603101800"}),
         named({"202603101800"}).first(), 2, named({"202603101800", "202603211800", "202603221800"})},
        {"same minute", named({"202603101800", "202603101800-9", "202603101800-10"}), "", 1,
         named({"202603101800-10"})},
        {"no stamp", named({"", "202603101800", "202603111800"}), "", 1, named({"", "202603111800"})},
    };
    for (const auto& c : cases) {
        const QStringList removed = backupFilesToRemove(c.files, c.justTaken, c.keepDaily, 0);
        QStringList kept;
        for (const QString& file : c.files)
            if (!removed.contains(file))
                kept << file;
        kept.sort();
        // named() keeps the order it is given, so both sides are sorted before comparing.
        QStringList expected = c.kept;
        expected.sort();
        EXPECT_EQ(kept, expected) << c.name;
    }
}

// A file system of its own, small and mounted only for the test: a full or
// read-only disk that holds even for root. Needs the right to mount.
class TinyDisk {
public:
    // Mounts tmpfs of the given size on the temporary directory; without the right to mount,
    // mounted_ stays false and callers skip.
    explicit TinyDisk(qint64 bytes) {
        mounted_ = run({"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(bytes), "tmpfs", dir_.path()});
    }
    // The body runs before dir_ is destroyed, so the file system is unmounted before the directory
    // is removed.
    ~TinyDisk() {
        if (mounted_)
            QProcess::execute("umount", {dir_.path()});
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    bool makeReadOnly() { return run({"-o", "remount,ro", dir_.path()}); }
    void fill() {
        QFile filler(QDir(dir_.path()).filePath("填满.bin"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KiB blocks until a short write, i.e. until the disk is full; the filler file
        // stays.
        while (filler.write(block) == block.size())
            ;
        filler.close();
    }

private:
    static bool run(const QStringList& args) {
        QProcess mount;
        mount.start("mount", args);
        // Any timeout, crash or non-zero exit counts as failure.
        return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
               mount.exitCode() == 0;
    }
    QTemporaryDir dir_;
    bool mounted_ = false;
};

class AutoBackupTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        // Every test starts at 2026-03-10 18:00 unless it sets the clock itself.
        setFixedDateTimeForTests(at(2026, 3, 10));
    }

    // Load, change, save: any setting that the lambda does not touch keeps its stored value.
    void configure(const std::function<void(AutoBackupSettings&)>& change) {
        AutoBackupSettings s = loadAutoBackupSettings(db());
        change(s);
        saveAutoBackupSettings(db(), s);
    }
    // Computed from the stored settings each time, so it follows a folder set by configure.
    QString folder() { return autoBackupFolder(data().dataLink(), loadAutoBackupSettings(db())); }
    QStringList backupsIn(const QString& dir) {
        // Hidden files are listed too, so a hidden temporary file left behind would show up; names
        // come sorted.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The close of this program as the only workstation, at a moment.
    AutoBackup::Result closeAt(const QDateTime& when) {
        setFixedDateTimeForTests(when);
        AutoBackup backup(data(), "工作站A");
        backup.checkIn();
        return backup.closing();
    }
    // Empty when the backup is intact: a server dump is checked by the server, and a database file
    // must be recognised as ours.
    QString intactRefusal(const QString& file) {
        if (isPostgres())
            return serverDumpRefusal(database().link(), file);
        const DatabaseRecognition found = recogniseDatabaseFile(file, true);
        return found.state == DatabaseState::Ours ? QString() : found.refusal() + "/not ours";
    }
    // The condition is pasted into the SQL as given.
    int logRows(const QString& where = "1 = 1") {
        return sqlScalar(db(), "SELECT count(*) FROM AutoBackupLog WHERE " + where).toInt();
    }
};

TEST_P(AutoBackupTest, LastToCloseBacksUpIntoTheDefaultFolderAndRotationKeepsWhatIsConfigured) {
    const AutoBackupSettings defaults = loadAutoBackupSettings(db());
    EXPECT_TRUE(defaults.enabled);
    EXPECT_TRUE(defaults.onLastClose);
    EXPECT_FALSE(defaults.daily);
    EXPECT_EQ(defaults.keepDaily, 7);
    EXPECT_EQ(defaults.keepMonthly, 12);
    // By default the folder sits beside the database file, or in the PostgreSQL database's folder.
    const QString beside =
        isPostgres() ? database().folder() : QFileInfo(database().link().databasePath).absolutePath();
    EXPECT_EQ(folder(), QDir(beside).filePath("备份"));

    configure([](AutoBackupSettings& s) {
        s.keepDaily = 3;
        s.keepMonthly = 2;
    });
    // A backup taken by hand and someone's own file in the same folder are
    // not the rotation's to remove.
    QDir().mkpath(folder());
    writeFileBytes(QDir(folder()).filePath("说明.txt"), "备份\n");
    RecordingDialogs dialogs;
    // A manual backup stamped 202601200900, older than all the automatic ones.
    setFixedDateTimeForTests(at(2026, 1, 20, 9, 0));
    const QString manual = BackupController(data(), dialogs).backup(folder()).file;
    ASSERT_FALSE(manual.isEmpty()) << dialogs.texts().join('\n').toStdString();

    const QString ext = isPostgres() ? ".backup" : ".MDb";
    // Thirteen closes, January 25 to February 6, each at 18:00.
    for (QDate day(2026, 1, 25); day <= QDate(2026, 2, 6); day = day.addDays(1)) {
        const AutoBackup::Result r = closeAt(QDateTime(day, QTime(18, 0)));
        ASSERT_EQ(r.outcome, AutoBackup::Outcome::Taken)
            << day.toString().toStdString() << r.failure.toStdString();
        EXPECT_EQ(QFileInfo(r.file).fileName(), "ZoDAVAvo" + day.toString("yyyyMMdd") + "1800" + ext);
    }
    // With keepDaily 3 and keepMonthly 2, February 4 to 6 stay, and so does January 31 as
    // January's newest; the manual backup and the text file are left alone.
    EXPECT_EQ(backupsIn(folder()), (QStringList{"ZoDAVAvo202601200900" + ext, "ZoDAVAvo202601311800" + ext,
                                                "ZoDAVAvo202602041800" + ext, "ZoDAVAvo202602051800" + ext,
                                                "ZoDAVAvo202602061800" + ext, "说明.txt"}))
        << backupsIn(folder()).join(' ').toStdString();
    EXPECT_EQ(intactRefusal(QDir(folder()).filePath("ZoDAVAvo202602061800" + ext)), "");
    // One hour after the last backup on the same day, so the status says today.
    EXPECT_EQ(backupHealth(db(), at(2026, 2, 6, 19, 0)).text, "上次备份：今天 18:00");
}

// With the clock moved back ten days, the backup just taken is the oldest
// by its name; it stays, and the newest by name are kept with it.
TEST_P(AutoBackupTest, RotationAfterTheClockWasMovedBackKeepsTheBackupJustTaken) {
    configure([](AutoBackupSettings& s) {
        s.keepDaily = 2;
        s.keepMonthly = 0;
    });
    // Three backups on March 20 to 22, then a close with the clock back at March 10, the oldest
    // stamp of all.
    for (int day : {20, 21, 22})
        ASSERT_EQ(closeAt(at(2026, 3, day)).outcome, AutoBackup::Outcome::Taken);
    const AutoBackup::Result r = closeAt(at(2026, 3, 10));
    ASSERT_EQ(r.outcome, AutoBackup::Outcome::Taken) << r.failure.toStdString();
    const QString ext = isPostgres() ? ".backup" : ".MDb";
    EXPECT_EQ(backupsIn(folder()), (QStringList{"ZoDAVAvo202603101800" + ext, "ZoDAVAvo202603211800" + ext,
                                                "ZoDAVAvo202603221800" + ext}));
}

TEST_P(AutoBackupTest, WhoTakesTheBackupAtClose) {
    // fresh is one minute old; stale and oldLock are one minute past kStaleMinutes and kLockHours,
    // so each sits just across its limit.
    const QDateTime now = at(2026, 3, 10, 18, 0);
    const QString fresh = now.addSecs(-60).toString("yyyy-MM-dd HH:mm:ss");
    const QString stale = now.addSecs(-(AutoBackup::kStaleMinutes + 1) * 60).toString("yyyy-MM-dd HH:mm:ss");
    const QString oldLock =
        now.addSecs(-(AutoBackup::kLockHours * 3600 + 60)).toString("yyyy-MM-dd HH:mm:ss");
    using O = AutoBackup::Outcome;
    const struct {
        const char* name;
        QString otherStationSeen; // empty: no other workstation
        QString lockedAt;         // empty: nobody holds the lock
        bool enabled;
        bool onLastClose;
        O expected;
    } cases[] = {
        {"alone", "", "", true, true, O::Taken},
        {"another still running", fresh, "", true, true, O::NotDue},
        {"another gone without closing", stale, "", true, true, O::Taken},
        {"another backing up", "", fresh, true, true, O::Busy},
        {"a backup that broke off", "", oldLock, true, true, O::Taken},
        {"switched off", "", "", false, true, O::NotDue},
        {"not at close", "", "", true, false, O::NotDue},
    };
    for (const auto& c : cases) {
        configure([&](AutoBackupSettings& s) {
            s.enabled = c.enabled;
            s.onLastClose = c.onLastClose;
        });
        // Each case starts with no station rows, and with the lock held by workstation B only when
        // lockedAt is set.
        runSql(db(), "DELETE FROM AutoBackupStation");
        runSql(db(), "UPDATE AutoBackup SET LockedBy = :by, LockedAt = :at",
               {{"by", c.lockedAt.isEmpty() ? "" : "工作站B"}, {"at", c.lockedAt}});
        if (!c.otherStationSeen.isEmpty())
            runSql(db(), "INSERT INTO AutoBackupStation (Id, SeenAt) VALUES ('工作站B', :at)",
                   {{"at", c.otherStationSeen}});
        const int logged = logRows();
        const AutoBackup::Result r = closeAt(now);
        EXPECT_EQ(r.outcome, c.expected) << c.name << " " << r.failure.toStdString();
        // Only a backup that was taken adds a log row.
        EXPECT_EQ(logRows(), logged + (c.expected == O::Taken ? 1 : 0)) << c.name;
        // The lock is given back after a backup, and another's is left alone.
        EXPECT_EQ(sqlScalar(db(), "SELECT LockedBy FROM AutoBackup").toString(),
                  c.expected == O::Busy ? "工作站B" : "")
            << c.name;
        // Whoever closes no longer counts as running.
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM AutoBackupStation WHERE Id = '工作站A'").toInt(), 0)
            << c.name;
    }
}

TEST_P(AutoBackupTest, ARestoredAutomaticBackupDoesNotBlockTheNextOne) {
    // The restored database comes from a backup taken during closing(), yet a later close on the
    // same day must still take a new backup.
    const AutoBackup::Result first = closeAt(at(2026, 3, 10));
    ASSERT_EQ(first.outcome, AutoBackup::Outcome::Taken) << first.failure.toStdString();
    RecordingDialogs dialogs;
    dialogs.answer(true);
    ASSERT_TRUE(BackupController(data(), dialogs).restore(first.file).ok())
        << dialogs.texts().join('\n').toStdString();
    const AutoBackup::Result next = closeAt(at(2026, 3, 10, 18, 30));
    EXPECT_EQ(next.outcome, AutoBackup::Outcome::Taken) << next.failure.toStdString();
}

TEST_P(AutoBackupTest, DailyBackupOnceADayFromItsTime) {
    configure([](AutoBackupSettings& s) {
        s.onLastClose = false;
        s.daily = true;
        s.dailyAt = QTime(12, 30);
    });
    // One instance is ticked through the day, as a running program would tick it.
    AutoBackup backup(data(), "工作站A");
    using O = AutoBackup::Outcome;
    const struct {
        QDateTime when;
        O expected;
    } minutes[] = {
        {at(2026, 3, 10, 12, 29), O::NotDue},
        {at(2026, 3, 10, 12, 30), O::Taken},
        {at(2026, 3, 10, 12, 31), O::NotDue},
        {at(2026, 3, 10, 23, 59), O::NotDue},
        {at(2026, 3, 11, 9, 0), O::NotDue},
        // Started after the time: the day's backup is taken at once.
        {at(2026, 3, 11, 15, 0), O::Taken},
    };
    for (const auto& m : minutes) {
        setFixedDateTimeForTests(m.when);
        const AutoBackup::Result r = backup.tick();
        EXPECT_EQ(r.outcome, m.expected) << m.when.toString().toStdString() << r.failure.toStdString();
    }
    // One file each from the two ticks that took a backup.
    EXPECT_EQ(backupsIn(folder()).size(), 2);
    // The ticks kept this workstation among the running ones.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM AutoBackupStation WHERE Id = '工作站A'").toInt(), 1);
}

TEST_P(AutoBackupTest, AFailedBackupRemovesNothingAndIsReported) {
    struct Case {
        const char* name;
        const char* reason;
        // Breaks the folder after the first good backup; false: cannot here.
        std::function<bool(TinyDisk&)> breakFolder;
    };
    const Case cases[] = {
        {"read-only disk", "只能读", [](TinyDisk& disk) { return disk.makeReadOnly(); }},
        {"full disk", "磁盘空间不足",
         [](TinyDisk& disk) {
             disk.fill();
             return true;
         }},
    };
    for (const Case& c : cases) {
        // An 8 MiB tmpfs per case; where mounting is not allowed, the case prints a gtest-style
        // skip line and moves on.
        TinyDisk disk(8 * 1024 * 1024);
        if (!disk.mounted()) {
            std::cout << "[  SKIPPED ] " << c.name << ": no right to mount a file system here\n";
            continue;
        }
        configure([&](AutoBackupSettings& s) {
            s.folder = disk.path();
            // keepDaily 1: a good backup the next day would remove the first, so its survival
            // shows that the failure removed nothing.
            s.keepDaily = 1;
            s.keepMonthly = 0;
        });
        const AutoBackup::Result first = closeAt(at(2026, 3, 10));
        ASSERT_EQ(first.outcome, AutoBackup::Outcome::Taken) << c.name << first.failure.toStdString();
        ASSERT_TRUE(c.breakFolder(disk)) << c.name;
        const QStringList before = backupsIn(disk.path());
        // The checksum shows that the first backup was not touched either.
        const QString firstSum = fileSha256(first.file);

        // A good backup the next day would remove the first one.
        const AutoBackup::Result next = closeAt(at(2026, 3, 11));
        EXPECT_EQ(next.outcome, AutoBackup::Outcome::Failed) << c.name;
        EXPECT_TRUE(next.failure.contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << next.failure.toStdString();
        EXPECT_EQ(backupsIn(disk.path()), before) << c.name; // nothing removed, no scrap left
        EXPECT_EQ(fileSha256(first.file), firstSum) << c.name;
        EXPECT_EQ(logRows("Failure <> ''"), 1) << c.name;
        const BackupHealth health = backupHealth(db(), at(2026, 3, 11, 18, 5));
        EXPECT_TRUE(health.warning) << c.name;
        EXPECT_EQ(health.text, "自动备份失败（今天 18:00）：" + next.failure.simplified()) << c.name;
        // The log is cleared so that each case counts exactly one failure.
        runSql(db(), "DELETE FROM AutoBackupLog");
    }

    // An unplugged disk: the chosen folder is not there and is not made.
    QTemporaryDir dir;
    // A folder inside a plain file cannot be made, which stands for a disk that is not plugged in.
    const QString plainFile = QDir(dir.path()).filePath("文件");
    writeFileBytes(plainFile, "x");
    configure([&](AutoBackupSettings& s) { s.folder = QDir(plainFile).filePath("备份"); });
    const AutoBackup::Result missing = closeAt(at(2026, 3, 12));
    EXPECT_EQ(missing.outcome, AutoBackup::Outcome::Failed);
    EXPECT_TRUE(missing.failure.contains("不存在")) << missing.failure.toStdString();
    EXPECT_EQ(logRows("Failure <> ''"), 1);
    // The lock is given back after a failure too.
    EXPECT_EQ(sqlScalar(db(), "SELECT LockedBy FROM AutoBackup").toString(), "");
}

// Two workstations decide at the same moment; each has its own connection,
// as two programs would.
// A backup with rows committed in its WAL file by a program that was killed,
// on a disk that is now read-only, with and without the -shm file (a pair
// copied onto a read-only medium has none, and SQLite cannot make one
// there): restore writes nothing there and brings every row.
TEST_P(AutoBackupTest, RestoreFromAReadOnlyDiskBringsTheRowsInTheWalFile) {
    if (isPostgres())
        GTEST_SKIP() << "database files only";
    for (const bool withShm : {true, false}) {
        // Rows left by the previous iteration are removed first, so each restore must bring
        // exactly 200.
        runSql(db(), "DELETE FROM Cust WHERE Cust_Name = '提交在WAL中'");
        TinyDisk disk(64 * 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a file system here";
        const StepResult base = verifiedBackup(data(), disk.path());
        ASSERT_TRUE(base.ok()) << base.detail.toStdString();
        QProcess writer;
        // The helper writes into the backup file; after its first output it is killed with
        // SIGKILL, so the rows stay in the -wal file.
        writer.start(QDir(QCoreApplication::applicationDirPath()).filePath("maintenance_crash_helper"),
                     {"write", base.file, "200"});
        ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();
        ASSERT_GT(QFileInfo(base.file + "-wal").size(), 0);
        if (!withShm) {
            ASSERT_TRUE(QFile::remove(base.file + "-shm"));
        }
        // Read-only from here on, so restore can create nothing beside the backup.
        ASSERT_TRUE(disk.makeReadOnly());

        RecordingDialogs dialogs;
        dialogs.answer(true);
        EXPECT_TRUE(BackupController(data(), dialogs).restore(base.file).ok())
            << withShm << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM Cust WHERE Cust_Name = '提交在WAL中'").toInt(), 200)
            << withShm;
    }
}

TEST_P(AutoBackupTest, TwoWorkstationsAtOnceTakeOneBackup) {
    // The daily time 12:00 is already past at 18:00, so a tick is due as well as a close.
    configure([](AutoBackupSettings& s) {
        s.daily = true;
        s.dailyAt = QTime(12, 0);
    });
    using O = AutoBackup::Outcome;
    for (const bool atClose : {true, false}) {
        for (int round = 0; round < 3; ++round) {
            // Each round uses a new day, and the daily rounds run ten days later, so that no
            // earlier backup counts for that day.
            setFixedDateTimeForTests(at(2026, 3, 10 + round + (atClose ? 0 : 10), 18, 0));
            const int logged = logRows();
            // Both threads check in before either decides, so each sees the other as running.
            std::barrier together(2);
            O outcomes[2];
            QString failures[2];
            const auto workstation = [&](int i) {
                // Each thread opens its own connection, as two programs would.
                std::unique_ptr<DmData> own = database().open();
                AutoBackup backup(*own, QStringLiteral("工作站%1").arg(i));
                backup.checkIn();
                together.arrive_and_wait();
                const AutoBackup::Result r = atClose ? backup.closing() : backup.tick();
                outcomes[i] = r.outcome;
                failures[i] = r.failure;
            };
            std::thread first(workstation, 0);
            std::thread second(workstation, 1);
            first.join();
            second.join();
            const int taken = (outcomes[0] == O::Taken) + (outcomes[1] == O::Taken);
            EXPECT_EQ(taken, 1) << (atClose ? "close" : "daily") << " round " << round << " "
                                << failures[0].toStdString() << failures[1].toStdString();
            EXPECT_EQ(logRows(), logged + 1) << (atClose ? "close" : "daily") << " round " << round;
            // Stations are cleared so that the next round starts with none running.
            runSql(db(), "DELETE FROM AutoBackupStation");
        }
    }
}

TEST_P(AutoBackupTest, ABackupTakenWhileBillsArePostedHoldsWholeBills) {
    addStock("W1");
    for (const char* g : {"G1", "G2", "G3"})
        addGoods(g);
    // 150 bills of three lines each; G3's line has quantity 3.
    constexpr int kBills = 150;
    {
        Transaction tx(db());
        for (int i = 1; i <= kBills; ++i)
            addGoodsBill(QStringLiteral("RK202603020001%1").arg(i, 4, 10, QLatin1Char('0')), "W1", "",
                         {{"G1", 1, 0, 2}, {"G2", 2, 0, 3}, {"G3", 3, 0, 4}});
        tx.commit();
    }
    // Set before the poster starts: it reads the clock too.
    setFixedDateTimeForTests(at(2026, 3, 15, 18, 0));
    std::atomic<int> posted = 0;
    std::atomic<bool> stop = false;
    std::atomic<bool> failed = false;
    QString postingError; // read only after the poster has ended
    // Posts the bills on its own connection until all are done or stop is set; an exception ends
    // it with failed set.
    std::thread poster([&] {
        try {
            std::unique_ptr<DmData> own = database().open();
            PostingService service(own->cntRemote());
            for (int i = 1; i <= kBills && !stop; ++i) {
                service.postGoodsBill(QStringLiteral("RK202603020001%1").arg(i, 4, 10, QLatin1Char('0')),
                                      "王五");
                ++posted;
            }
        } catch (const std::exception& e) {
            postingError = errorText(e);
            failed = true;
        }
    });
    // Waits until five bills are posted, so the backup starts while posting is under way.
    while (posted < 5 && !failed)
        QThread::msleep(5);
    AutoBackup closing(data(), "工作站A");
    closing.checkIn();
    const AutoBackup::Result r = closing.closing();
    // The poster is joined before postingError is read.
    stop = true;
    poster.join();
    ASSERT_TRUE(postingError.isEmpty()) << postingError.toStdString();
    ASSERT_EQ(r.outcome, AutoBackup::Outcome::Taken) << r.failure.toStdString();
    EXPECT_EQ(intactRefusal(r.file), "");

    // Open the backup as a database of its own.
    std::unique_ptr<TestDatabase> restored;
    std::unique_ptr<DmData> copy;
    QSqlDatabase backup;
    if (isPostgres()) {
        restored = std::make_unique<TestDatabase>(Engine::Postgres);
        serverRestore(restored->link(), r.file);
        copy = restored->open();
        backup = copy->cntRemote();
    } else {
        // A named connection of its own to the backup file.
        backup = QSqlDatabase::addDatabase("QSQLITE", "backup-check");
        backup.setDatabaseName(r.file);
        ASSERT_TRUE(backup.open());
    }
    int postedInBackup = 0;
    {
        QSqlQuery bills =
            runSql(backup, "SELECT m.BillNo, m.PostFlag, (SELECT count(*) FROM CKMXZ k WHERE k.BillNo = "
                           "m.BillNo) AS Ledger FROM CRBillM m ORDER BY m.BillNo");
        int billCount = 0;
        while (bills.next()) {
            ++billCount;
            const bool isPosted = bills.value("PostFlag").toString() == "已记帐";
            postedInBackup += isPosted;
            // A posted bill has all three ledger rows and an unposted one has none, so no bill is
            // caught half posted.
            EXPECT_EQ(bills.value("Ledger").toInt(), isPosted ? 3 : 0)
                << bills.value("BillNo").toString().toStdString();
        }
        EXPECT_EQ(billCount, kBills);
        // At least the five posted before the backup began, and at most as many as were posted by
        // the end.
        EXPECT_GE(postedInBackup, 5);
        EXPECT_LE(postedInBackup, posted.load());
        // The balances agree with the bills the backup holds.
        EXPECT_DOUBLE_EQ(sqlScalar(backup, "SELECT StockSum FROM goods WHERE Goods_no = 'G3'").toDouble(),
                         3.0 * postedInBackup);
    }
    if (!isPostgres()) {
        // The handle is reset before removeDatabase, so no QSqlDatabase object still refers to the
        // connection when it is removed.
        backup.close();
        backup = QSqlDatabase();
        QSqlDatabase::removeDatabase("backup-check");
    }
}

TEST_P(AutoBackupTest, StatusTellsTheAgeOfTheLastGoodBackupOrWarns) {
    // 12:30 on March 10: an entry of March 3 at 12:31 is under a week old and gives no warning,
    // while March 2 is eight days old and warns.
    const QDateTime now = at(2026, 3, 10, 12, 30);
    const struct {
        const char* name;
        QList<std::tuple<QDateTime, BackupKind, QString>> log; // when, kind, failure
        QString text;
        bool warning;
    } cases[] = {
        {"never", {}, "还没有任何数据备份", true},
        {"today", {{at(2026, 3, 10, 9, 5), BackupKind::Automatic, ""}}, "上次备份：今天 09:05", false},
        {"yesterday by hand",
         {{at(2026, 3, 9, 17, 40), BackupKind::Manual, ""}},
         "上次备份：昨天 17:40",
         false},
        {"a week ago",
         {{at(2026, 3, 3, 12, 31), BackupKind::Automatic, ""}},
         "上次备份：2026-03-03 12:31",
         false},
        {"over a week ago",
         {{at(2026, 3, 2, 18, 0), BackupKind::Automatic, ""}},
         "上次备份：2026-03-02 18:00，已经 8 天没有备份",
         true},
        {"the last one failed",
         {{at(2026, 3, 8, 18, 0), BackupKind::Automatic, ""},
          {at(2026, 3, 9, 18, 0), BackupKind::Automatic, "备份文件夹“E:/备份”不存在或无法访问"}},
         "自动备份失败（昨天 18:00）：备份文件夹“E:/备份”不存在或无法访问",
         true},
        {"a good one since",
         {{at(2026, 3, 9, 18, 0), BackupKind::Automatic, "磁盘已满"},
          {at(2026, 3, 10, 8, 0), BackupKind::Manual, ""}},
         "上次备份：今天 08:00",
         false},
    };
    for (const auto& c : cases) {
        runSql(db(), "DELETE FROM AutoBackupLog");
        for (const auto& [when, kind, failure] : c.log) {
            setFixedDateTimeForTests(when);
            // Each entry is written at its own fixed time; a failed one records no file.
            recordBackup(db(), kind, failure.isEmpty() ? "/备份/ZoDAVAvo.MDb" : "", failure);
        }
        const BackupHealth health = backupHealth(db(), now);
        EXPECT_EQ(health.text, c.text) << c.name;
        EXPECT_EQ(health.warning, c.warning) << c.name;
    }
}

// Runs every AutoBackupTest case once for each engine the macro instantiates it for.
QV_INSTANTIATE_FOR_ENGINES(AutoBackupTest);

} // namespace
} // namespace qv::test
