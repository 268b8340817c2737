#pragma once

#include "core/dialogs.h"
#include "core/dmdata.h"
#include "maintenance/sqlitefiles.h"
#include "maintenance/stepresult.h"

#include <QString>
#include <functional>

namespace qv {

// Backup, restore, and compact and repair of the database the data module
// works on: the database file through SQLite, a server database through its
// own client tools. Each returns what it did, and tells it through the
// dialogs in words made from that result.
class BackupController {
public:
    BackupController(DmData& data, Dialogs& dialogs);

    // "备  份" into folder (empty: none chosen); on Done, file is the backup.
    StepResult backup(const QString& folder, const StepControl& control = {});

    // "恢  复" of the chosen file (empty: the choice was cancelled). Done
    // when the database was replaced and opened again.
    StepResult restore(const QString& file, const StepControl& control = {});

    // "数据库的压缩与修复".
    StepResult compact(const StepControl& control = {});

    // A backup of the current data into the safety folder that overwrites
    // nothing (restore keeps the data it replaces this way); on Done, file is
    // the copy.
    StepResult safetyCopy(const StepControl& control = {});

    // The same into folder; returns its path. Throws Error.
    QString safetyBackup(const QString& folder, const CopyProgress& progress = {});

    // Where the safety copies go: the folder of the automatic backups (the
    // one the operator chose, else "备份" beside the database), never only
    // the program folder, which an installation may keep read-only.
    QString safetyFolder() const;

    // The file chooser's filter for backups of this engine.
    QString backupFilter() const;

    // Called once the database file has been replaced, before it is opened
    // again. Tests make that step fail through it.
    std::function<void()> afterReplace;

private:
    bool isServer() const;
    QString restoreRefusal(const QString& file) const;
    StepResult restoreSteps(const QString& file, const StepControl& control, QString& safety);
    StepResult compactFile(const StepControl& control);
    StepResult replaceDatabaseFile(const QString& replacement);

    DmData& data_;
    Dialogs& dialogs_;
};

// How long one backup may take before it counts as failed, unless whoever
// waits for it sets a deadline of its own.
constexpr int kBackupTimeLimitMinutes = 60;

// A backup that never overwrites a file: a path by the naming rule in folder,
// written beside and renamed into place once checked (a SQLite snapshot and
// its integrity check, or a server dump read back whole). On Done, file is
// the backup.
StepResult verifiedBackup(DmData& data, const QString& folder, const StepControl& control = {});

} // namespace qv
