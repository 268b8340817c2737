/*
 * Drives runStartup end to end against a temporary program folder named by the QUORVEL_HOME
 * environment variable, with RecordingDialogs collecting messages instead of showing them and a
 * login function that either accepts or refuses. A recording main-window factory notes whether a
 * window was built and which login values it saw. It then queues a zero-delay timer that reads the
 * window's visibility and quits the event loop, so a successful run returns only after runStartup
 * has entered the loop. The failure cases write a data link and database file first, then check
 * for return code 1, a single error message, no window, and unchanged file bytes with no companion
 * files.
 */
#include "app/startup.h"
#include "core/errors.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <iostream>

namespace qv::test {
namespace {

// Tests run inside a QuorvelApplication. The static_cast relies on the running core application
// being one, which setDialogs and exec below use.
QuorvelApplication& app() {
    return *static_cast<QuorvelApplication*>(QCoreApplication::instance());
}

// Accepts without asking and returns the built-in operator, whose name the first-start test
// expects to reach the main window.
std::optional<LoginResult> acceptBuiltIn(DmData&, Dialogs&) {
    return LoginResult{"0001", "系统管理员", "系统默认"};
}

// Returning nullopt takes the refused-login path: the test expects runStartup to return 0 and
// never call the factory.
std::optional<LoginResult> refuse(DmData&, Dialogs&) {
    return std::nullopt;
}

// Whatever the factory observed. Every field keeps its default when startup stops before building
// a window.
struct SeenWindow {
    bool created = false;
    // Set from inside the event loop, so it is true only if the window had been shown by the time
    // the loop ran its first timer.
    bool visibleInLoop = false;
    QString company;
    QString operatorName;
};

MainWindowFactory recordingFactory(SeenWindow& seen) {
    // Captures seen by reference, so the SeenWindow must outlive runStartup; each test keeps it on
    // its own stack.
    return [&seen](AppContext& context) {
        seen.created = true;
        seen.company = context.login.CompanyName();
        seen.operatorName = context.login.OperatorName();
        auto window = std::make_unique<QWidget>();
        QWidget* raw = window.get();
        // The zero-delay timer fires only once runStartup runs the event loop. It is parented to
        // the window, so it is dropped if the window goes first, and the quit ends exec so the
        // test can go on.
        QTimer::singleShot(0, raw, [raw, &seen] {
            seen.visibleInLoop = raw->isVisible();
            QCoreApplication::quit();
        });
        return window;
    };
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // On failure, ASSERT_TRUE in a void helper returns only from this helper, not from the calling
    // test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(Startup, FirstStartCreatesLinkAndDatabaseAndShowsTheMainWindow) {
    QTemporaryDir folder;
    // An empty folder, so startup must create both the data link and the database itself.
    qputenv("QUORVEL_HOME", folder.path().toUtf8());
    RecordingDialogs dialogs;
    SeenWindow seen;
    EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 0);
    // A first start shows no dialog at all; on failure every recorded text is printed.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("StockLINK.UDL")));
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("ZoDAVAvo.MDb")));
    EXPECT_TRUE(seen.visibleInLoop);
    EXPECT_EQ(seen.operatorName, "系统管理员");
    // On a freshly created database the window sees an empty company name.
    EXPECT_EQ(seen.company, "");
}

TEST(Startup, RefusedLoginEndsWithoutTheMainWindow) {
    QTemporaryDir folder;
    qputenv("QUORVEL_HOME", folder.path().toUtf8());
    RecordingDialogs dialogs;
    SeenWindow seen;
    EXPECT_EQ(runStartup(app(), dialogs, refuse, recordingFactory(seen)), 0);
    EXPECT_FALSE(seen.created);
}

