/*
 * Tests the company list, making and checking company folders, the start-up loop that reopens on a
 * chosen company, and the login window's company row. CompaniesTest gives each test a scratch
 * folder with its own companies.ini and a RecordingDialogs that keeps the messages shown. TearDown
 * clears the program folder that a test set. The server test runs only when QUORVEL_TEST_PG names
 * a server.
 */
#include "app/companies.h"
#include "app/companylogin.h"
#include "app/startup.h"
#include "core/dmdata.h"
#include "core/fileutils.h"
#include "core/programfolder.h"
#include "core/ui/quorvel_application.h"
#include "security/ui/loginwindow.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

// A desktop user's company list in a file of the test's own.
class CompaniesTest : public ::testing::Test {
protected:
    // Clears the program folder so GetAppPath does not carry one test's folder into the next.
    void TearDown() override { setProgramFolder({}); }

    QString folder(const QString& name) const { return scratch.path() + "/" + name; }

    QTemporaryDir scratch;
    CompanyList list{scratch.path() + "/companies.ini"};
    RecordingDialogs dialogs;
};

// The link gets only a file name; createCompany resolves it inside the company folder, as the next
// test shows.
NewCompany sqliteCompany(const QString& name, const QString& folder) {
    NewCompany company{name, folder, {}};
    company.link.databasePath = "ZoDAVAvo.MDb";
    return company;
}

TEST_F(CompaniesTest, TheListKeepsTheLastUsedFirstAndEachFolderOnce) {
    // remember puts a company first. A folder already listed, even with a trailing slash, is
    // renamed instead of added twice. Reading the file back through a second CompanyList shows
    // that the order is stored.
    EXPECT_FALSE(list.last());
    list.remember({"甲公司", folder("a")});
    list.remember({"乙公司", folder("b")});
    list.remember({"甲公司（新名）", folder("a") + "/"});
    const QList<Company> all = CompanyList(scratch.path() + "/companies.ini").companies();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, "甲公司（新名）");
    EXPECT_EQ(all[0].folder, folder("a"));
    EXPECT_EQ(all[1].name, "乙公司");
    EXPECT_EQ(list.last()->folder, folder("a"));
    // nameOf returns the given fallback for a folder that is not on the list.
    EXPECT_EQ(list.nameOf(folder("b"), "?"), "乙公司");
    EXPECT_EQ(list.nameOf(folder("c"), "?"), "?");
}

TEST_F(CompaniesTest, ANewSqliteCompanyIsTestedThenItsLinkWritten) {
    const QString a = folder("新/甲公司");
    // An empty result means the company was made; anything else is the refusal message.
    EXPECT_EQ(createCompany(sqliteCompany("甲公司", a)), "");
    EXPECT_EQ(companyFolderRefusal(a), "");
    const DataLink link = readDataLink(dataLinkPath(a));
    EXPECT_TRUE(link.isEmbedded());
    // The relative file name from sqliteCompany is now absolute, inside the company folder.
    EXPECT_EQ(link.databasePath, a + "/ZoDAVAvo.MDb");
    DmData data(link, "company-check");
    EXPECT_EQ(data.GetCompanyInfo("cDeptID"), "") << "the new database has its tables and company row";

    // A second company on a file elsewhere keeps the absolute path.
    NewCompany other = sqliteCompany("乙公司", folder("b"));
    other.link.databasePath = folder("files/books.db");
    QDir().mkpath(folder("files"));
    EXPECT_EQ(createCompany(other), "");
    EXPECT_EQ(readDataLink(dataLinkPath(folder("b"))).databasePath, folder("files/books.db"));

    // The same folder twice is refused: opening it is what is wanted.
    EXPECT_TRUE(createCompany(sqliteCompany("甲公司", a)).contains("已有帐套"));
}

