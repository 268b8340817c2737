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

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return notADatabase(QStringLiteral("无法读取：%1").arg(file.errorString()));
    const QByteArray header = file.read(kSqliteHeaderSize);
    file.close();
    if (header.size() < kSqliteHeaderSize || !header.startsWith(kSqliteMagic))
        return notADatabase(QStringLiteral("文件头不是数据库文件的格式"));
    if (isCutShort(header, info.size()))
        return notADatabase(QStringLiteral("文件不完整，长度比文件头记载的短"));

    const bool throughWal = isWalFile(header) && hasWalCompanion(path);
    DatabaseRecognition found = readWith(readUri(path, header), throughWal, checkIntegrity);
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
