/*
 * Gives a MainWindow its home page and automatic backups, using only the window's public methods,
 * so neither side includes the other. Both parts reach other windows through the window's own
 * rights checks.
 */
#include "app/mainwindowparts.h"

#include "maintenance/ui/backupstatus.h"
#include "mainwindow/navigation.h"
#include "mainwindow/ui/mainwindow.h"
#include "reports/ui/homepage.h"

#include <QCoreApplication>
#include <QStatusBar>

namespace qv {

HomePage* installHomePage(MainWindow& window, AppContext& context) {
    // The page asks the window whether a key may be opened and opens it there, so its figures obey
    // the menu's rights. Both lambdas hold a reference to window.
    HomeHost host{[&window](const QString& key) { return window.mayOpenWindow(key); },
                  [&window](const QString& key) { return window.openWindowByKey(key); }};
    auto* page = new HomePage(context.data.dataLink(), std::move(host));
    window.setHomePage(page, [page] { page->refresh(); });
    return page;
}

BackupStatusPanel* installAutoBackup(MainWindow& window) {
    AppContext& context = window.controller().context();
    auto* panel = new BackupStatusPanel(context, &window);
    window.statusBar()->addPermanentWidget(panel);
    auto* runner = new AutoBackupRunner(context, &window);
    // Each finished backup refreshes the panel.
    QObject::connect(runner, &AutoBackupRunner::backupDone, panel, &BackupStatusPanel::refresh);
    panel->follow(runner);
    // When the application quits, the runner's closing slot runs.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, runner, &AutoBackupRunner::closing);
    QObject::connect(panel, &BackupStatusPanel::clicked, &window, [&window] {
        // Finds the backup window's navigation entry by its window key and runs it as the menu
        // would. If no entry has that key, the click does nothing.
        for (const NavEntry& entry : navigationEntries())
            if (entry.window == u"TFrmBackup") {
                window.run(entry);
                return;
            }
    });
    return panel;
}

} // namespace qv