TEST_F(CompaniesTest, WhatCannotBeACompanyIsRefusedWithAMessage) {
    QDir().mkpath(folder("empty"));
    // Each refusal is computed as the table is built; expected is a part the message must contain.
    const struct {
        const char* name;
        QString refusal;
        const char* expected;
    } cases[] = {
        {"missing folder", companyFolderRefusal(folder("gone")), "帐套文件夹"},
        {"folder without a data link", companyFolderRefusal(folder("empty")),
         "没有帐套（缺少数据连接文件 StockLINK.UDL）"},
        {"no name", createCompany(sqliteCompany(" ", folder("x"))), "请输入帐套名称"},
        {"no folder", createCompany(sqliteCompany("丙", "")), "请选择帐套文件夹"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.refusal.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << c.refusal.toStdString();
    EXPECT_TRUE(companyFolderRefusal(folder("gone")).contains("不存在"));
}

TEST_F(CompaniesTest, AServerCompanyWhoseServerIsDownIsRefusedAndNothingSaved) {
    NewCompany company{"网络帐套", folder("server"), {}};
    company.link.engine = DataLink::Engine::Postgres;
    company.link.host = "127.0.0.1";
    company.link.port = 1; // nobody listens
    company.link.databaseName = "books";
    company.link.userName = "clerk";
    const QString refusal = createCompany(company);
    // The refusal names its target as host:port/database.
    EXPECT_TRUE(refusal.startsWith("帐套没有建立：")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("127.0.0.1:1/books")) << refusal.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder("server"))) << "the folder made for it goes again";
}

