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

namespace qv {

namespace {

const QString kNotABackup = QStringLiteral("不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!");
const QString kRestoreQuestion = QStringLiteral("恢复将用所选备份覆盖当前的全部数据，确定吗？");
const QString kCompactFailed = QStringLiteral("压缩失败");

} // namespace

BackupController::BackupController(DmData& data, Dialogs& dialogs) : data_(data), dialogs_(dialogs) {}

bool BackupController::isServer() const {
    return !data_.dataLink().isEmbedded();
}

QString BackupController::safetyFolder() const {
    // The program folder of an installation is read-only: a server's safety
    // copy goes where the automatic backups go.
    return isServer() ? autoBackupFolder(data_.dataLink(), loadAutoBackupSettings(data_.cntRemote()))
                      : QFileInfo(data_.dataLink().databasePath).absolutePath();
}

QString BackupController::backupFilter() const {
    return isServer() ? QStringLiteral("数据库备份 (ZoDAVAvo*.backup);;所有文件 (*)")
                      : QStringLiteral("数据库备份 (ZoDAVAvo*.MDb);;所有文件 (*)");
}

namespace {

QString backupInto(DmData& data, const QString& target, const CopyProgress& progress,
                   const CancelCheck& cancel = {}) {
    if (data.dataLink().isEmbedded()) {
        sqliteOnlineBackup(data.cntRemote(), target, progress);
    } else {
        const StepResult dumped = dumpServerDatabase(data.dataLink(), target, {progress, cancel});
        if (!dumped.ok())
            throw Error(dumped.detail);
    }
    return target;
}

QString backupExtension(const DmData& data) {
    return data.dataLink().isEmbedded() ? QStringLiteral(".MDb") : QStringLiteral(".backup");
}

} // namespace

QString verifiedBackup(DmData& data, const QString& folder, const CopyProgress& progress) {
    return backupInto(data, freeBackupPath(folder, currentDateTime(), backupExtension(data)), progress);
}

QString BackupController::makeBackup(const QString& folder, const CopyProgress& progress, bool safety) {
    if (safety)
        return backupInto(data_, freeBackupPath(folder, currentDateTime(), backupExtension(data_)), progress,
                          cancel_);
    return backupInto(data_, QDir(folder).filePath(backupFileName(currentDateTime(), backupExtension(data_))),
                      progress, cancel_);
}

QString BackupController::backup(const QString& folder, const CopyProgress& progress) {
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        dialogs_.ShowWarning(QStringLiteral("请先选取数据文件存放路径!"));
        return {};
    }
    QString target;
    try {
        target = makeBackup(folder, progress, false);
    } catch (const Error& e) {
        dialogs_.ShowWarning(QStringLiteral("备份失败：%1").arg(e.message()));
        return {};
    }
    try {
        recordBackup(data_.cntRemote(), BackupKind::Manual, target, {});
    } catch (const Error& e) {
        // The backup is there; only the status bar's age of it is not.
        qWarning("backup not logged: %s", qUtf8Printable(e.message()));
    }
    dialogs_.ShowInfo(QStringLiteral("备份成功!文件名为") + QDir::toNativeSeparators(target));
    return target;
}

QString BackupController::restoreRefusal(const QString& file) const {
    if (isServer())
        return serverDumpRefusal(data_.dataLink(), file);
    const QString live = QFileInfo(data_.dataLink().databasePath).absoluteFilePath();
    if (QFileInfo(file).absoluteFilePath() == live)
        return QStringLiteral("所选文件就是正在使用的数据库，不能用它恢复自己");
    const DatabaseRecognition found = recogniseDatabaseFile(file, true);
    if (found.state == DatabaseState::Ours)
        return {};
    if (found.state == DatabaseState::EmptyDatabase)
        return QStringLiteral("所选文件是一个空数据库，其中没有本系统的数据");
    return found.refusal();
}

