// Pictures of the report windows for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" reports_screenshots <folder>
// writes detail-list.png, summary.png and their prints detail-list.pdf and
// summary.pdf into the folder.

#include "support/screenshots.h"
#include "core/ui/quorvel_application.h"
#include "printing/renderer.h"
#include "report_fixture.h"
#include "reports/ui/reportwindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <iostream>

namespace {

// Writes a screenshot of the window into the folder under the given file name.
void save(QWidget& window, const QDir& folder, const char* name) {
    qv::test::saveScreenshot(window, folder.filePath(QString::fromUtf8(name)));
}

} // namespace

int main(int argc, char** argv) {
    // The application is created before any widget, and its look and feel is applied so the
    // screenshots show it.
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    if (argc < 2) {
        std::cerr << "usage: reports_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the output folder itself if it is missing.
    folder.mkpath(".");

    // A seeded SQLite company supplies the data for both windows.
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    qv::test::seedReportCompany(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司", "", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};

    {
        qv::ReportWindow list(context, *qv::reportDef("TFrmXSFHMXB"));
        list.show();
        list.dateBox()->setChecked(true);
        list.dateFrom()->setDate({2026, 12, 1});
        list.dateTo()->setDate({2026, 12, 31});
        list.runReport();
        // Row 1 is made current so the screenshot shows a selected row.
        list.grid()->setCurrentIndex(list.grid()->model()->index(1, 0));
        save(list, folder, "detail-list.png");
        const qv::layout::LayoutTemplate t = list.printTemplate();
        qv::layout::writePdf(folder.filePath("detail-list.pdf"), t, qv::layout::layoutPages(t, list.printData()));
    }
    {
        qv::ReportWindow summary(context, *qv::reportDef("TFrmCGJHHZTJB"));
        summary.show();
        // The filter code is set straight on the controller instead of through a pick dialog, so
        // the shown name is copied into the name box by hand.
        summary.controller().setFilterCode(0, "S1");
        summary.filterName(0)->setText(summary.controller().filterName(0));
        summary.filterBox(0)->setChecked(true);
        summary.runReport();
        save(summary, folder, "summary.png");
        const qv::layout::LayoutTemplate t = summary.printTemplate();
        qv::layout::writePdf(folder.filePath("summary.pdf"), t,
                             qv::layout::layoutPages(t, summary.printData()));
    }
    return 0;
}
