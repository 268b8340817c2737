#include "app/startup.h"
#include "core/errors.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace qv::test {
namespace {

QuorvelApplication& app() {
    return *static_cast<QuorvelApplication*>(QCoreApplication::instance());
}

std::optional<LoginResult> acceptBuiltIn(DmData&, Dialogs&) {
    return LoginResult{"0001", "系统管理员", "系统默认"};
}

std::optional<LoginResult> refuse(DmData&, Dialogs&) {
    return std::nullopt;
}

struct SeenWindow {
    bool created = false;
    bool visibleInLoop = false;
    QString company;
    QString operatorName;
};

MainWindowFactory recordingFactory(SeenWindow& seen) {
    return [&seen](AppContext& context) {
        seen.created = true;
        seen.company = context.login.CompanyName();
        seen.operatorName = context.login.OperatorName();
        auto window = std::make_unique<QWidget>();
        QWidget* raw = window.get();
        QTimer::singleShot(0, raw, [raw, &seen] {
            seen.visibleInLoop = raw->isVisible();
            QCoreApplication::quit();
        });
        return window;
    };
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(Startup, FirstStartCreatesLinkAndDatabaseAndShowsTheMainWindow) {
    QTemporaryDir folder;
    qputenv("QUORVEL_HOME", folder.path().toUtf8());
    RecordingDialogs dialogs;
    SeenWindow seen;
    EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("StockLINK.UDL")));
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("ZoDAVAvo.MDb")));
    EXPECT_TRUE(seen.visibleInLoop);
    EXPECT_EQ(seen.operatorName, "系统管理员");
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
        QTemporaryDir folder;
        qputenv("QUORVEL_HOME", folder.path().toUtf8());
        writeFile(QDir(folder.path()).filePath("StockLINK.UDL"), c.link);
        if (!c.database.isEmpty())
            writeFile(QDir(folder.path()).filePath("ZoDAVAvo.MDb"), c.database);
        RecordingDialogs dialogs;
        SeenWindow seen;
        EXPECT_EQ(runStartup(app(), dialogs, acceptBuiltIn, recordingFactory(seen)), 1) << c.expected;
        ASSERT_EQ(dialogs.messages().size(), 1u) << c.expected;
        EXPECT_EQ(dialogs.messages()[0].kind, RecordingDialogs::Kind::Error);
        EXPECT_TRUE(dialogs.messages()[0].text.contains(QString::fromUtf8(c.expected)))
            << dialogs.messages()[0].text.toStdString();
        EXPECT_FALSE(seen.created);
        if (!c.database.isEmpty()) {
            QFile file(QDir(folder.path()).filePath("ZoDAVAvo.MDb"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.database) << "the database file was changed";
        }
    }
}

TEST(Startup, MissingCompanyRowGivesEmptyCompanyValues) {
    TestDatabase database(Engine::Sqlite);
    {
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

TEST(ErrorHandler, ExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    RecordingDialogs dialogs;
    app().setDialogs(&dialogs);
    QObject target;
    QTimer::singleShot(0, &target, [] { throw DbError("数据库操作失败：disk I/O error"); });
    QTimer::singleShot(10, &target, [] { QCoreApplication::quit(); });
    app().exec();
    app().setDialogs(nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, "数据库操作失败：disk I/O error");
}

} // namespace
} // namespace qv::test