bool BackupController::restore(const QString& file, const CopyProgress& progress) {
    if (file.isEmpty())
        return false;
    if (!isBackupFileName(file)) {
        dialogs_.ShowInfo(kNotABackup);
        return false;
    }
    QString refusal;
    try {
        refusal = restoreRefusal(file);
    } catch (const Error& e) {
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        dialogs_.ShowWarning(kNotABackup + QStringLiteral("\n") + refusal);
        return false;
    }
    if (!dialogs_.AskYesNo(kRestoreQuestion))
        return false;

    const QString busy =
        isServer() ? serverSessionsRefusal(data_.cntRemote())
                   : databaseFileInUse(data_.dataLink().databasePath, data_.connectionName(), false);
    if (!busy.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("不能恢复：%1").arg(busy));
        return false;
    }
    QString safety;
    try {
        safety = makeBackup(safetyFolder(), progress, true);
    } catch (const Error& e) {
        dialogs_.ShowWarning(QStringLiteral("无法先备份当前数据，没有恢复：%1").arg(e.message()));
        return false;
    }
    try {
        if (isServer()) {
            const StepResult restored = restoreServerDatabase(data_.dataLink(), file, {progress, cancel_});
            if (!restored.ok()) {
                dialogs_.ShowWarning(
                    stepMessage(QStringLiteral("恢复"), restored, safety) +
                    QStringLiteral("\n恢复前的数据已备份为%1").arg(QDir::toNativeSeparators(safety)));
                return false;
            }
            // The data are replaced from here on: a failure to reconnect must
            // not be reported as a restore that changed nothing.
            try {
                data_.reopen();
            } catch (const Error& e) {
                dialogs_.ShowWarning(QStringLiteral("数据已恢复，但重新连接数据库失败：%1\n请重新启动本系统")
                                         .arg(e.message()));
                return true;
            }
        } else {
            // The copy is made and checked beside the database first, so
            // that only a finished, checked file ever takes its place.
            const QString staged =
                QFileInfo(data_.dataLink().databasePath)
                    .absoluteDir()
                    .filePath(QStringLiteral("~restore-%1").arg(QFileInfo(file).fileName()));
            copyFileAtomically(file, staged);
            const DatabaseRecognition check = recogniseDatabaseFile(staged, true);
            if (check.state != DatabaseState::Ours) {
                QFile::remove(staged);
                throw Error(check.refusal());
            }
            replaceDatabaseFile(staged);
        }
    } catch (const Error& e) {
        dialogs_.ShowWarning(QStringLiteral("恢复失败，当前数据没有改变：%1\n恢复前的数据已备份为%2")
                                 .arg(e.message(), QDir::toNativeSeparators(safety)));
        return false;
    }
    try {
        releaseRestoredBackupLock(data_.cntRemote());
    } catch (const Error& e) {
        qWarning("backup lock not released: %s", qUtf8Printable(e.message()));
    }
    dialogs_.ShowInfo(QStringLiteral("数据恢复成功!"));
    return true;
}

// Closes the main connection, puts the replacement in the database file's
// place in one rename and opens the connection again. Refused while anyone
// else has the file open: their connection would go on with the old file.
void BackupController::replaceDatabaseFile(const QString& replacement) {
    const QString live = data_.dataLink().databasePath;
    data_.closeMain();
    const QString busy = databaseFileInUse(live, data_.connectionName(), true);
    if (!busy.isEmpty()) {
        QFile::remove(replacement);
        data_.reopen();
        throw Error(busy);
    }
    try {
        renameOver(replacement, live);
        QFile::remove(live + QStringLiteral("-shm"));
    } catch (...) {
        QFile::remove(replacement);
        data_.reopen();
        throw;
    }
    data_.reopen();
}

bool BackupController::compact() {
    dialogs_.ShowInfo(QStringLiteral("此操作系统独占数据库，其他人员必须退出系统"));
    if (!dialogs_.AskYesNo(QStringLiteral("执行此操作前必须先进行数据备份!,现在执行吗？"), kAppTitle))
        return false;
    try {
        if (isServer()) {
            execDirect(data_.cntRemote(), QStringLiteral("VACUUM (ANALYZE)"));
        } else {
            const QString live = data_.dataLink().databasePath;
            const QString busy = databaseFileInUse(live, data_.connectionName(), false);
            if (!busy.isEmpty())
                throw Error(busy);
            const QString temp = QFileInfo(live).absoluteDir().filePath(backupFileName(currentDateTime()));
            if (QFileInfo::exists(temp))
                throw Error(QStringLiteral("临时文件“%1”已经存在").arg(QDir::toNativeSeparators(temp)));
            try {
                QSqlQuery vacuum(data_.cntRemote());
                vacuum.prepare(QStringLiteral("VACUUM INTO :file"));
                vacuum.bindValue(QStringLiteral(":file"), temp);
                if (!vacuum.exec())
                    raiseSqlError(vacuum.lastError(), QStringLiteral("VACUUM INTO"));
                vacuum.finish();
                analyzeDatabaseFile(temp);
                const DatabaseRecognition check = recogniseDatabaseFile(temp, true);
                if (check.state != DatabaseState::Ours)
                    throw Error(check.refusal());
            } catch (...) {
                QFile::remove(temp);
                throw;
            }
            replaceDatabaseFile(temp);
        }
    } catch (const Error& e) {
        dialogs_.ShowInfo(kCompactFailed + QStringLiteral("\n") + e.message());
        return false;
    }
    dialogs_.ShowInfo(QStringLiteral("压缩与修复成功"));
    return true;
}

} // namespace qv
