/*
 * Parses the command line before any display exists, answering help, version or a refused argument
 * on the console and returning its exit code. Otherwise it builds the application, picks the
 * company folder to open and hands runStartup a login closure and a main-window factory. The login
 * closure ties the security component to the open database and shows the login window with the
 * company choice. It reports either an accepted operator or a folder to reopen. The factory
 * records the company logged into, then adds the home page, the backup panel and the company
 * labels. Both closures capture main's locals by reference, and those locals live until runStartup
 * returns.
 */
#include "app/commandline.h"
#include "app/companies.h"
#include "app/companylogin.h"
#include "app/mainwindowparts.h"
#include "app/startup.h"
#include "app/windows.h"
#include "core/fileutils.h"
#include "core/programfolder.h"
#include "core/ui/messagebox_dialogs.h"
#include "core/ui/quorvel_application.h"
#include "maintenance/ui/backupstatus.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "mainwindow/ui/mainwindow.h"
#include "reports/ui/homepage.h"
#include "security/inputmethods.h"
#include "security/lastloginuser.h"
#include "security/securitycomponent.h"
#include "security/ui/loginwindow.h"
#include "security/ui/securitywindows.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {

// Converts to the local 8-bit encoding and flushes at once, so the text is out before main
// returns.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Names the company in the title and the status bar, and says so when
// another copy of the program has it open too.
void showCompany(QMainWindow& window, const qv::Company& company, const QString& otherCopy) {
    window.setWindowTitle(QStringLiteral("Quorvel进销存 - %1").arg(company.name));
    auto* name = new QLabel(QStringLiteral("帐套：%1").arg(company.name));
    name->setObjectName("companyPanel");
    name->setToolTip(QDir::toNativeSeparators(company.folder));
    window.statusBar()->addPermanentWidget(name);
    // The warning label is added only when otherCopy has text; an empty text adds just the company
    // panel.
    if (!otherCopy.isEmpty()) {
        auto* other = new QLabel(otherCopy);
        other->setObjectName("otherCopyPanel");
        other->setStyleSheet("color: #b03a2e;");
        window.statusBar()->addPermanentWidget(other);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the application object exists: no display is needed.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const qv::CommandLine line = qv::parseCommandLine(arguments);
    switch (line.action) {
    case qv::CommandLine::Action::Help:
        print(stdout, qv::commandLineHelp());
        return line.exitCode();
    case qv::CommandLine::Action::Version:
        print(stdout, qv::versionText());
        return line.exitCode();
    case qv::CommandLine::Action::Refuse:
        print(stderr, QStringLiteral("quorvel：%1\n用法请看 quorvel --help\n").arg(line.error));
        return line.exitCode();
    case qv::CommandLine::Action::Run:
        break;
    }

    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Enter moves the focus on in every window.
    app.installEventFilter(new qv::EnterMovesFocus(&app));
    qv::MessageBoxDialogs dialogs;
    qv::registerAllWindows();

    // The company to open: the folder named for this start, else the last
    // one used, else the data folder of this installation.
    const qv::DataFolderChoice start = qv::chooseDataFolder(qv::currentDataFolderInputs(line.home));
    // The default folder comes from the same inputs with no home given and the home variable
    // cleared, so it is this installation's data folder whatever this start named.
    qv::DataFolderInputs unnamed = qv::currentDataFolderInputs({});
    unnamed.homeVariable.clear();
    const QString defaultFolder = qv::chooseDataFolder(unnamed).folder;
    qv::CompanyList companies;
    QString folder = start.folder;
    // A folder named for this start wins. Otherwise the last remembered company replaces it, but
    // only when companyFolderRefusal returns no text for its folder.
    if (!start.named()) {
        const std::optional<qv::Company> last = companies.last();
        if (last && qv::companyFolderRefusal(last->folder).isEmpty())
            folder = last->folder;
    }
    // mkpath also succeeds for an existing folder. A failure ends with exit code 1 before any
    // database is opened.
    if (!QDir().mkpath(folder)) {
        dialogs.ShowError(QStringLiteral("无法建立数据文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    // runStartup opens the database at the folder GetAppPath() names, so this must come first.
    qv::setProgramFolder(folder);
    qv::CompanyLogin companyLogin(companies, dialogs, defaultFolder);

    // Lives as long as the process: the password change window needs the
    // operator's password after the login window has gone.
    qv::SecurityComponent security;
    security.setProgName(QStringLiteral("仓库管理系统"));
    qv::LastLoginUser lastUser;

    // Start checks (the package's installation test) end at the login window.
    const bool quitAtLogin = !qEnvironmentVariableIsEmpty("QUORVEL_QUIT_AT_LOGIN");

    // Runs once per login round, and runStartup calls it again after reopening another company.
    // Reading GetAppPath() each time keeps the company choice in step with the database actually
    // open.
    auto login = [&](qv::DmData& data, qv::Dialogs& loginDialogs) -> qv::LoginOutcome {
        security.setDatabaseConnection(data.connectionName());
        security.database();
        companyLogin.setCurrentFolder(qv::GetAppPath());
        qv::LoginController controller(security, loginDialogs, lastUser);
        qv::LoginWindow window(controller, qv::availableInputMethods(), nullptr, &companyLogin);
        // Half a second after exec starts, the window prints its folder and rejects itself. The
        // login then returns no operator and no folder, so runStartup returns 0.
        if (quitAtLogin)
            QTimer::singleShot(500, &window, [&window] {
                // Nothing is printed when the window is not on screen.
                if (!window.isVisible())
                    return;
                print(stdout, QStringLiteral("登录窗口已显示，帐套文件夹：%1\n")
                                  .arg(QDir::toNativeSeparators(qv::GetAppPath())));
                window.reject();
            });
        const int result = window.exec();
        // No user but a folder: runStartup closes this database, opens the chosen one and calls
        // the login again.
        if (result == qv::LoginWindow::kCompanyChosen)
            return {std::nullopt, companyLogin.chosen().folder};
        if (result != QDialog::Accepted)
            return {};
        return {qv::LoginResult{security.UserID(), security.UserName(), security.LoginDeptID()}, {}};
    };
    auto mainWindow = [&](qv::AppContext& context) -> std::unique_ptr<QWidget> {
        // The company whose login succeeded is remembered, so companies.last() can offer it at the
        // next start.
        const qv::Company company = companyLogin.currentCompany();
        companies.remember(company);
        auto window = std::make_unique<qv::MainWindow>(context, security);
        qv::installHomePage(*window, context);
        qv::installAutoBackup(*window);
        showCompany(*window, company, qv::otherCopyNotice(context.data));
        return window;
    };
    return qv::runStartup(app, dialogs, qv::CompanyLoginStep(login), mainWindow);
}
