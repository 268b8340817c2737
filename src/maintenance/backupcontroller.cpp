/*
 * Carries out backup, restore and compaction for the user, and supplies verifiedBackup, through
 * which AutoBackup takes its backups. Embedded databases go through SQLite file copies; server
 * databases through dump and restore tools. A restore is checked in order (file name, content,
 * confirmation); then restoreSteps refuses while the database is busy, takes a safety copy and
 * either restores on the server or stages a checked copy that replaceDatabaseFile renames over the
 * live file. Compaction uses the same stage-and-replace path. Outcomes travel as StepResult and
 * are shown through dialogs_.
 */
#include "maintenance/backupcontroller.h"

#include "core/clock.h"
#include "core/databasefile.h"
#include "core/errors.h"
#include "core/fileutils.h"
#include "core/sql.h"
#include "maintenance/autobackup.h"
#include "maintenance/servertools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

namespace qv {

namespace {

const QString kNotABackup = QStringLiteral("不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!");
const QString kRestoreQuestion = QStringLiteral("恢复将用所选备份覆盖当前的全部数据，确定吗？");
// kRestore and kCompact name the step in the messages stepMessage builds.
const QString kRestore = QStringLiteral("恢复");
const QString kCompact = QStringLiteral("压缩");

// The extension follows the engine; backupFilter's patterns use the same two extensions.
QString backupExtension(const DataLink& link) {
    return link.isEmbedded() ? QStringLiteral(".MDb") : QStringLiteral(".backup");
}

// Every backup has a time limit: one set by whoever waits, else the default.
StepControl limited(StepControl control) {
    // A forever deadline means none was set, so even safetyBackup, which passes Forever, is
    // stopped after kBackupTimeLimitMinutes.
    if (control.deadline.isForever())
        control.deadline = QDeadlineTimer(std::chrono::minutes(kBackupTimeLimitMinutes));
    return control;
}

// target is the full file path, not a folder.
StepResult backupInto(DmData& data, const QString& target, const StepControl& control) {
    if (data.dataLink().isEmbedded())
        return sqliteBackupFile(data.dataLink().databasePath, target, limited(control));
    return dumpServerDatabase(data.dataLink(), target, limited(control));
}

bool makeFolder(const QString& folder) {
    // mkpath also succeeds when the folder already exists; isDir then makes sure the path is a
    // folder and not a file.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

} // namespace

StepResult verifiedBackup(DmData& data, const QString& folder, const StepControl& control) {
    // The target name comes from the current time and the engine's extension.
    return backupInto(data, freeBackupPath(folder, currentDateTime(), backupExtension(data.dataLink())),
                      control);
}

BackupController::BackupController(DmData& data, Dialogs& dialogs) : data_(data), dialogs_(dialogs) {}

bool BackupController::isServer() const {
    return !data_.dataLink().isEmbedded();
}

// If the settings cannot be read, only a warning is logged, and the defaults lead to the default
// folder.
QString BackupController::safetyFolder() const {
    AutoBackupSettings settings;
    try {
        settings = loadAutoBackupSettings(data_.cntRemote());
    } catch (const Error& e) {
        qWarning("backup settings not read: %s", qUtf8Printable(e.message()));
    }
    const QString folder = autoBackupFolder(data_.dataLink(), settings);
    // A folder the operator chose is used as it is: a missing one is an
    // unplugged disk, which the copy then reports.
    if (!settings.folder.trimmed().isEmpty() || makeFolder(folder))
        return folder;
    // The default folder cannot be made (a read-only installation): the
    // account's own data folder takes the copy.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("备份"));
}

QString BackupController::backupFilter() const {
    return isServer() ? QStringLiteral("数据库备份 (ZoDAVAvo*.backup);;所有文件 (*)")
                      : QStringLiteral("数据库备份 (ZoDAVAvo*.MDb);;所有文件 (*)");
}

StepResult BackupController::safetyCopy(const StepControl& control) {
    const QString folder = safetyFolder();
    // A folder that cannot be made gives a failed result before any backup is attempted.
    if (!makeFolder(folder))
        return StepResult::failed(
            QStringLiteral("备份文件夹“%1”不存在或无法建立").arg(QDir::toNativeSeparators(folder)));
    return verifiedBackup(data_, folder, control);
}

QString BackupController::safetyBackup(const QString& folder, const CopyProgress& progress) {
    // Any outcome that is not ok, including a cancellation, becomes an exception carrying its
    // detail.
    const StepResult result =
        verifiedBackup(data_, folder, StepControl{progress, {}, QDeadlineTimer::Forever});
    if (!result.ok())
        throw Error(result.detail);
    return result.file;
}

StepResult BackupController::backup(const QString& folder, const StepControl& control) {
    // An empty, whitespace-only or missing folder is refused with a warning before anything is
    // written.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        const QString text = QStringLiteral("请先选取数据文件存放路径!");
        dialogs_.ShowWarning(text);
        return StepResult::refused(text);
    }
    // A manual backup is written straight into the folder under backupFileName, not through
    // verifiedBackup.
    const StepResult result = backupInto(
        data_, QDir(folder).filePath(backupFileName(currentDateTime(), backupExtension(data_.dataLink()))),
        control);
    if (!result.ok()) {
        dialogs_.ShowWarning(stepMessage(QStringLiteral("备份"), result));
        return result;
    }
    try {
        // Logged as Manual with no workstation, so the log's Workstation is stored as an empty
        // string.
        recordBackup(data_.cntRemote(), BackupKind::Manual, result.file, {});
    } catch (const Error& e) {
        // The backup is there; only the status bar's age of it is not.
        qWarning("backup not logged: %s", qUtf8Printable(e.message()));
    }
    dialogs_.ShowInfo(QStringLiteral("备份成功!文件名为") + QDir::toNativeSeparators(result.file));
    return result;
}

// An empty string means the file may be restored; any other text is the reason it may not.
QString BackupController::restoreRefusal(const QString& file) const {
    if (isServer())
        return serverDumpRefusal(data_.dataLink(), file);
    const QString live = QFileInfo(data_.dataLink().databasePath).absoluteFilePath();
    // Absolute paths are compared, so choosing the live file by a relative path is caught as well.
    if (QFileInfo(file).absoluteFilePath() == live)
        return QStringLiteral("所选文件就是正在使用的数据库，不能用它恢复自己");
    const DatabaseRecognition found = recogniseDatabaseFile(ReadableDatabase(file).path(), true);
    if (found.state == DatabaseState::Ours)
        return {};
    if (found.state == DatabaseState::EmptyDatabase)
        return QStringLiteral("所选文件是一个空数据库，其中没有本系统的数据");
    return found.refusal();
}

// The checks run from cheapest to most costly: empty name (a cancel), file name, content, then the
// user's confirmation.
StepResult BackupController::restore(const QString& file, const StepControl& control) {
    if (file.isEmpty())
        return StepResult::cancelled();
    if (!isBackupFileName(file)) {
        dialogs_.ShowInfo(kNotABackup);
        return StepResult::refused(kNotABackup);
    }
    QString refusal;
    try {
        refusal = restoreRefusal(file);
    } catch (const Error& e) {
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        dialogs_.ShowWarning(kNotABackup + QStringLiteral("\n") + refusal);
        return StepResult::refused(refusal);
    }
    if (!dialogs_.AskYesNo(kRestoreQuestion))
        return StepResult::cancelled();

    QString safety;
    const StepResult result = restoreSteps(file, control, safety);
    if (result.ok()) {
        try {
            // The restored data carry the lock of the backup they came from; failing to clear it
            // is only logged, since the restore itself is done.
            releaseRestoredBackupLock(data_.cntRemote());
        } catch (const Error& e) {
            qWarning("backup lock not released: %s", qUtf8Printable(e.message()));
        }
        dialogs_.ShowInfo(QStringLiteral("数据恢复成功!"));
        return result;
    }
    QString text = stepMessage(kRestore, result, safety);
    // Unchanged data need no way back, but the copy taken is worth knowing.
    if (!result.liveChanged && !safety.isEmpty())
        text += QStringLiteral("\n恢复前的数据已备份为%1").arg(QDir::toNativeSeparators(safety));
    dialogs_.ShowWarning(text);
    return result;
}

// safety is filled as soon as the copy exists, so restore can name it even when a later step
// fails.
StepResult BackupController::restoreSteps(const QString& file, const StepControl& control, QString& safety) {
    QString busy;
    try {
        // The busy check runs before the safety copy, so a refused restore writes no file.
        busy = isServer() ? serverSessionsRefusal(data_.cntRemote())
                          : databaseFileInUse(data_.dataLink().databasePath, data_.connectionName(), false);
    } catch (const Error& e) {
        busy = e.message();
    }
    if (!busy.isEmpty())
        return StepResult::refused(busy);

    const StepResult kept = safetyCopy(control);
    // A cancellation is passed on unchanged; any other failure becomes a refusal because the live
    // data are still untouched.
    if (kept.outcome == StepResult::Outcome::Cancelled)
        return kept;
    if (!kept.ok())
        return StepResult::refused(QStringLiteral("无法先备份当前数据：%1").arg(kept.detail));
    safety = kept.file;

    if (isServer()) {
        // The live schema is only replaced once the dump was loaded,
        // upgraded and checked beside it: a failure before that changed
        // nothing.
        const StepResult restored = restoreServerDatabase(data_.dataLink(), file, control);
        if (!restored.ok())
            return restored;
        try {
            // The connection is reopened on the restored server data; if that fails, the message
            // asks for a restart.
            data_.reopen();
        } catch (const Error& e) {
            return StepResult::failed(
                QStringLiteral("数据已恢复，但重新连接数据库失败，请重新启动本系统：%1").arg(e.message()),
                true);
        }
        return StepResult::done({}, true);
    }
    // The copy is made and checked beside the database first, so that only a
    // finished, checked file ever takes its place.
    const QString live = data_.dataLink().databasePath;
    const QString staged = scratchPath(QFileInfo(live).absolutePath(), QStringLiteral("restore"));
    // The staged copy lies in the live file's folder, so the final rename stays within one folder.
    const StepResult copied = sqliteSnapshot(file, staged, control);
    // Only a Failed snapshot is reworded; cancelled or refused outcomes pass through as they are.
    if (copied.outcome == StepResult::Outcome::Failed)
        return StepResult::failed(QStringLiteral("所选备份文件不能完整、一致地读取：%1").arg(copied.detail));
    if (!copied.ok())
        return copied;
    try {
        // The staged file takes the live file's mode; if that fails, the staged file is deleted
        // before returning.
        takeOverFileMode(staged, live);
    } catch (const Error& e) {
        QFile::remove(staged);
        return StepResult::failed(e.message());
    }
    return replaceDatabaseFile(staged);
}

// Closes the main connection, puts the replacement in the database file's
// place in one rename and opens the connection again. Refused while anyone
// else has the file open: their connection would go on with the old file.
StepResult BackupController::replaceDatabaseFile(const QString& replacement) {
    const QString live = data_.dataLink().databasePath;
    // Removes the replacement and reopens the old file; if the reopen also fails, both reasons are
    // joined in one message.
    const auto giveUp = [&](const QString& why) {
        QFile::remove(replacement);
        try {
            data_.reopen();
        } catch (const std::exception& e) {
            return StepResult::failed(
                QStringLiteral("%1；数据库无法重新打开：%2，请重新启动程序").arg(why, errorText(e)));
        }
        return StepResult::failed(why);
    };
    // The main connection is closed first, before the check for other users of the file.
    data_.closeMain();
    const QString busy = databaseFileInUse(live, data_.connectionName(), true);
    if (!busy.isEmpty())
        return giveUp(busy);
    try {
        renameOver(replacement, live);
    } catch (const Error& e) {
        return giveUp(e.message());
    }
    // The shared-memory file beside the database belongs to the old file and is removed after the
    // rename.
    QFile::remove(live + QStringLiteral("-shm"));
    try {
        // The optional afterReplace hook runs after the rename and before the reopen; its
        // exceptions are reported like a failed reopen.
        if (afterReplace)
            afterReplace();
        data_.reopen();
    } catch (const std::exception& e) {
        return StepResult::failed(QStringLiteral("数据库文件已被替换，但无法打开：%1").arg(errorText(e)),
                                  true);
    }
    return StepResult::done(live, true);
}

StepResult BackupController::compact(const StepControl& control) {
    dialogs_.ShowInfo(QStringLiteral("此操作系统独占数据库，其他人员必须退出系统"));
    // Declining either dialog returns a cancellation without touching the database.
    if (!dialogs_.AskYesNo(QStringLiteral("执行此操作前必须先进行数据备份!,现在执行吗？"), kAppTitle))
        return StepResult::cancelled();
    const StepResult result = compactFile(control);
    if (result.ok())
        dialogs_.ShowInfo(QStringLiteral("压缩与修复成功"));
    else
        dialogs_.ShowInfo(stepMessage(kCompact, result));
    return result;
}

StepResult BackupController::compactFile(const StepControl& control) {
    if (isServer()) {
        try {
            // On the server the database is vacuumed and analysed in place; no file is replaced.
            execDirect(data_.cntRemote(), QStringLiteral("VACUUM (ANALYZE)"));
        } catch (const Error& e) {
            return StepResult::failed(e.message());
        }
        return StepResult::done();
    }
    const QString live = data_.dataLink().databasePath;
    QString busy;
    try {
        busy = databaseFileInUse(live, data_.connectionName(), false);
    } catch (const Error& e) {
        busy = e.message();
    }
    // The compaction's refusals keep its own word for them: "压缩失败".
    if (!busy.isEmpty())
        return StepResult::failed(busy);
    // The compacted snapshot then follows the same mode copy and rename as a restore.
    const QString scratch = scratchPath(QFileInfo(live).absolutePath(), QStringLiteral("compact"));
    const StepResult compacted = sqliteSnapshot(live, scratch, control, SnapshotKind::Compacted);
    if (!compacted.ok())
        return compacted;
    try {
        takeOverFileMode(scratch, live);
    } catch (const Error& e) {
        QFile::remove(scratch);
        return StepResult::failed(e.message());
    }
    return replaceDatabaseFile(scratch);
}

} // namespace qv
