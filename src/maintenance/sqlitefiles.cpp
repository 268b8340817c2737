#include "maintenance/sqlitefiles.h"

#include "core/databasefile.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const QString kBackupPrefix = QStringLiteral("ZoDAVAvo");
constexpr int kPagesPerStep = 256;
// The byte of a WAL database's -shm file that every connection holding the
// database open keeps a shared lock on.
constexpr off_t kShmDeadManSwitch = 128;

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Error(QStringLiteral("无法取得 SQLite 连接句柄"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString sqliteText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A scratch name beside target that restore never takes for a backup.
QString scratchPathFor(const QString& target) {
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QStringLiteral("~%1.%2.tmp").arg(info.fileName()).arg(::getpid()));
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        throw Error(QStringLiteral("无法打开“%1”：%2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw Error(QStringLiteral("无法把“%1”写入磁盘：%2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
}

void syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A descriptor of the -shm file that is never closed: under POSIX, closing
// any descriptor of a file drops every lock the process holds on it, and this
// process's own connections hold theirs on the -shm file. A replaced file gets
// a descriptor of its own; the old one stays open as well.
int shmProbeDescriptor(const QString& shm) {
    static QMutex mutex;
    static QHash<QString, int> descriptors;
    const QMutexLocker locker(&mutex);
    const QByteArray native = QFile::encodeName(QFileInfo(shm).absoluteFilePath());
    struct stat now {};
    if (::stat(native.constData(), &now) != 0)
        return -1;
    const auto known = descriptors.constFind(QString::fromLocal8Bit(native));
    struct stat had {};
    if (known != descriptors.cend() && ::fstat(*known, &had) == 0 && had.st_dev == now.st_dev &&
        had.st_ino == now.st_ino)
        return *known;
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0)
        descriptors.insert(QString::fromLocal8Bit(native), fd);
    return fd;
}

bool otherProcessHolds(const QString& path) {
    const int fd = shmProbeDescriptor(path + QStringLiteral("-shm"));
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShmDeadManSwitch;
    lock.l_len = 1;
    // Locks of this process are never reported here, only those of others.
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

void backupPages(sqlite3* source, sqlite3* target, const CopyProgress& progress) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw Error(QStringLiteral("无法开始备份：%1").arg(sqliteText(target)));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                     sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("备份时出错：%1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

void execOn(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw Error(QStringLiteral("数据库操作失败：%1").arg(text));
    }
}

} // namespace

QString backupFileName(const QDateTime& when, const QString& extension) {
    return kBackupPrefix + when.toString(QStringLiteral("yyyyMMddHHmm")) + extension;
}

bool isBackupFileName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(kBackupPrefix, Qt::CaseSensitive);
}

QString freeBackupPath(const QString& folder, const QDateTime& when, const QString& extension) {
    const QDir dir(folder);
    QString path = dir.filePath(backupFileName(when, extension));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(backupFileName(when, QStringLiteral("-%1%2").arg(n).arg(extension)));
    return path;
}

void sqliteOnlineBackup(const QSqlDatabase& db, const QString& target, const CopyProgress& progress) {
    const QString scratch = scratchPathFor(target);
    QFile::remove(scratch);
    sqlite3* copy = nullptr;
    try {
        if (sqlite3_open_v2(QFile::encodeName(scratch).constData(), &copy,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw Error(QStringLiteral("无法建立备份文件：%1").arg(copy ? sqliteText(copy) : QString()));
        backupPages(sqliteHandle(db), copy, progress);
        // A backup is one file: no WAL file has to travel with it.
        execOn(copy, "PRAGMA journal_mode=DELETE");
        sqlite3_close(copy);
        copy = nullptr;
        syncFile(scratch);
        const DatabaseRecognition check = recogniseDatabaseFile(scratch, true);
        if (check.state != DatabaseState::Ours)
            throw Error(QStringLiteral("备份文件未通过检查：%1").arg(check.refusal()));
        renameOver(scratch, target);
    } catch (...) {
        if (copy)
            sqlite3_close(copy);
        QFile::remove(scratch);
        throw;
    }
}

void analyzeDatabaseFile(const QString& path) {
    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            throw Error(QStringLiteral("无法打开“%1”：%2")
                            .arg(QDir::toNativeSeparators(path), db ? sqliteText(db) : QString()));
        execOn(db, "ANALYZE");
        execOn(db, "PRAGMA journal_mode=DELETE");
        sqlite3_close(db);
    } catch (...) {
        if (db)
            sqlite3_close(db);
        throw;
    }
}

void copyFileAtomically(const QString& source, const QString& target) {
    const QString scratch = scratchPathFor(target);
    QFile::remove(scratch);
    try {
        if (!QFile::copy(source, scratch))
            throw Error(QStringLiteral("无法复制“%1”").arg(QDir::toNativeSeparators(source)));
        QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
        syncFile(scratch);
        renameOver(scratch, target);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
}

void renameOver(const QString& source, const QString& target) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("无法用“%1”替换“%2”：%3")
                        .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                             QString::fromLocal8Bit(std::strerror(errno))));
    syncFolderOf(target);
}

QString databaseFileInUse(const QString& path, const QString& ownConnectionName, bool mainClosed) {
    const QString file = QFileInfo(path).absoluteFilePath();
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name == ownConnectionName || name.startsWith(QLatin1String("qv-recognise-")))
            continue;
        const QSqlDatabase other = QSqlDatabase::database(name, false);
        if (other.isOpen() && other.driverName() == QLatin1String("QSQLITE") &&
            QFileInfo(other.databaseName()).absoluteFilePath() == file)
            return QStringLiteral("本程序的其他窗口正在使用数据库，请先关闭其他窗口");
    }
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (otherProcessHolds(path) || (mainClosed && wal.exists() && wal.size() > 0))
        return QStringLiteral("其他工作站或程序正在使用数据库，请让其他人员退出系统后再执行");
    return {};
}

} // namespace qv
