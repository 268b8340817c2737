#include "core/databasefile.h"

#include "core/schema.h"
#include "core/sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

constexpr qint64 kSqliteHeaderSize = 100;
const QByteArray kSqliteMagic("SQLite format 3\0", 16);

bool isEmptyDatabase(const QSqlDatabase& db) {
    const QString sql =
        engineOf(db) == SqlEngine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables "
                             "WHERE table_schema = current_schema()");
    return sqlScalar(db, sql).toInt() == 0;
}

bool hasVersionTable(const QSqlDatabase& db) {
    const QString sql =
        engineOf(db) == SqlEngine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                             "AND lower(name) = 'schemaversion'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables "
                             "WHERE table_schema = current_schema() AND table_name = 'schemaversion'");
    return sqlScalar(db, sql).toInt() > 0;
}

DatabaseRecognition notADatabase(const QString& detail) {
    return {DatabaseState::NotADatabase, 0, detail};
}

quint32 bigEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<quint8>(bytes.at(at + i));
    return value;
}

// The header names the file's length in pages (when its two change counters
// agree); a file shorter than that was cut off, even where the pages that
// name the tables survived.
bool isCutShort(const QByteArray& header, qint64 fileSize) {
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = bigEndian(header, 28, 4);
    const bool pagesValid = bigEndian(header, 24, 4) == bigEndian(header, 92, 4) && pages > 0;
    return pagesValid && fileSize < static_cast<qint64>(pageSize) * pages;
}

// Reads the file's first bytes through SQLite's own file layer. Under POSIX,
// closing any descriptor of a file drops every lock the process holds on it,
// SQLite's included; SQLite's layer keeps such a descriptor open until the
// process's connections have let go of their locks. Another copy of the
// program would otherwise take itself for the last user and delete the WAL.
QByteArray readHeader(const QString& path, QString* failure) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) {
        *failure = QStringLiteral("SQLite 没有可用的文件层");
        return {};
    }
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3_filename name = sqlite3_create_filename(native.constData(), "", "", 0, nullptr);
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!name || !file) {
        sqlite3_free(file);
        sqlite3_free_filename(name);
        *failure = QStringLiteral("内存不足");
        return {};
    }
    std::memset(file, 0, static_cast<size_t>(vfs->szOsFile));
    QByteArray header;
    int outFlags = 0;
    const int opened = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &outFlags);
    if (opened == SQLITE_OK) {
        header.resize(kSqliteHeaderSize);
        const int read = file->pMethods->xRead(file, header.data(), int(kSqliteHeaderSize), 0);
        if (read == SQLITE_IOERR_SHORT_READ)
            header.clear(); // shorter than a header: the format check refuses it
        else if (read != SQLITE_OK)
            *failure = QString::fromUtf8(sqlite3_errstr(read));
    } else {
        *failure = QString::fromUtf8(sqlite3_errstr(opened));
    }
    if (file->pMethods)
        file->pMethods->xClose(file);
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return header;
}

bool isWalFile(const QByteArray& header) {
    return static_cast<quint8>(header.at(18)) == 2;
}

bool hasWalCompanion(const QString& path) {
    return QFileInfo::exists(path + QStringLiteral("-wal"));
}

// How the file is opened for reading. A WAL file without its -wal companion
// is opened as immutable, so that reading creates no -wal or -shm file. A WAL
// file with one (another workstation has it open, or a program was stopped
// while writing) can only be read through that WAL, which after a stop needs
// the -shm index rebuilt: that connection may write the -shm file, and
// nothing else (see keepWalOnClose).
QString readUri(const QString& path, const QByteArray& header) {
    QString uri = QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
    if (!isWalFile(header))
        return uri + QStringLiteral("?mode=ro");
    return uri + (hasWalCompanion(path) ? QStringLiteral("?mode=rw") : QStringLiteral("?immutable=1"));
}

// The last connection to close would otherwise copy the WAL into the
// database file and delete it.
bool keepWalOnClose(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    return sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
}

QString immutableUri(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
           QStringLiteral("?immutable=1");
}

DatabaseRecognition inspectReadOnly(const QSqlDatabase& db, bool checkIntegrity);

