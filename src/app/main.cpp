#include "app/mainwindowparts.h"
#include "app/startup.h"
#include "app/windows.h"
#include "core/ui/messagebox_dialogs.h"
#include "core/ui/quorvel_application.h"
#include "maintenance/ui/backupstatus.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "mainwindow/ui/mainwindow.h"
#include "reports/ui/homepage.h"
#include "security/lastloginuser.h"
#include "security/securitycomponent.h"
#include "security/ui/securitywindows.h"

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Enter moves the focus on in every window.
    app.installEventFilter(new qv::EnterMovesFocus(&app));
    qv::MessageBoxDialogs dialogs;
    qv::registerAllWindows();

    // Lives as long as the process: the password change window needs the
    // operator's password after the login window has gone.
    qv::SecurityComponent security;
    security.setProgName(QStringLiteral("仓库管理系统"));
    qv::LastLoginUser lastUser;

    auto login = [&](qv::DmData& data, qv::Dialogs& loginDialogs) -> std::optional<qv::LoginResult> {
        security.setDatabaseConnection(data.connectionName());
        if (!qv::Login(security, loginDialogs, lastUser))
            return std::nullopt;
        return qv::LoginResult{security.UserID(), security.UserName(), security.LoginDeptID()};
    };
    auto mainWindow = [&](qv::AppContext& context) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<qv::MainWindow>(context, security);
        qv::installHomePage(*window, context);
        qv::installAutoBackup(*window);
        return window;
    };
    return qv::runStartup(app, dialogs, login, mainWindow);
}
