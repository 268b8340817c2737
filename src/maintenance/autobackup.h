#pragma once

#include "core/datalink.h"
#include "core/dmdata.h"
#include "maintenance/stepresult.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qv {

// How the office wants its backups taken; one row in the database, so that
// every workstation works by the same settings.
struct AutoBackupSettings {
    bool enabled = true;
    QString folder; // empty: the folder "备份" beside the database file
    bool onLastClose = true;
    bool daily = false;
    QTime dailyAt{18, 0};
    int keepDaily = 7;
    int keepMonthly = 12;
};

AutoBackupSettings loadAutoBackupSettings(const QSqlDatabase& db);
void saveAutoBackupSettings(const QSqlDatabase& db, const AutoBackupSettings& settings);

// "备份" beside the database file; for a server, in the program folder of
// the workstation that takes the dump.
QString defaultAutoBackupFolder(const DataLink& link);
QString autoBackupFolder(const DataLink& link, const AutoBackupSettings& settings);

// An automatic backup is taken while its workstation holds the lock, so a
// restored one holds it too; after a restore nobody does.
void releaseRestoredBackupLock(const QSqlDatabase& db);

enum class BackupKind { Manual, Automatic };

// Notes a backup in the log: its file, or why it failed (failure not empty).
void recordBackup(const QSqlDatabase& db, BackupKind kind, const QString& file, const QString& failure,
                  const QString& workstation = {});

// What the status bar says about the backups: the age of the last good one,
// or a warning with its reason.
struct BackupHealth {
    QString text;
    bool warning = false;
};
BackupHealth backupHealth(const QSqlDatabase& db, const QDateTime& now);

// A backup file and when it was taken.
struct TakenBackup {
    QDateTime takenAt;
    QString file;
};

// The backups that rotation removes: all but the newest of each of the
// keepDaily most recent days and of the keepMonthly most recent months.
QStringList backupsToRemove(QList<TakenBackup> backups, int keepDaily, int keepMonthly);

// The same for backup files, each dated by the stamp in its name (the
// workstation's clock may have been moved since); justTaken is never removed.
QStringList backupFilesToRemove(const QStringList& files, const QString& justTaken, int keepDaily,
                                int keepMonthly);

// The automatic backups of one running program. Every backup is the verified
// backup of the backup window, taken while others go on working; a lock in
// the database lets only one workstation take it. A failure is logged with
// its reason and removes nothing; after a good backup, older automatic
// backups in the folder are removed as the settings keep them.
class AutoBackup {
public:
    enum class Outcome { NotDue, Busy, Taken, Failed };
    struct Result {
        Outcome outcome = Outcome::NotDue;
        QString file;    // Taken: the new backup
        QString failure; // Failed: the reason
    };

    // workstation names this running program among the others.
    explicit AutoBackup(DmData& data, QString workstation = newWorkstationId());

    const QString& workstation() const { return workstation_; }

    // The program started or is still running: counts it among the
    // workstations that have the database open.
    void checkIn();
    // Called about once a minute while the program runs: keeps the check-in
    // fresh and takes the daily backup when its time has come.
    Result tick(const StepControl& control = {}) { return dailyDue() ? takeDaily(control) : Result{}; }
    // The first half of tick: the check-in and a plain read, true when the
    // daily backup's time has come and nobody has tried it yet today.
    bool dailyDue();
    // The second half: the daily backup, if it is still due under the lock.
    // control stops it ("取消", a time limit); a stopped backup is a failure.
    Result takeDaily(const StepControl& control = {});
    // The program closes: leaves the workstations and, when it was the last
    // one, takes the backup.
    Result closing(const StepControl& control = {});

    // A workstation not heard of for this long has gone without closing.
    static constexpr int kStaleMinutes = 15;
    static constexpr int kHeartbeatMinutes = 5;
    // A lock older than this belongs to a backup that broke off.
    static constexpr int kLockHours = 3;

    static QString newWorkstationId();

private:
    enum class Trigger { Daily, LastClose };
    // NotDue, Busy, or Taken: the lock is now this workstation's.
    Outcome claim(Trigger trigger);
    Result takeBackup(const StepControl& control);
    void rotate(const QString& folder, const QString& justTaken, const AutoBackupSettings& settings);

    DmData& data_;
    QString workstation_;
    QDateTime lastCheckIn_;
};

} // namespace qv
