// Pictures of the login, password and main windows for a look by eye. Not a
// test: run under a real window system, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/<dir>/tests/mainwindow/mainwindow_screenshots
//   /work/screens/security
#include "app/startup.h"
#include "core/dmdata.h"
#include "core/fileutils.h"
#include "core/sql.h"
#include "core/ui/messagebox_dialogs.h"
#include "core/ui/quorvel_application.h"
#include "mainwindow/ui/aboutbox.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sidebar.h"
#include "security/inputmethods.h"
#include "security/ui/loginwindow.h"
#include "security/ui/passwordwindow.h"

#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs a nested event loop for ms milliseconds, so pending show, layout and paint events are
// handled before a grab; a plain sleep would handle none of them.
void settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Settles, then grabs the widget into folder/name. A failed write only logs a warning, so the rest
// of the run still produces its pictures.
void save(QWidget& w, const QString& folder, const QString& name) {
    settle();
    const QString path = QDir(folder).filePath(name);
    if (!w.grab().save(path))
        qWarning() << "cannot write" << path;
    else
        qInfo().noquote() << path;
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // The first argument is the output folder, and the current directory is used when it is
    // absent.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // QUORVEL_HOME points at a temporary directory that is deleted when home goes out of scope at
    // the end of main.
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    qv::MessageBoxDialogs dialogs;
    qv::DmData data(qv::loadOrCreateDataLink(qv::GetAppPath()));
    qv::runSql(data.cntRemote(), "UPDATE DanWei SET 单位名称 = '东方贸易有限公司' WHERE 单位编码 = '0001'");

    qv::SecurityComponent security;
    security.setDatabaseConnection(data.connectionName());
    qv::LastLoginUser lastUser(home.filePath("settings.ini"));
    {
        qv::LoginController controller(security, dialogs, lastUser);
        qv::LoginWindow login(controller, qv::availableInputMethods());
        login.show();
        save(login, out, "login.png");
    }
    // The password window works on the logged-in operator, so a login is set first.
    security.setLogin("0001", "系统管理员", "系统默认", "");
    {
        qv::PasswordChangeController controller(security, dialogs);
        qv::PasswordWindow password(controller);
        password.show();
        save(password, out, "password.png");
    }
    {
        qv::AboutBox about;
        about.show();
        save(about, out, "about.png");
    }

    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", data.GetCompanyInfo("cDeptID"), "", "", "");
    qv::AppContext context{data, login, dialogs};
    qv::MainWindow main(context, security);
    // Xvfb has no window manager to maximise it.
    main.setGeometry(main.screen()->availableGeometry());
    main.showMaximized();
    save(main, out, "main.png");
    int n = 0;
    // n counts every side item, exit items included, so the file numbers keep each item's
    // position.
    for (const qv::SideItem& item : qv::sideBarItems()) {
        ++n;
        if (item.exits)
            continue;
        main.sideBar()->choose(main.sideBar()->item(item.caption));
        save(main, out, QStringLiteral("main-%1.png").arg(n));
    }
    // One menu open, to see its captions and separators.
    QMenu* stock = main.menuBar()->actions().at(2)->menu();
    stock->popup(main.mapToGlobal(QPoint(200, 30)));
    settle();
    save(*stock, out, "menu-stock.png");
    stock->hide();
    return 0;
}
