// The pictures of the user manual, taken from the real windows on a company
// made by the generator. Run by scripts/help-pictures.sh under Xvfb:
//   QUORVEL_HOME=<generated program folder> quorvel_help_pictures <help/images>
#include "app/mainwindowparts.h"
#include "app/windows.h"
#include "core/dmdata.h"
#include "core/fileutils.h"
#include "core/sql.h"
#include "core/ui/messagebox_dialogs.h"
#include "core/ui/quorvel_application.h"
#include "core/ui/showbillbyno.h"
#include "core/ui/windowregistry.h"
#include "help/ui/helpwindow.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sidebar.h"
#include "reports/ui/homepage.h"
#include "security/securitycomponent.h"

#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Runs a local event loop for ms milliseconds, so that queued paints, layouts and timers of the
// windows have run before a picture is taken.
void settle(int ms = 400) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns false, with a message on stderr, when the window is null or the image cannot be written.
// On success it prints the written path on stdout. The window always gets 400 ms to settle before
// it is grabbed.
bool save(QWidget* w, const QString& folder, const QString& name) {
    if (!w) {
        std::fprintf(stderr, "no window for %s\n", qPrintable(name));
        return false;
    }
    settle();
    const QString path = QDir(folder).filePath(name);
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The newest bill of a type, to show a filled-in bill.
QString newestBill(const QSqlDatabase& db, const char* table, const char* type) {
    // Picks the greatest BillNo in the table whose first two characters equal the type, e.g. "CG"
    // in CRBillM for the purchase picture.
    return qv::sqlScalar(db,
                         QStringLiteral("SELECT max(BillNo) FROM %1 WHERE substr(BillNo,1,2) = :t")
                             .arg(QLatin1String(table)),
                         {{"t", QString::fromLatin1(type)}})
        .toString();
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Without an output folder the program stops with exit code 2. Otherwise it returns 1 when at
    // least one picture failed and 0 when all were written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: QUORVEL_HOME=<company folder> quorvel_help_pictures <output folder>\n");
        return 2;
    }
    // Absolute: the bill windows change the current folder.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    qv::registerAllWindows();
    qv::MessageBoxDialogs dialogs;
    qv::DmData data(qv::loadOrCreateDataLink(qv::GetAppPath()));
    qv::SecurityComponent security;
    security.setDatabaseConnection(data.connectionName());
    // The security component and the login context get the same user, so every window opened below
    // sees one login.
    security.setLogin("0001", "系统管理员", "系统默认", "");
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", data.GetCompanyInfo("cDeptID"), "", "", "");
    qv::AppContext context{data, login, dialogs};
    qv::MainWindow main(context, security);
    qv::HomePage* home = qv::installHomePage(main, context);
    main.resize(1100, 680);
    main.show();
    main.chooseSideItem(QStringLiteral("销售管理"));
    // ok starts with the result of the first picture. Each later step is written as save(...) &&
    // ok, so the save runs even after an earlier failure and every picture is attempted.
    bool ok = save(&main, out, "main.png");

    // The home page at the two usual screen sizes; the larger one only for a
    // look by eye.
    main.chooseSideItem(QStringLiteral("首页"));
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        main.resize(size);
        home->refresh();
        // Polling every 50 ms until the refresh ends keeps the picture from showing a half-filled
        // home page.
        while (home->isRefreshing())
            settle(50);
        const bool manual = size.width() == 1366;
        ok = save(&main, manual ? out : QDir::tempPath(),
                  manual ? QStringLiteral("home.png") : QStringLiteral("quorvel-home-1920.png")) &&
             ok;
    }
    // Back to the size used for main.png before the bill and list windows are opened.
    main.resize(1100, 680);

    const qv::WindowHost host{context, main.values(), &main};
    const QSqlDatabase db = data.cntRemote();
    // Each picture file is paired with the bill it shows; all three numbers are looked up before
    // any bill window opens.
    const struct {
        const char* file;
        QString billNo;
    } bills[] = {{"purchase.png", newestBill(db, "CRBillM", "CG")},
                 {"sales.png", newestBill(db, "CRBillM", "FH")},
                 {"receipt.png", newestBill(db, "ShouFuKBill", "SK")}};
    for (const auto& bill : bills) {
        QWidget* w = qv::ShowBillByNo(host, bill.billNo);
        ok = save(w, out, QString::fromLatin1(bill.file)) && ok;
        if (w)
            w->close();
    }
    const struct {
        const char* file;
        const char* key;
    } windows[] = {{"goods.png", "TFrmGoods"},
                   {"customers.png", "TFrmCust"},
                   {"company.png", "TFrmDanWei"},
                   {"opening.png", "TFrmYSZKCSH"}};
    for (const auto& w : windows) {
        QWidget* opened = qv::openWindow(QString::fromLatin1(w.key), host);
        // The lists fill when a category or area is clicked.
        if (auto* tree = opened ? opened->findChild<QTreeWidget*>(QStringLiteral("tree")) : nullptr)
            if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
                tree->setCurrentItem(first);
                Q_EMIT tree->itemClicked(first, 0);
            }
        ok = save(opened, out, QString::fromLatin1(w.file)) && ok;
        // Each window is closed before the next opens, so each picture holds one window.
        if (opened)
            opened->close();
    }

    // The help window itself, for a look by eye; not a picture of the manual.
    if (argc > 2) {
        qv::help::setHelpFolder(QString::fromLocal8Bit(argv[2]));
        qv::help::HelpWindow* help = qv::help::showHelp(QStringLiteral("TFrmXSFHBill"));
        ok = save(help, QDir::tempPath(), "quorvel-help-window.png") && ok;
    }
    return ok ? 0 : 1;
}