TEST(Startup, BrokenDataLinkOrDatabaseIsOneClearErrorAndNoMainWindow) {
    // Each case has link text, database bytes (empty means no file is written) and a fragment the
    // one error message must hold. The cases cover an unsupported provider, a text file as
    // database, a data source in an absent folder, and a server source the message must name.
    const struct {
        const char* link;
        QByteArray database;
        const char* expected;
    } cases[] = {
        {"[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=ZoDAVAvo.MDb\n", {}, "不支持的数据提供者"},
        {"[oledb]\nProvider=QSQLITE;Data Source=ZoDAVAvo.MDb\n", "纯文本，不是数据库\n",
         "不是有效的数据库文件"},
        {"[oledb]\nProvider=QSQLITE;Data Source=missing/ZoDAVAvo.MDb\n", {}, "文件夹不存在"},
        {"[oledb]\nProvider=QPSQL;Data Source=127.0.0.1:1/shop;User ID=x\n", {}, "127.0.0.1:1/shop"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case keeps one case's files from reaching the next.
        QTemporaryDir folder;
        qputenv("QUORVEL_HOME", folder.path().toUtf8());
        writeFile(QDir(folder.path()).filePath("StockLINK.UDL"), c.link);
        if (!c.database.isEmpty())
            writeFile(QDir(folder.path()).filePath("ZoDAVAvo.MDb"), c.database);
        RecordingDialogs dialogs;
        SeenWindow seen;
        // Return code 1 marks a failed start; streaming the expected fragment labels which case
        // failed.
        EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 1) << c.expected;
        // ASSERT ends the test here so messages()[0] is never read from an empty list.
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.expected;
        EXPECT_EQ(dialogs.messages()[0].kind, RecordingDialogs::Kind::Error);
        EXPECT_TRUE(dialogs.messages()[0].text.contains(QString::fromUtf8(c.expected)))
            << dialogs.messages()[0].text.toStdString();
        EXPECT_FALSE(seen.created);
        // Where a database file was written, startup must leave its bytes exactly as they were.
        if (!c.database.isEmpty()) {
            QFile file(QDir(folder.path()).filePath("ZoDAVAvo.MDb"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.database) << "the database file was changed";
        }
    }
}

// Bytes of a database file of ours, made in a folder of its own.
QByteArray ourDatabaseBytes() {
    // TestDatabase makes its own folder, and the file is read while it is still open, so the bytes
    // are those of a database the program created.
    TestDatabase made(Engine::Sqlite);
    made.open();
    QFile file(made.link().databasePath);
    // An unreadable file yields empty bytes, which the caller's size check then rejects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a valid SQLite file with a table of its own under a private connection name, reads its
// bytes and deletes it, so the case holds bytes only.
QByteArray foreignSqliteBytes(const QString& folder) {
    const QString path = QDir(folder).filePath("foreign.db");
    {
        // The QSqlDatabase handle lives in this inner scope so it is gone before removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign-maker");
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)");
        QSqlQuery(db).exec("INSERT INTO customers (name) VALUES ('别家的客户')");
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign-maker");
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QFile::remove(path);
    return bytes;
}

// A program folder whose data link names ZoDAVAvo.MDb holding content;
// returns the database path.
QString programFolderWith(const QString& folder, const QByteArray& content) {
    // Sets QUORVEL_HOME for the whole process, so it holds for every following runStartup until
    // set again.
    qputenv("QUORVEL_HOME", folder.toUtf8());
    writeFile(QDir(folder).filePath("StockLINK.UDL"), "[oledb]\nProvider=QSQLITE;Data Source=ZoDAVAvo.MDb\n");
    const QString database = QDir(folder).filePath("ZoDAVAvo.MDb");
    writeFileBytes(database, content);
    return database;
}

// Files beside the database whose names are its name followed by a dash, such as SQLite's -wal,
// -shm or -journal files.
QStringList companionFiles(const QString& folder) {
    return QDir(folder).entryList({"ZoDAVAvo.MDb-*"}, QDir::Files);
}

// A start must not write a byte to a file it does not recognise as ours: not
// the journal mode, not a schema, not a WAL file beside it.
TEST(Startup, UnrecognisedDatabaseFilesAreRefusedByteForByteUnchanged) {
    QTemporaryDir scratch;
    const QByteArray ours = ourDatabaseBytes();
    // Guards that a real database was read, so the truncated case halves a file of more than 8192
    // bytes.
    ASSERT_GT(ours.size(), 8192);
    const struct {
        const char* name;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"foreign SQLite database", foreignSqliteBytes(scratch.path()), "不是本系统的数据库"},
        {"text file", "客户名单\n张三,李四\n", "不是有效的数据库文件"},
        {"truncated database", ours.left(ours.size() / 2), "文件不完整"},
        {"zero-length file", QByteArray(), "是空文件"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString database = programFolderWith(folder.path(), c.content);
        // The hash taken before startup is compared after it, together with the size, so any
        // written byte is caught.
        const QString before = fileSha256(database);

        RecordingDialogs dialogs;
        SeenWindow seen;
        EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 1) << c.name;
        EXPECT_FALSE(seen.created) << c.name;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.name;
        const QString message = dialogs.messages()[0].text;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
        const QString after = fileSha256(database);
        EXPECT_EQ(after, before) << c.name;
        EXPECT_EQ(QFileInfo(database).size(), c.content.size()) << c.name;
        // No companion file may appear beside the database either.
        EXPECT_TRUE(companionFiles(folder.path()).isEmpty())
            << c.name << ": " << companionFiles(folder.path()).join(' ').toStdString();
        // Logs both hashes and the message to stdout for the test output.
        std::cout << "[bad file] " << c.name << "\n  SHA-256 before " << before.toStdString()
                  << "\n  SHA-256 after  " << after.toStdString() << "\n  message: " << message.toStdString()
                  << std::endl;
    }
}

// An operator whose database lies in a read-only place is told so, and the
// program does not start for writing.
TEST(Startup, ReadOnlyDatabaseFileOrFolderIsNamedAsTheCause) {
    // A database of the program's own, so only the permissions can be the cause of refusal.
    const QByteArray ours = ourDatabaseBytes();
    const struct {
        const char* name;
        QFileDevice::Permissions folder;
        QFileDevice::Permissions file;
        const char* expected;
    } cases[] = {
        {"read-only folder",
         QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther,
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::WriteOther,
         "所在的文件夹"},
        {"read-only file",
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
             QFileDevice::WriteOther | QFileDevice::ExeOther,
         QFileDevice::ReadOwner | QFileDevice::ReadOther, "数据库文件是只读的"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString database = programFolderWith(folder.path(), ours);
        ASSERT_TRUE(QFile::setPermissions(database, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder.path(), c.folder));
        const QString before = fileSha256(database);

        RecordingDialogs dialogs;
        SeenWindow seen;
        {
            // runStartup runs inside an AsOrdinaryUser scope, which ends before the folder's
            // permissions are restored.
            AsOrdinaryUser user;
            EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 1) << c.name;
        }
        // Gives the owner write on the folder again before any ASSERT below can end the test
        // early, so QTemporaryDir can still remove it.
        QFile::setPermissions(folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(seen.created) << c.name;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.name;
        const QString message = dialogs.messages()[0].text;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
        // The cause must be named as read-only, not reported as an invalid database file.
        EXPECT_FALSE(message.contains("不是有效的数据库文件")) << message.toStdString();
        EXPECT_EQ(fileSha256(database), before) << c.name;
        std::cout << "[read-only] " << c.name << "\n  message: " << message.toStdString() << std::endl;
    }
}

// Rewrites every DanWei row to another code and name, and the window is then expected to see an
// empty company name with no dialog shown.
TEST(Startup, MissingCompanyRowGivesEmptyCompanyValues) {
    TestDatabase database(Engine::Sqlite);
    {
        // The inner scope closes this handle before runStartup opens the database.
        auto data = database.open();
        runSql(data->cntRemote(), "UPDATE DanWei SET 单位编码 = '0002', 单位名称 = '别家'");
    }
    RecordingDialogs dialogs;
    SeenWindow seen;
    EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 0);
    EXPECT_TRUE(seen.created);
    EXPECT_EQ(seen.company, "");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// An exception thrown from a timer slot must be reported through the installed dialogs while exec
// keeps running until the later quit timer.
TEST(ErrorHandler, ExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    RecordingDialogs dialogs;
    app().setDialogs(&dialogs);
    QObject target;
    QTimer::singleShot(0, &target, [] { throw DbError("数据库操作失败：disk I/O error"); });
    QTimer::singleShot(10, &target, [] { QCoreApplication::quit(); });
    app().exec();
    // Detaches the dialogs before they go out of scope.
    app().setDialogs(nullptr);
    // Exactly one message, an error, with the exception's text unchanged.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, "数据库操作失败：disk I/O error");
}

} // namespace
} // namespace qv::test
