/*
 * Opens and closes named Qt SQL connections to an embedded SQLite file or a PostgreSQL server, as
 * a DataLink describes. openConnection runs in a fixed order: pick or re-create the named
 * connection with the right driver, prepare its settings, open it, then finish it with per-engine
 * statements. For SQLite, preparing includes vetting the file, and finishing registers
 * money_round, backed by roundMoney. Any failure surfaces as DbError with openFailure's text, and
 * a file the failed attempt created is removed while still empty. OwnConnection gives each owner a
 * connection under its own name and closes it on destruction.
 */
#include "core/connection.h"

#include "core/databasefile.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace qv {

namespace {

constexpr int kSqliteBusyTimeoutMs = 60000;
constexpr int kServerConnectTimeoutSeconds = 10;

void moneyRoundSqlite(sqlite3_context* context, int, sqlite3_value** argv) {
    // SQL NULL stays NULL; any other argument is read as a double by SQLite and rounded with
    // roundMoney.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, roundMoney(sqlite3_value_double(argv[0])));
}

void registerSqliteFunctions(const QSqlDatabase& db) {
    // The QSQLITE driver exposes its sqlite3 pointer inside a QVariant; the type-name check makes
    // sure the cast below reads that pointer.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("无法取得 SQLite 连接句柄"));
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    // Takes one argument and is marked deterministic, so SQLite may treat equal inputs as giving
    // equal results.
    if (sqlite3_create_function_v2(raw, "money_round", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   moneyRoundSqlite, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(
            QStringLiteral("无法注册 SQL 函数 money_round：%1").arg(QString::fromUtf8(sqlite3_errmsg(raw))));
}

QString openFailure(const DataLink& link, const QString& cause) {
    return QStringLiteral("无法打开数据库“%1”（数据连接文件“%2”）：%3")
        .arg(link.describeTarget(), QDir::toNativeSeparators(link.linkFilePath), cause);
}

QString driverText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    // Prefers the engine's own message and falls back to Qt's text when the engine gave none.
    return text.isEmpty() ? error.text().trimmed() : text;
}

void prepareSqlite(QSqlDatabase& db, const DataLink& link) {
    const QFileInfo file(link.databasePath);
    // A missing file is accepted as long as its folder exists, since opening will create it.
    if (!file.exists() && !file.absoluteDir().exists())
        throw DbError(openFailure(link, QStringLiteral("数据库文件所在的文件夹不存在")));
    if (file.exists() && file.isDir())
        throw DbError(openFailure(link, QStringLiteral("这是一个文件夹，不是数据库文件")));
    // Opening for writing already changes a file (journal mode, schema, a WAL
    // file beside it): only a missing file, a database of ours or an empty
    // database get that far.
    const DatabaseRecognition found = recogniseDatabaseFile(link.databasePath);
    // The file is vetted before anything opens it; only a missing file skips the mayOpen test.
    if (found.state != DatabaseState::Missing && !found.mayOpen())
        throw DbError(openFailure(link, found.refusal()));
    const QString notWritable = databaseFileNotWritable(link.databasePath);
    if (!notWritable.isEmpty())
        throw DbError(openFailure(link, notWritable));
    db.setDatabaseName(link.databasePath);
    // Waits up to 60 000 ms for another connection's lock before a statement fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
}

void prepareServer(QSqlDatabase& db, const DataLink& link) {
    db.setHostName(link.host);
    db.setPort(link.port);
    db.setDatabaseName(link.databaseName);
    db.setUserName(link.userName);
    db.setPassword(link.password);
    // The connect timeout is in seconds, 10 here; application_name lets this process's sessions be
    // told apart on the server.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=%2")
                             .arg(kServerConnectTimeoutSeconds)
                             .arg(serverApplicationName()));
}

// The file was recognised before; the probe still guards against a file
// swapped in between.
void finishSqlite(const QSqlDatabase& db, const DataLink& link) {
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw DbError(openFailure(
                link, QStringLiteral("不是有效的数据库文件（%1）").arg(driverText(probe.lastError()))));
    }
    QSqlQuery wal(db);
    // WAL lets readers continue while one writer works; failing to switch counts as a failed open.
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        throw DbError(openFailure(link, driverText(wal.lastError())));
    // A report reads tens of megabytes of ledger pages again and again; the
    // default 2 MB cache would fetch them from the file each time. Memory is
    // taken only as pages are read.
    execDirect(db, QStringLiteral("PRAGMA cache_size = -65536"));
    // Functions are registered per connection, so every SQLite connection opened here registers
    // money_round again.
    registerSqliteFunctions(db);
}

void finishServer(const QSqlDatabase& db) {
    // Keeps server notices below warning level out of the connection's messages.
    execDirect(db, QStringLiteral("SET client_min_messages TO warning"));
}

} // namespace

QSqlDatabase openConnection(const DataLink& link, const QString& connectionName) {
    const QString driver = link.isEmbedded() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(openFailure(link, QStringLiteral("缺少数据库驱动 %1").arg(driver)));

    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(driver, connectionName);
    // A connection left under this name with the other driver is dropped and re-added. The local
    // handle is cleared first because removeDatabase expects no QSqlDatabase copies still in use.
    if (db.driverName() != driver) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        db = QSqlDatabase::addDatabase(driver, connectionName);
    }
    // Closes any earlier session so the new settings take effect on the open below.
    db.close();
    if (link.isEmbedded())
        prepareSqlite(db, link);
    else
        prepareServer(db, link);

    // Checked after prepare and before open, so it tells whether this call will create the file.
    const bool creating = link.isEmbedded() && !QFileInfo::exists(link.databasePath);
    // A new file that failed to become a database must not stay behind as an
    // empty one, which the next start would rightly refuse.
    const auto dropEmptyNewFile = [&] {
        // Only an empty file is removed; a file that got any content stays.
        if (creating && QFileInfo(link.databasePath).size() == 0)
            QFile::remove(link.databasePath);
    };
    if (!db.open()) {
        dropEmptyNewFile();
        throw DbError(openFailure(link, driverText(db.lastError())));
    }
    try {
        if (link.isEmbedded())
            finishSqlite(db, link);
        else
            finishServer(db);
    } catch (...) {
        // Closes the half-finished connection before the empty-file check, then rethrows the
        // original error unchanged.
        db.close();
        dropEmptyNewFile();
        throw;
    }
    return db;
}

QString serverApplicationName() {
    // Built once per process from the process id and a random 64-bit value as 16 hex digits. All
    // connections of one process share the name, and two processes are unlikely to.
    static const QString name = QStringLiteral("quorvel-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return name;
}

void closeConnection(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner scope ends this copy before removeDatabase, which expects no QSqlDatabase
        // handles left for the name.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

OwnConnection::OwnConnection(DataLink link) : link_(std::move(link)) {
    static QAtomicInt counter;
    // fetchAndAddRelaxed returns the old value, so names run own-1, own-2 and on, unique within
    // the process even across threads.
    name_ = QStringLiteral("own-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

OwnConnection::~OwnConnection() {
    closeConnection(name_);
}

void OwnConnection::OpenOwnConnection(bool force) {
    // Without force, an open connection is kept. Force reopens it under the same name, and
    // openCount_ counts each open.
    if (!force && isOpen())
        return;
    openConnection(link_, name_);
    ++openCount_;
}

QSqlDatabase OwnConnection::database() const {
    // The false argument looks the connection up without opening it.
    return QSqlDatabase::database(name_, false);
}

bool OwnConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && database().isOpen();
}

} // namespace qv