DatabaseRecognition readWith(const QString& uri, bool throughWal, bool checkIntegrity) {
    static QAtomicInt counter;
    const QString name = QStringLiteral("qv-recognise-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    DatabaseRecognition found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(throughWal ? QStringLiteral("QSQLITE_OPEN_URI")
                                        : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        db.setDatabaseName(uri);
        if (!db.open())
            found = notADatabase(db.lastError().databaseText().trimmed());
        else if (throughWal && !keepWalOnClose(db))
            found = notADatabase(QStringLiteral("无法只读打开"));
        else
            found = inspectReadOnly(db, checkIntegrity);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

DatabaseRecognition inspectReadOnly(const QSqlDatabase& db, bool checkIntegrity) {
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return notADatabase(probe.lastError().databaseText().trimmed());
    probe.finish();
    DatabaseRecognition found;
    try {
        found = recogniseDatabase(db);
    } catch (const std::exception& e) {
        return notADatabase(QString::fromUtf8(e.what()));
    }
    if (!checkIntegrity || found.state == DatabaseState::Foreign)
        return found;
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")))
        return {DatabaseState::Damaged, found.version, check.lastError().databaseText().trimmed()};
    QStringList faults;
    while (check.next() && faults.size() < 3) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            faults << line;
    }
    if (!faults.isEmpty())
        return {DatabaseState::Damaged, found.version, faults.join(QStringLiteral("；"))};
    return found;
}

bool writableByUs(const QString& path) {
#ifdef Q_OS_UNIX
    // The effective user decides, as it does for the open that follows.
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

} // namespace

QString DatabaseRecognition::refusal() const {
    switch (state) {
    case DatabaseState::Missing:
        return QStringLiteral("数据库文件不存在");
    case DatabaseState::EmptyFile:
        return QStringLiteral("数据库文件是空文件（长度为 0），可能已被截断或损坏。程序不会改动它，"
                              "也不会把它当作新数据库；请从备份恢复数据库文件");
    case DatabaseState::NotADatabase:
        return QStringLiteral("不是有效的数据库文件（%1）").arg(detail);
    case DatabaseState::Damaged:
        return QStringLiteral("数据库文件已损坏，未通过完整性检查（%1）").arg(detail);
    case DatabaseState::Foreign:
        return QStringLiteral("数据库中已有其它数据，不是本系统的数据库，程序不会改动它。");
    case DatabaseState::Newer:
        return QStringLiteral("数据库的版本（%1）比本程序新（%2），请使用新版本的程序。")
            .arg(version)
            .arg(schema::latestVersion());
    case DatabaseState::EmptyDatabase:
    case DatabaseState::Ours:
        break;
    }
    return {};
}

DatabaseRecognition recogniseDatabase(const QSqlDatabase& db) {
    if (isEmptyDatabase(db))
        return {DatabaseState::EmptyDatabase, 0, {}};
    if (!hasVersionTable(db))
        return {DatabaseState::Foreign, 0, {}};
    const int version = sqlScalar(db, QStringLiteral("SELECT max(Version) FROM SchemaVersion")).toInt();
    if (version < 1)
        return {DatabaseState::Foreign, 0, {}};
    return {version > schema::latestVersion() ? DatabaseState::Newer : DatabaseState::Ours, version, {}};
}

DatabaseRecognition recogniseDatabaseFile(const QString& path, bool checkIntegrity) {
    const QFileInfo info(path);
    if (!info.exists())
        return {DatabaseState::Missing, 0, {}};
    if (info.isDir())
        return notADatabase(QStringLiteral("这是一个文件夹"));
    if (info.size() == 0)
        return {DatabaseState::EmptyFile, 0, {}};

    QString failure;
    const QByteArray header = readHeader(path, &failure);
    if (!failure.isEmpty())
        return notADatabase(QStringLiteral("无法读取：%1").arg(failure));
    if (header.size() < kSqliteHeaderSize || !header.startsWith(kSqliteMagic))
        return notADatabase(QStringLiteral("文件头不是数据库文件的格式"));
    // While a program has a WAL file open, its checkpoints copy pages from
    // the WAL into the file, page 1 first: the length that page names is then
    // no measure of the file, and the WAL holds the rest.
    const bool throughWal = isWalFile(header) && hasWalCompanion(path);
    if (!throughWal && isCutShort(header, info.size()))
        return notADatabase(QStringLiteral("文件不完整，长度比文件头记载的短"));

    DatabaseRecognition found = readWith(readUri(path, header), throughWal, checkIntegrity);
    // Read as immutable, a file that another program opened meanwhile may
    // have been half-way through a checkpoint: only its WAL tells the truth.
    if (isWalFile(header) && !throughWal && !found.mayOpen() && hasWalCompanion(path))
        found = readWith(readUri(path, header), true, checkIntegrity);
    // A rollback journal left by a stopped program can only be rolled back by
    // a writer: the file as it lies on disk still tells whose it is.
    if (found.state == DatabaseState::NotADatabase && found.detail.contains(QLatin1String("readonly")))
        found = readWith(immutableUri(path), false, checkIntegrity);
    return found;
}

QString databaseFileNotWritable(const QString& path) {
    const QFileInfo file(path);
    if (file.exists() && !writableByUs(path))
        return QStringLiteral(
            "数据库文件是只读的，程序不能写入；请取消它的只读属性，或把它复制到可写的文件夹后再启动");
    const QString folder = file.absolutePath();
    if (!writableByUs(folder))
        return QStringLiteral("数据库文件所在的文件夹“%1”是只读的，程序不能在其中写入数据库和它的工作文件；"
                              "请让该文件夹可写后再启动")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

} // namespace qv
