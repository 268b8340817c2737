#pragma once

#include "maintenance/stepresult.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace qv {

// Pages copied so far and pages in all, for a progress display.
using CopyProgress = StepProgress;

// "ZoDAVAvo" + YYYYMMDDHHMM + extension (".MDb" for a database file,
// ".backup" for a server's dump).
QString backupFileName(const QDateTime& when, const QString& extension = QStringLiteral(".MDb"));

// Restore takes only files whose name (without folder) begins with
// "ZoDAVAvo", compared exactly.
bool isBackupFileName(const QString& path);

// When a backup was taken by the stamp in its name; a "-2", "-3" ... of a
// later backup in the same minute counts as that many seconds more. Invalid
// when the name does not follow the rule.
QDateTime backupNameStamp(const QString& path);

// A path in folder named by the backup rule for now that no file uses yet:
// the plain name, else the name with "-2", "-3", ... before the extension,
// so that a safety copy never overwrites an earlier backup.
QString freeBackupPath(const QString& folder, const QDateTime& when,
                       const QString& extension = QStringLiteral(".MDb"));

// A scratch file in folder for a step (purpose: "backup", "restore", ...):
// it carries this process's id and never a backup's name, so a file left by
// a killed program is never taken for a backup.
QString scratchPath(const QString& folder, const QString& purpose);

// The database file to read for a given one: that file itself, or, where
// SQLite could not keep its -shm file beside it (a read-only folder without
// one), a copy of the file with its WAL file in a folder of this program,
// kept while this object lives. Throws Error when the copy fails.
class ReadableDatabase {
public:
    explicit ReadableDatabase(const QString& path);
    ~ReadableDatabase();
    const QString& path() const { return path_; }

private:
    std::unique_ptr<QTemporaryDir> copy_;
    QString path_;
};

enum class SnapshotKind {
    Pages,     // the pages as they are (backup, restore)
    Compacted, // rebuilt without free space, with the planner's statistics
};

// Writes a consistent snapshot of the database file source, read through its
// WAL file in one read transaction, into the new file scratch: a
// self-contained file (rollback journal), made durable, and checked (ours,
// integrity). Source and its folder are only read, but for SQLite's own -shm
// file (see ReadableDatabase). Asks control between pieces of the copy; on
// anything but Done the scratch file is gone.
StepResult sqliteSnapshot(const QString& source, const QString& scratch, const StepControl& control,
                          SnapshotKind kind = SnapshotKind::Pages);

// A backup of the database file source into target: a snapshot written
// beside target under a scratch name, then renamed over it.
StepResult sqliteBackupFile(const QString& source, const QString& target, const StepControl& control);

// Renames source over target in one step and makes the rename durable.
void renameOver(const QString& source, const QString& target);

// Gives path the mode, owner and group of model, as far as this account may
// (a file that replaces the database must be usable by everyone who used
// the one it replaces). Throws Error when the mode cannot be set.
void takeOverFileMode(const QString& path, const QString& model);

// Why the SQLite database file cannot be replaced now: another program (a
// workstation) or another connection of this program has it open; empty when
// nobody else uses it. With mainClosed, a WAL file still holding pages also
// counts: only a connection of someone else can have left it.
QString databaseFileInUse(const QString& path, const QString& ownConnectionName, bool mainClosed);

// Another process (another copy of the program, a workstation) has the
// SQLite database open; this process's own connections do not count.
bool databaseOpenElsewhere(const QString& path);

} // namespace qv
