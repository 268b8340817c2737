/*
 * Keeps one shared settings row and a log of backups in the database, and uses them to decide
 * which workstation takes an automatic backup and when. tick and closing go through claim, which
 * tests the trigger against the settings and the log and sets the lock on the settings row, all in
 * one transaction. takeBackup then writes the backup through verifiedBackup, logs the outcome,
 * clears its own lock and, only after a success, calls rotate. checkIn keeps this program's row in
 * AutoBackupStation fresh, so a closing workstation can count the others still running. Times are
 * stored as text stamps and compared as strings throughout.
 */
#include "maintenance/autobackup.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/fileutils.h"
#include "core/sql.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/sqlitefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>
#include <algorithm>

namespace qv {

namespace {

// These texts are the Kind values written to AutoBackupLog; lastAutomaticAttempt and rotate select
// on kAutomatic, so changing it would hide the rows already logged.
const QString kAutomatic = QStringLiteral("自动");
const QString kManual = QStringLiteral("手动");
// backupHealth warns once the last good backup is more than this many days old.
constexpr int kWarnAfterDays = 7;

// Times are kept as sortable text, the same in both engines.
QString stamp(const QDateTime& when) {
    // Every field is zero-padded and runs from largest to smallest unit, so string order is time
    // order; for example "09:05:00" sorts before "18:00:00".
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime fromStamp(const QString& text) {
    // Empty or malformed text gives an invalid QDateTime, which backupHealth reads as "no backup
    // yet".
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The column names must match kSettingsColumns, which every SELECT that feeds this function uses.
AutoBackupSettings settingsFrom(const QSqlQuery& row) {
    AutoBackupSettings s;
    s.enabled = row.value(QStringLiteral("Enabled")).toBool();
    s.folder = row.value(QStringLiteral("Folder")).toString();
    s.onLastClose = row.value(QStringLiteral("OnLastClose")).toBool();
    s.daily = row.value(QStringLiteral("Daily")).toBool();
    const QTime at =
        QTime::fromString(row.value(QStringLiteral("DailyAt")).toString(), QStringLiteral("HH:mm"));
    // A malformed DailyAt keeps the struct's default time rather than an invalid one, which would
    // make the daily slot an invalid QDateTime.
    if (at.isValid())
        s.dailyAt = at;
    // A null or non-numeric count reads as 0; rotate raises keepDaily to at least 1 before using
    // it.
    s.keepDaily = row.value(QStringLiteral("KeepDaily")).toInt();
    s.keepMonthly = row.value(QStringLiteral("KeepMonthly")).toInt();
    return s;
}

// LockedBy and LockedAt are not part of AutoBackupSettings; only claim reads them from the row.
const QString kSettingsColumns = QStringLiteral(
    "Enabled, Folder, OnLastClose, Daily, DailyAt, KeepDaily, KeepMonthly, LockedBy, LockedAt");

// When this program last took or tried an automatic backup; empty when never.
QString lastAutomaticAttempt(const QSqlDatabase& db) {
    // Failed attempts and last-close backups count too, so a daily backup that failed is not
    // retried before the next day's slot.
    return sqlScalar(db, "SELECT max(TakenAt) FROM AutoBackupLog WHERE Kind = :kind", {{"kind", kAutomatic}})
        .toString();
}

// Days are counted by calendar date, not by 24 hours: 23:50 on one day and 00:10 on the next give
// 1, so "昨天". Any other difference, including a future time, shows the full date.
QString describeWhen(const QDateTime& when, const QDateTime& now) {
    const QString time = when.toString(QStringLiteral("HH:mm"));
    const qint64 days = when.date().daysTo(now.date());
    if (days == 0)
        return QStringLiteral("今天 ") + time;
    if (days == 1)
        return QStringLiteral("昨天 ") + time;
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Why a backup failed, in words a clerk can act on: a full disk is named as
// such, whatever the engine called it.
QString explainFailure(const QString& message, const QString& folder, const DataLink& link) {
    // A folder that does not exist gives storage that is not valid, and the message is then
    // returned unchanged.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady()) {
        if (storage.isReadOnly())
            return QStringLiteral("备份文件夹只能读、不能写入：%1").arg(message);
        // A dump's size is not known before it is written: less than a
        // megabyte left counts as full then.
        const qint64 needed = link.isEmbedded() ? QFileInfo(link.databasePath).size() : qint64(1) << 20;
        // For an embedded database the whole file must fit: with a 200 MB database and 150 MB
        // free, the failure is called a full disk.
        if (storage.bytesAvailable() < needed)
            return QStringLiteral("备份文件夹所在的磁盘空间不足：%1").arg(message);
    }
    return message;
}

} // namespace

// The settings live in the single row with Id '0001'; without that row the struct's defaults are
// returned.
AutoBackupSettings loadAutoBackupSettings(const QSqlDatabase& db) {
    QSqlQuery row = runSql(db, "SELECT " + kSettingsColumns + " FROM AutoBackup WHERE Id = '0001'");
    return row.next() ? settingsFrom(row) : AutoBackupSettings{};
}

void saveAutoBackupSettings(const QSqlDatabase& db, const AutoBackupSettings& s) {
    Transaction tx(db);
    // The row is created first so that the UPDATE always has a target; both commit together.
    if (sqlScalar(db, "SELECT count(*) FROM AutoBackup WHERE Id = '0001'").toInt() == 0)
        runSql(db, "INSERT INTO AutoBackup (Id) VALUES ('0001')");
    // LockedBy and LockedAt are left alone, so saving settings does not release a backup that is
    // running.
    runSql(
        db,
        "UPDATE AutoBackup SET Enabled = :enabled, Folder = :folder, OnLastClose = :onClose, "
        "Daily = :daily, DailyAt = :at, KeepDaily = :keepDaily, KeepMonthly = :keepMonthly WHERE Id = '0001'",
        {{"enabled", s.enabled},
         {"folder", s.folder.trimmed()},
         {"onClose", s.onLastClose},
         {"daily", s.daily},
         {"at", s.dailyAt.toString(QStringLiteral("HH:mm"))},
         {"keepDaily", s.keepDaily},
         {"keepMonthly", s.keepMonthly}});
    tx.commit();
}

// Without an embedded file, the folder is placed beside this program, on the workstation that
// takes the dump.
QString defaultAutoBackupFolder(const DataLink& link) {
    const QString beside =
        link.isEmbedded() ? QFileInfo(link.databasePath).absolutePath() : QDir(GetAppPath()).absolutePath();
    return QDir(beside).filePath(QStringLiteral("备份"));
}

QString autoBackupFolder(const DataLink& link, const AutoBackupSettings& settings) {
    // Whitespace-only choices count as empty and fall back to the default folder.
    const QString chosen = QDir::fromNativeSeparators(settings.folder.trimmed());
    return chosen.isEmpty() ? defaultAutoBackupFolder(link) : chosen;
}

void releaseRestoredBackupLock(const QSqlDatabase& db) {
    // No WHERE clause: the lock is cleared on every row of the table.
    runSql(db, "UPDATE AutoBackup SET LockedBy = '', LockedAt = ''");
}

// TakenAt is the current clock time, not the stamp in the file name; the workstation is cut to 64
// characters, and RemovedAt starts empty until rotate removes the file.
void recordBackup(const QSqlDatabase& db, BackupKind kind, const QString& file, const QString& failure,
                  const QString& workstation) {
    // A null text would be stored as NULL, which the log's comparisons with
    // '' would not find.
    runSql(db,
           "INSERT INTO AutoBackupLog (TakenAt, Kind, Workstation, FilePath, Failure, RemovedAt) "
           "VALUES (:at, :kind, COALESCE(:station, ''), COALESCE(:file, ''), COALESCE(:failure, ''), '')",
           {{"at", stamp(currentDateTime())},
            {"kind", kind == BackupKind::Automatic ? kAutomatic : kManual},
            {"station", workstation.left(64)},
            {"file", file},
            {"failure", failure}});
}

BackupHealth backupHealth(const QSqlDatabase& db, const QDateTime& now) {
    // The newest row of either kind decides first: a failure there warns even when an older good
    // backup exists, and the next success clears it. Rows with the same TakenAt are ordered by Id.
    QSqlQuery latest =
        runSql(db, "SELECT TakenAt, Failure FROM AutoBackupLog ORDER BY TakenAt DESC, Id DESC LIMIT 1");
    if (latest.next()) {
        const QString failure = latest.value(QStringLiteral("Failure")).toString();
        if (!failure.isEmpty())
            return {QStringLiteral("自动备份失败（%1）：%2")
                        .arg(describeWhen(fromStamp(latest.value(QStringLiteral("TakenAt")).toString()), now),
                             failure.simplified()),
                    true};
    }
    const QDateTime good =
        fromStamp(sqlScalar(db, "SELECT max(TakenAt) FROM AutoBackupLog WHERE Failure = ''").toString());
    if (!good.isValid())
        return {QStringLiteral("还没有任何数据备份"), true};
    const QString text = QStringLiteral("上次备份：") + describeWhen(good, now);
    // A good backup 8 days ago at 10:00, seen now at 10:01, passes the 7-day mark, so "8 天" is
    // shown. At exactly 7 days there is no warning.
    if (good.addDays(kWarnAfterDays) < now)
        return {text + QStringLiteral("，已经 %1 天没有备份").arg(good.date().daysTo(now.date())), true};
    return {text, false};
}

QStringList backupsToRemove(QList<TakenBackup> backups, int keepDaily, int keepMonthly) {
    // The list is taken by value because it is sorted in place. Newest first means the first
    // backup met for a day or month is its newest one.
    std::sort(backups.begin(), backups.end(),
              [](const TakenBackup& a, const TakenBackup& b) { return a.takenAt > b.takenAt; });
    QSet<QDate> days;
    QSet<int> months;
    QStringList remove;
    for (const TakenBackup& b : backups) {
        bool keep = false;
        const QDate day = b.takenAt.date();
        // With keepDaily 2 and keepMonthly 1, and backups at Mon 18:00, Mon 09:00, Sun 18:00 and
        // Sat 18:00 in one month, the result is: Mon 18:00 kept (new day and month), Mon 09:00
        // removed, Sun kept (second day), Sat removed (day quota full, month taken).
        if (!days.contains(day) && days.size() < keepDaily) {
            days.insert(day);
            keep = true;
        }
        // Gives a distinct number for each month of each year, for example year Y, month 3 becomes
        // Y*100+3.
        const int month = day.year() * 100 + day.month();
        if (!months.contains(month) && months.size() < keepMonthly) {
            months.insert(month);
            keep = true;
        }
        // Only the newest of a kept day or month stays; the others of that
        // day or month go with everything older.
        if (!keep)
            remove << b.file;
    }
    return remove;
}

// The date in each file's name is what counts, not the log or the file time.
QStringList backupFilesToRemove(const QStringList& files, const QString& justTaken, int keepDaily,
                                int keepMonthly) {
    QList<TakenBackup> dated;
    for (const QString& file : files) {
        // A file whose name tells no time is not judged at all.
        const QDateTime stamp = backupNameStamp(file);
        if (stamp.isValid())
            dated << TakenBackup{stamp, file};
    }
    QStringList remove = backupsToRemove(dated, keepDaily, keepMonthly);
    // The new file stays even when its name stamp sorts below older ones; the match is exact, so
    // justTaken must be spelled as it is in files.
    remove.removeAll(justTaken);
    return remove;
}

AutoBackup::AutoBackup(DmData& data, QString workstation)
    : data_(data), workstation_(std::move(workstation)) {}

QString AutoBackup::newWorkstationId() {
    // Host name up to 40 characters, process id, and four random hex digits, which tell apart two
    // runs that get the same pid.
    return QStringLiteral("%1/%2/%3")
        .arg(QSysInfo::machineHostName().left(40))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QLatin1Char('0'));
}

void AutoBackup::checkIn() {
    const QSqlDatabase db = data_.cntRemote();
    const QDateTime now = currentDateTime();
    Transaction tx(db);
    // The delete followed by the insert replaces this workstation's SeenAt inside one transaction.
    runSql(db, "DELETE FROM AutoBackupStation WHERE Id = :id", {{"id", workstation_}});
    runSql(db, "INSERT INTO AutoBackupStation (Id, SeenAt) VALUES (:id, :at)",
           {{"id", workstation_}, {"at", stamp(now)}});
    tx.commit();
    // Set only after the commit, so a check-in that throws is tried again on the next dailyDue.
    lastCheckIn_ = now;
}

bool AutoBackup::dailyDue() {
    const QDateTime now = currentDateTime();
    // A check-in every 5 minutes keeps the row well inside kStaleMinutes (15), so another
    // workstation closing does not prune a running one.
    if (!lastCheckIn_.isValid() || lastCheckIn_.addSecs(kHeartbeatMinutes * 60) <= now)
        checkIn();
    // A plain read: most minutes nothing is due, and then nothing is written.
    const AutoBackupSettings s = loadAutoBackupSettings(data_.cntRemote());
    const QDateTime slot(now.date(), s.dailyAt);
    // Read without the lock; claim repeats the test under it. With dailyAt 18:00 and now 18:01,
    // the backup is due only if the last automatic attempt is stamped before 18:00 today; once one
    // is logged after the slot, nothing is due until the next day's slot.
    return s.enabled && s.daily && now >= slot && lastAutomaticAttempt(data_.cntRemote()) < stamp(slot);
}

AutoBackup::Result AutoBackup::takeDaily(const StepControl& control) {
    const Outcome claimed = claim(Trigger::Daily);
    // On NotDue or Busy the result carries no file and no failure.
    return claimed == Outcome::Taken ? takeBackup(control) : Result{claimed, {}, {}};
}

AutoBackup::Result AutoBackup::closing(const StepControl& control) {
    // Also runs claim's leaving step, which removes this workstation from AutoBackupStation before
    // the others are counted.
    const Outcome claimed = claim(Trigger::LastClose);
    return claimed == Outcome::Taken ? takeBackup(control) : Result{claimed, {}, {}};
}

// Decides in one write transaction whether a backup is due and takes the lock
// for it, so that of two workstations deciding at once only one takes it.
AutoBackup::Outcome AutoBackup::claim(Trigger trigger) {
    const QSqlDatabase db = data_.cntRemote();
    const QDateTime now = currentDateTime();
    Transaction tx(db);
    // PostgreSQL queues the claims on the settings row; on SQLite the write
    // transaction already does.
    const QString forUpdate = engineOf(db) == SqlEngine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    QSqlQuery row =
        runSql(db, "SELECT " + kSettingsColumns + " FROM AutoBackup WHERE Id = '0001'" + forUpdate);
    // Without a settings row nothing is due and nothing is written.
    if (!row.next())
        return Outcome::NotDue;
    const AutoBackupSettings s = settingsFrom(row);
    const QString lockedBy = row.value(QStringLiteral("LockedBy")).toString();
    const QString lockedAt = row.value(QStringLiteral("LockedAt")).toString();
    // Releases the result set before further statements run on the same connection in this
    // transaction.
    row.finish();

    bool due = false;
    if (trigger == Trigger::LastClose) {
        // Removes this workstation's own row and every row not seen within kStaleMinutes; whatever
        // remains are other running workstations.
        runSql(db, "DELETE FROM AutoBackupStation WHERE Id = :id OR SeenAt < :stale",
               {{"id", workstation_}, {"stale", stamp(now.addSecs(-kStaleMinutes * 60))}});
        const int others = sqlScalar(db, "SELECT count(*) FROM AutoBackupStation").toInt();
        due = s.enabled && s.onLastClose && others == 0;
    } else {
        const QDateTime slot(now.date(), s.dailyAt);
        // The same test as dailyDue, now made while the settings row is held.
        due = s.enabled && s.daily && now >= slot && lastAutomaticAttempt(db) < stamp(slot);
    }
    // A lock counts only if it was set within kLockHours: one stamped 3 h 10 min ago is ignored
    // and taken over. A fresh lock of this workstation's own also counts.
    const bool locked = !lockedBy.isEmpty() && lockedAt >= stamp(now.addSecs(-kLockHours * 3600));
    if (due && !locked)
        runSql(db, "UPDATE AutoBackup SET LockedBy = :me, LockedAt = :at WHERE Id = '0001'",
               {{"me", workstation_}, {"at", stamp(now)}});
    tx.commit();
    // Nothing due wins over a held lock.
    if (!due)
        return Outcome::NotDue;
    return locked ? Outcome::Busy : Outcome::Taken;
}

AutoBackup::Result AutoBackup::takeBackup(const StepControl& control) {
    // Every exception, from reading settings to the backup itself, becomes a Failed result with
    // its text; logging and unlocking happen in both cases.
    const QSqlDatabase db = data_.cntRemote();
    Result result;
    AutoBackupSettings s;
    QString folder;
    try {
        s = loadAutoBackupSettings(db);
        folder = autoBackupFolder(data_.dataLink(), s);
        // Only the default folder is made: a chosen one that is missing is
        // an unplugged disk or network folder, not a place to start writing.
        if (s.folder.trimmed().isEmpty())
            QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            throw Error(
                QStringLiteral("备份文件夹“%1”不存在或无法访问").arg(QDir::toNativeSeparators(folder)));
        const StepResult taken = verifiedBackup(data_, folder, control);
        // A cancelled backup is logged as a failure, with its own wording.
        if (taken.outcome == StepResult::Outcome::Cancelled)
            throw Error(QStringLiteral("备份被取消，没有备份数据"));
        if (!taken.ok())
            throw Error(taken.detail);
        result.file = taken.file;
        result.outcome = Outcome::Taken;
    } catch (const std::exception& e) {
        result.outcome = Outcome::Failed;
        // explainFailure looks at the folder's disk to name a full or read-only disk.
        result.failure = explainFailure(errorText(e), folder, data_.dataLink());
    }
    {
        Transaction tx(db);
        recordBackup(db, BackupKind::Automatic, result.file, result.failure, workstation_);
        // Only this workstation's own lock is cleared, so a lock another one has since taken over
        // after expiry stays.
        runSql(db, "UPDATE AutoBackup SET LockedBy = '', LockedAt = '' WHERE Id = '0001' AND LockedBy = :me",
               {{"me", workstation_}});
        tx.commit();
    }
    // Rotation runs only after a good backup, so a failure removes no files.
    if (result.outcome == Outcome::Taken)
        rotate(folder, result.file, s);
    return result;
}

// Only automatic backups the log knows in the folder backups now go to are
// removed: a backup someone took by hand, or one in a folder used before,
// stays.
void AutoBackup::rotate(const QString& folder, const QString& justTaken, const AutoBackupSettings& settings) {
    const QSqlDatabase db = data_.cntRemote();
    // Log paths are compared by their absolute folder, so files logged in another folder are left
    // alone.
    const QString here = QFileInfo(folder).absoluteFilePath();
    QStringList backups;
    QSqlQuery q = runSql(db,
                         "SELECT FilePath FROM AutoBackupLog WHERE Kind = :kind AND Failure = '' "
                         "AND RemovedAt = ''",
                         {{"kind", kAutomatic}});
    while (q.next()) {
        const QFileInfo file(q.value(QStringLiteral("FilePath")).toString());
        // Paths logged twice are taken once; files that are already gone are skipped.
        if (file.absolutePath() == here && file.exists() && !backups.contains(file.filePath()))
            backups << file.filePath();
    }
    const QString now = stamp(currentDateTime());
    // keepDaily is at least 1, so the newest day always survives; a negative keepMonthly is
    // treated as 0.
    for (const QString& file : backupFilesToRemove(backups, justTaken, std::max(1, settings.keepDaily),
                                                   std::max(0, settings.keepMonthly))) {
        // A file that is already gone is marked removed as well; a file that could not be deleted
        // keeps RemovedAt empty and is tried again on the next rotation.
        if (QFile::remove(file) || !QFileInfo::exists(file))
            runSql(db, "UPDATE AutoBackupLog SET RemovedAt = :now WHERE FilePath = :file",
                   {{"now", now}, {"file", file}});
    }
}

} // namespace qv
