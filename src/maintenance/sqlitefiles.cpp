#include "maintenance/sqlitefiles.h"

#include "core/databasefile.h"
#include "core/errors.h"
#include "core/heldconnections.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const QString kBackupPrefix = QStringLiteral("ZoDAVAvo");
// Small enough that "取消" and the time limit answer within a moment, large
// enough that the steps cost nothing. The steps run inside one read
// transaction, so another connection committing meanwhile never makes the
// copy start over.
constexpr int kPagesPerStep = 1024;
// SQLite calls the progress handler of a compaction after this many of its
// virtual machine's instructions.
constexpr int kInstructionsPerCheck = 20000;
// The byte of a WAL database's -shm file that every connection holding the
// database open keeps a shared lock on.
constexpr off_t kShmDeadManSwitch = 128;

QString sqliteText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString systemText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        throw Error(QStringLiteral("无法打开“%1”：%2").arg(QDir::toNativeSeparators(path), systemText()));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw Error(
            QStringLiteral("无法把“%1”写入磁盘：%2").arg(QDir::toNativeSeparators(path), systemText()));
}

void syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writableByUs(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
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

void execOn(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw Error(QStringLiteral("数据库操作失败：%1").arg(text));
    }
}

// Closes a connection when the step leaves, however it leaves.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }
    sqlite3*& handle() { return db_; }
    sqlite3* get() const { return db_; }
    void close() {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Opens source for reading only. Its WAL file is read with it, also when the
// program that wrote it was killed or still has it open; the connection
// never copies the WAL into the file nor deletes it when it closes.
void openSource(Connection& source, const QString& path) {
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + QByteArrayLiteral("?mode=ro");
    if (sqlite3_open_v2(uri.constData(), &source.handle(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK)
        throw Error(QStringLiteral("无法打开“%1”：%2")
                        .arg(QDir::toNativeSeparators(path),
                             source.get() ? sqliteText(source.get()) : QStringLiteral("内存不足")));
    sqlite3_db_config(source.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(source.get(), 5000);
}

// The time limit and "取消", asked between the pieces of a step.
struct Stop {
    StepResult::Outcome outcome = StepResult::Outcome::Done;
    bool asked(const StepControl& control) {
        if (control.cancelled())
            outcome = StepResult::Outcome::Cancelled;
        else if (control.timedOut())
            outcome = StepResult::Outcome::Failed;
        return outcome != StepResult::Outcome::Done;
    }
    StepResult result() const {
        if (outcome == StepResult::Outcome::Cancelled)
            return StepResult::cancelled();
        return StepResult::failed(QStringLiteral("用时超过了限定的时间，已停止"));
    }
};

// The pages of source as its read transaction sees them, into target.
void copyPages(sqlite3* source, sqlite3* target, const StepControl& control, Stop& stop) {
    // One read transaction for the whole copy: what another connection
    // commits meanwhile is neither seen nor a reason to start over.
    execOn(source, "BEGIN");
    execOn(source, "SELECT count(*) FROM sqlite_master");
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw Error(QStringLiteral("无法开始复制：%1").arg(sqliteText(target)));
    int rc = SQLITE_OK;
    while (!stop.asked(control)) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        control.report(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                       sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
        else if (rc != SQLITE_OK)
            break;
    }
    sqlite3_backup_finish(backup);
    execOn(source, "COMMIT");
    if (stop.outcome == StepResult::Outcome::Done && rc != SQLITE_DONE)
        throw Error(QStringLiteral("复制时出错：%1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

struct VacuumWatch {
    const StepControl* control;
    Stop* stop;
    QString target;
    qint64 total;
    int calls = 0;
};

int watchVacuum(void* context) {
    auto* watch = static_cast<VacuumWatch*>(context);
    if (watch->stop->asked(*watch->control))
        return 1;
    if (++watch->calls % 16 == 0)
        watch->control->report(std::min(QFileInfo(watch->target).size(), watch->total), watch->total);
    return 0;
}

// The rows of source rebuilt into the new file target (VACUUM INTO).
void copyCompacted(sqlite3* source, const QString& target, qint64 total, const StepControl& control,
                   Stop& stop) {
    VacuumWatch watch{&control, &stop, target, total};
    sqlite3_progress_handler(source, kInstructionsPerCheck, watchVacuum, &watch);
    sqlite3_stmt* vacuum = nullptr;
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray file = QFile::encodeName(target);
        sqlite3_bind_text(vacuum, 1, file.constData(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum);
    }
    const QString text = sqliteText(source);
    sqlite3_finalize(vacuum);
    sqlite3_progress_handler(source, 0, nullptr, nullptr);
    if (stop.outcome == StepResult::Outcome::Done && rc != SQLITE_DONE)
        throw Error(QStringLiteral("压缩时出错：%1").arg(text));
}

// What the snapshot was made for: a file of our schema that passes its
// integrity check.
StepResult checked(const QString& file) {
    const DatabaseRecognition check = recogniseDatabaseFile(file, true);
    if (check.state == DatabaseState::Ours)
        return StepResult::done(file);
    if (check.state == DatabaseState::EmptyDatabase)
        return StepResult::failed(QStringLiteral("复制出的数据库是空的"));
    return StepResult::failed(QStringLiteral("复制出的文件未通过检查：%1").arg(check.refusal()));
}

} // namespace

QString backupFileName(const QDateTime& when, const QString& extension) {
    return kBackupPrefix + when.toString(QStringLiteral("yyyyMMddHHmm")) + extension;
}

bool isBackupFileName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(kBackupPrefix, Qt::CaseSensitive);
}

QDateTime backupNameStamp(const QString& path) {
    static const QRegularExpression rule(QStringLiteral("^ZoDAVAvo(\\d{12})(?:-(\\d+))?\\."));
    const QRegularExpressionMatch m = rule.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return {};
    const QDateTime when = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmm"));
    return m.captured(2).isEmpty() ? when : when.addSecs(m.captured(2).toInt());
}

QString freeBackupPath(const QString& folder, const QDateTime& when, const QString& extension) {
    const QDir dir(folder);
    QString path = dir.filePath(backupFileName(when, extension));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(backupFileName(when, QStringLiteral("-%1%2").arg(n).arg(extension)));
    return path;
}

QString scratchPath(const QString& folder, const QString& purpose) {
    static QAtomicInt counter;
    return QDir(folder).absoluteFilePath(QStringLiteral("~quorvel-%1.%2.%3.tmp")
                                             .arg(purpose)
                                             .arg(::getpid())
                                             .arg(counter.fetchAndAddRelaxed(1) + 1));
}

ReadableDatabase::ReadableDatabase(const QString& path) : path_(path) {
    const QString wal = path + QStringLiteral("-wal");
    if (writableByUs(QFileInfo(path).absolutePath()) || QFileInfo::exists(path + QStringLiteral("-shm")) ||
        !QFileInfo::exists(wal))
        return;
    copy_ = std::make_unique<QTemporaryDir>();
    const QString copy = copy_->filePath(QStringLiteral("database"));
    if (!copy_->isValid() || !QFile::copy(path, copy) || !QFile::copy(wal, copy + QStringLiteral("-wal")))
        throw Error(QStringLiteral("无法读取“%1”及其日志文件").arg(QDir::toNativeSeparators(path)));
    path_ = copy;
}

ReadableDatabase::~ReadableDatabase() = default;

StepResult sqliteSnapshot(const QString& source, const QString& scratch, const StepControl& control,
                          SnapshotKind kind) {
    Stop stop;
    if (stop.asked(control))
        return stop.result();
    QFile::remove(scratch);
    const auto scrap = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QFile::remove(scratch + suffix);
    };
    try {
        const ReadableDatabase readable(source);
        const QString& from = readable.path();
        Connection reader;
        openSource(reader, from);
        if (kind == SnapshotKind::Pages) {
            Connection writer;
            if (sqlite3_open_v2(QFile::encodeName(scratch).constData(), &writer.handle(),
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                throw Error(QStringLiteral("无法建立文件“%1”：%2")
                                .arg(QDir::toNativeSeparators(scratch),
                                     writer.get() ? sqliteText(writer.get()) : QString()));
            copyPages(reader.get(), writer.get(), control, stop);
            if (stop.outcome == StepResult::Outcome::Done)
                // One file: no WAL file has to travel with it.
                execOn(writer.get(), "PRAGMA journal_mode=DELETE");
        } else {
            copyCompacted(reader.get(), scratch, QFileInfo(from).size(), control, stop);
        }
        reader.close();
        if (stop.outcome != StepResult::Outcome::Done) {
            scrap();
            return stop.result();
        }
        if (kind == SnapshotKind::Compacted) {
            Connection writer;
            if (sqlite3_open_v2(QFile::encodeName(scratch).constData(), &writer.handle(),
                                SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                throw Error(QStringLiteral("无法打开“%1”").arg(QDir::toNativeSeparators(scratch)));
            execOn(writer.get(), "ANALYZE");
            execOn(writer.get(), "PRAGMA journal_mode=DELETE");
        }
        syncFile(scratch);
    } catch (const Error& e) {
        scrap();
        return StepResult::failed(e.message());
    }
    StepResult result = checked(scratch);
    if (!result.ok())
        scrap();
    return result;
}

StepResult sqliteBackupFile(const QString& source, const QString& target, const StepControl& control) {
    const QString scratch = scratchPath(QFileInfo(target).absolutePath(), QStringLiteral("backup"));
    StepResult result = sqliteSnapshot(source, scratch, control);
    if (!result.ok())
        return result;
    try {
        renameOver(scratch, target);
    } catch (const Error& e) {
        QFile::remove(scratch);
        return StepResult::failed(e.message());
    }
    return StepResult::done(target);
}

void renameOver(const QString& source, const QString& target) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(
            QStringLiteral("无法用“%1”替换“%2”：%3")
                .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), systemText()));
    syncFolderOf(target);
}

void takeOverFileMode(const QString& path, const QString& model) {
    struct stat from {};
    if (::stat(QFile::encodeName(model).constData(), &from) != 0)
        return; // nothing to take over: the file is new
    const QByteArray file = QFile::encodeName(path);
    // Owner and group first: changing them may clear the set-id bits.
    if (::chown(file.constData(), from.st_uid, from.st_gid) != 0) {
        // Another account than root may only hand the file to one of its own
        // groups; the mode then still lets in whom it did before.
        [[maybe_unused]] const int groupOnly = ::chown(file.constData(), static_cast<uid_t>(-1), from.st_gid);
    }
    if (::chmod(file.constData(), from.st_mode & 07777) != 0)
        throw Error(
            QStringLiteral("无法设置“%1”的访问权限：%2").arg(QDir::toNativeSeparators(path), systemText()));
}

QString databaseFileInUse(const QString& path, const QString& ownConnectionName, bool mainClosed) {
    // The report windows' readers let go first: their connections live in
    // threads of their own, out of this check's sight.
    releaseHeldConnections();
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

bool databaseOpenElsewhere(const QString& path) {
    return otherProcessHolds(path);
}

} // namespace qv
