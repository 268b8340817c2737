#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv {

// Pages copied so far and pages in all, for a progress display.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// "ZoDAVAvo" + YYYYMMDDHHMM + extension (".MDb" for a database file,
// ".backup" for a server's dump).
QString backupFileName(const QDateTime& when, const QString& extension = QStringLiteral(".MDb"));

// Restore takes only files whose name (without folder) begins with
// "ZoDAVAvo", compared exactly.
bool isBackupFileName(const QString& path);

// A path in folder named by the backup rule for now that no file uses yet:
// the plain name, else the name with "-2", "-3", ... before the extension,
// so that a safety copy never overwrites an earlier backup.
QString freeBackupPath(const QString& folder, const QDateTime& when,
                       const QString& extension = QStringLiteral(".MDb"));

// Copies the database of an open SQLite connection into target through
// SQLite's online backup: a consistent copy while others go on writing,
// without closing any connection. The copy is a self-contained file (rollback
// journal), checked with the integrity check, and only then renamed to
// target; a failed or unverifiable copy is removed. Throws Error.
void sqliteOnlineBackup(const QSqlDatabase& db, const QString& target, const CopyProgress& progress = {});

// Gathers the planner's statistics (ANALYZE) inside a database file that no
// connection has open, then leaves it a self-contained file. Throws Error.
void analyzeDatabaseFile(const QString& path);

// Copies a file to target, written beside it under another name, made
// durable, then renamed over target in one step. Throws Error.
void copyFileAtomically(const QString& source, const QString& target);

// Renames source over target in one step and makes the rename durable.
void renameOver(const QString& source, const QString& target);

// Why the SQLite database file cannot be replaced now: another program (a
// workstation) or another connection of this program has it open; empty when
// nobody else uses it. With mainClosed, a WAL file still holding pages also
// counts: only a connection of someone else can have left it.
QString databaseFileInUse(const QString& path, const QString& ownConnectionName, bool mainClosed);

} // namespace qv
