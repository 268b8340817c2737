#pragma once

#include "core/dialogs.h"
#include "core/dmdata.h"
#include "maintenance/sqlitefiles.h"
#include "maintenance/stepresult.h"

#include <QString>

namespace qv {

// Backup, restore, and compact and repair of the database the data module
// works on: the database file through SQLite, a server database through its
// own client tools. Every outcome is told through the dialogs.
class BackupController {
public:
    BackupController(DmData& data, Dialogs& dialogs);

    // "备  份" into folder (empty: none chosen). Returns the backup's path,
    // empty when there is none.
    QString backup(const QString& folder, const CopyProgress& progress = {});

    // "恢  复" of the chosen file (empty: the choice was cancelled). Returns
    // whether the database was replaced.
    bool restore(const QString& file, const CopyProgress& progress = {});

    // "数据库的压缩与修复". Returns whether it compacted.
    bool compact();

    // A backup into folder that overwrites nothing (restore and the rebuild
    // keep the data they replace this way); returns its path. Throws Error.
    QString safetyBackup(const QString& folder, const CopyProgress& progress = {}) {
        return makeBackup(folder, progress, true);
    }

    // Where restore puts the safety copy of the current data: the database
    // file's folder, or the program folder for a server.
    QString safetyFolder() const;

    // The file chooser's filter for backups of this engine.
    QString backupFilter() const;

    // Asked while a backup or restore runs; true stops it (the server's
    // tools are killed and the live company is left as it was).
    void setCancelCheck(CancelCheck cancel) { cancel_ = std::move(cancel); }

private:
    bool isServer() const;
    QString makeBackup(const QString& folder, const CopyProgress& progress, bool safety);
    QString restoreRefusal(const QString& file) const;
    void replaceDatabaseFile(const QString& replacement);

    DmData& data_;
    Dialogs& dialogs_;
    CancelCheck cancel_;
};

// A backup that never overwrites a file: a path by the naming rule in folder,
// written beside and renamed into place once checked (SQLite's online backup
// and integrity check, or a server dump read back whole). Throws Error.
QString verifiedBackup(DmData& data, const QString& folder, const CopyProgress& progress = {});

} // namespace qv