TEST_F(CompaniesTest, AServerCompanyOnARunningServerIsMade) {
    if (testServer().isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_PG names no PostgreSQL server";
    // QUORVEL_HOME is saved before the TestDatabase is made and restored right after, so
    // createCompany sees the value it had before.
    const QByteArray saved = qgetenv("QUORVEL_HOME");
    const TestDatabase server(Engine::Postgres); // an empty database on the test server
    qputenv("QUORVEL_HOME", saved);
    NewCompany company{"网络帐套", folder("server"), server.link()};
    company.link.linkFilePath.clear();
    EXPECT_EQ(createCompany(company), "");
    // The link read back from the company folder must name the same target and user as the test
    // server.
    const DataLink written = readDataLink(dataLinkPath(folder("server")));
    EXPECT_EQ(written.describeTarget(), server.link().describeTarget());
    EXPECT_EQ(written.userName, server.link().userName);
}

// The static_cast assumes the running application object is a QuorvelApplication.
QuorvelApplication& app() {
    return *static_cast<QuorvelApplication*>(QCoreApplication::instance());
}

// Chooses companies the way the login window does, then logs in.
TEST_F(CompaniesTest, StartupReopensOnTheChosenCompanyAndKeepsTheOpenOneWhenTheChosenFails) {
    ASSERT_EQ(createCompany(sqliteCompany("甲公司", folder("a"))), "");
    ASSERT_EQ(createCompany(sqliteCompany("乙公司", folder("b"))), "");
    // A company whose data link names a folder that is gone.
    QDir().mkpath(folder("broken"));
    writeDataLink(
        dataLinkPath(folder("broken")),
        parseDataLink("Provider=QSQLITE;Data Source=" + folder("gone/x.db"), dataLinkPath(folder("broken"))));
    setProgramFolder(folder("a"));

    QStringList openAtLogin;
    const QStringList choices = {folder("broken"), folder("b"), {}};
    // Records the folder of each database the step is given, then asks start-up to reopen on the
    // next entry of choices; the empty third entry logs in as 0001.
    const CompanyLoginStep login = [&](DmData& data, Dialogs&) {
        openAtLogin << QFileInfo(data.dataLink().databasePath).absolutePath();
        // openAtLogin.size() - 1 is this call's index: 0 picks broken, 1 picks b, and 2 gives the
        // empty entry.
        const QString next = choices.value(openAtLogin.size() - 1);
        if (!next.isEmpty())
            return LoginOutcome{std::nullopt, next};
        return LoginOutcome{LoginResult{"0001", "系统管理员", "系统默认"}, {}};
    };
    QString folderOfMainWindow;
    const MainWindowFactory factory = [&](AppContext&) {
        folderOfMainWindow = GetAppPath();
        auto window = std::make_unique<QWidget>();
        // Quits on the first turn of the event loop, so runStartup returns as soon as a main
        // window exists.
        QTimer::singleShot(0, window.get(), [] { QCoreApplication::quit(); });
        return window;
    };
    EXPECT_EQ(runStartup(app(), dialogs, login, factory), 0);
    // Trace: a is opened; broken fails, so start-up stays on a and logs in again; then b opens and
    // the login succeeds there. That gives a, a, b.
    EXPECT_EQ(openAtLogin, QStringList({folder("a"), folder("a"), folder("b")}));
    // The failed reopen is the only message: one error saying the folder is gone.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, Kind::Error);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("文件夹不存在"))
        << dialogs.messages()[0].text.toStdString();
    // The main window sees b as the program folder, with a trailing slash.
    EXPECT_EQ(folderOfMainWindow, folder("b") + "/");
}

TEST_F(CompaniesTest, TheLoginWindowOffersTheCompaniesAndRefusesAMissingFolder) {
    ASSERT_EQ(createCompany(sqliteCompany("甲公司", folder("a"))), "");
    // Remembered in this order so 甲公司 is first and the deleted folder second.
    list.remember({"已删除的公司", folder("deleted")});
    list.remember({"甲公司", folder("a")});
    const TestDatabase database(Engine::Sqlite);
    const auto data = database.open();
    SecurityComponent security;
    security.setDatabaseConnection(data->connectionName());
    LastLoginUser lastUser(scratch.path() + "/last.ini");
    LoginController controller(security, dialogs, lastUser);

    CompanyLogin companies(list, dialogs, folder("default"));
    companies.setCurrentFolder(folder("a"));
    LoginWindow window(controller, {"系统默认"}, nullptr, &companies);
    ASSERT_NE(window.companyBox(), nullptr);
    EXPECT_EQ(window.companyBox()->count(), 2);
    EXPECT_EQ(window.companyBox()->currentText(), "甲公司");

    // A folder that has gone is refused; the window stays on the open company.
    window.show();
    window.companyBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
    // would send it.
    Q_EMIT window.companyBox()->activated(1);
    EXPECT_TRUE(window.isVisible());
    // The refused choice puts the combo back on row 0, and the warning shows the path in native
    // form.
    EXPECT_EQ(window.companyBox()->currentIndex(), 0);
    ASSERT_EQ(dialogs.texts(Kind::Warning).size(), 1);
    EXPECT_EQ(dialogs.texts(Kind::Warning)[0],
              QStringLiteral("帐套文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder("deleted"))));

    // 打开帐套… on a folder without a company is refused, too.
    QDir().mkpath(folder("empty"));
    companies.setFolderChooser([&](QWidget*) { return folder("empty"); });
    window.openCompanyButton()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.texts(Kind::Warning).size(), 2);

    // A new company closes the window to reopen on it and joins the list.
    companies.setNewCompanyAsker([&](QWidget*) -> std::optional<Company> {
        EXPECT_EQ(createCompany(sqliteCompany("乙公司", folder("b"))), "");
        return Company{"乙公司", folder("b")};
    });
    window.newCompanyButton()->click();
    // A new company closes the window with kCompanyChosen rather than Accepted, and goes first on
    // the list.
    EXPECT_EQ(window.result(), LoginWindow::kCompanyChosen);
    EXPECT_EQ(companies.chosen().folder, folder("b"));
    EXPECT_EQ(list.last()->name, "乙公司");
    companies.setCurrentFolder(folder("b"));
    EXPECT_EQ(companies.currentCompany().name, "乙公司");

    // The installation's first company, never put on the list, is still offered.
    ASSERT_EQ(createCompany(sqliteCompany("x", folder("default"))), "");
    // Once the default folder holds a company, it is offered last as 默认帐套 and can be chosen.
    EXPECT_EQ(companies.names().last(), "默认帐套");
    EXPECT_TRUE(companies.choose(static_cast<int>(companies.names().size()) - 1, nullptr));
    EXPECT_EQ(companies.chosen().folder, folder("default"));
}

} // namespace
} // namespace qv::test
