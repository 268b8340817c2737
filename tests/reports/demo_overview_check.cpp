// Not a test: the in/out overview of one warehouse of a generated company,
// opened from the main window by a clerk, for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" reports_demo_check <home> <operator> <warehouse> <from> <to>
//     <out>
// <home> holds the company (bench/quorvel_generate); the operator must exist
// there. Writes overview.png and overview.pdf into <out> and prints the
// four totals, the print header's labels and the dates used.

#include "app/windows.h"
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/logincontext.h"
#include "core/ui/quorvel_application.h"
#include "mainwindow/ui/mainwindow.h"
#include "printing/renderer.h"
#include "reports/ui/reportwindow.h"
#include "security/securitycomponent.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <iostream>

namespace {

// Writes every message to standard error and answers yes to every question, so the run never waits
// on a dialog.
class PrintedDialogs : public qv::Dialogs {
public:
    void ShowWarning(const QString& text) override { std::cerr << "warning: " << text.toStdString() << "\n"; }
    void ShowError(const QString& text) override { std::cerr << "error: " << text.toStdString() << "\n"; }
    void ShowInfo(const QString& text) override { std::cerr << "info: " << text.toStdString() << "\n"; }
    bool AskYesNo(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    // The application is made and styled before the argument check, as the windows need it.
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Six arguments are needed; a short list exits with 2.
    if (argc < 7) {
        std::cerr << "usage: reports_demo_check <home> <operator> <warehouse> <from> <to> <out>\n";
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString operatorId = QString::fromLocal8Bit(argv[2]);
    const QString warehouse = QString::fromLocal8Bit(argv[3]);
    // Dates are read as ISO yyyy-MM-dd; a malformed one gives an invalid QDate that is passed on
    // as is.
    const QDate from = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate);
    const QDir out(QString::fromLocal8Bit(argv[6]));
    // Creates the output folder if needed.
    out.mkpath(".");

    // Connects through the data link found in the company home.
    qv::DmData data(qv::readDataLink(qv::dataLinkPath(home)));
    qv::LoginContext login;
    // The operator id also stands as the operator name; the department comes from the company's
    // stored info.
    login.SetLoginContext(operatorId, operatorId, "系统默认", data.GetCompanyInfo("cDeptID"), "", "", "");
    qv::SecurityComponent security;
    security.setDatabaseConnection(data.connectionName());
    // The security component uses the same connection and operator, so the main window shows that
    // operator's menu rights.
    security.setLogin(operatorId, operatorId, "系统默认", "");
    PrintedDialogs dialogs;
    qv::AppContext context{data, login, dialogs};
    // Windows must be registered before the main window can open one by key.
    qv::registerAllWindows();
    qv::MainWindow main(context, security);
    main.show();

    // Opened through the main window as a clerk would; a null cast means no window opened or it
    // was not a report window.
    auto* overview = qobject_cast<qv::ReportWindow*>(main.openWindowByKey("TFrmCKSFYLB"));
    if (!overview) {
        std::cerr << "the overview did not open\n";
        return 1;
    }
    overview->dateFrom()->setDate(from);
    overview->dateTo()->setDate(to);
    // Filter 0 takes the warehouse; its name is copied into the field by hand because the code was
    // set through the controller, not the edit.
    overview->controller().setFilterCode(0, warehouse);
    overview->filterName(0)->setText(overview->controller().filterName(0));
    overview->action("run")->trigger();
    // A few passes of the event loop let queued updates land before the totals are read and the
    // window is grabbed.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    const qv::DataTable& result = overview->controller().result();
    std::cout << "rows " << result.rows.size() << "\n";
    // The four quantity totals, each looked up by field name in the result.
    for (const char* field : {"QiChuQty", "RuKuQty", "ChuKuQty", "QiMoQty"})
        std::cout << field << " "
                  << result.totals.value(result.columnIndex(QString::fromLatin1(field))).toStdString()
                  << "\n";
    // The print header's labels, key by key, as the printout fills them.
    const qv::layout::ReportData print = overview->printData();
    for (auto it = print.labels.cbegin(); it != print.labels.cend(); ++it)
        std::cout << "label " << it.key().toStdString() << " = " << it.value().toStdString() << "\n";
    const qv::layout::LayoutTemplate layout = overview->printTemplate();
    qv::layout::writePdf(out.filePath("overview.pdf"), layout, qv::layout::layoutPages(layout, print));
    // Saves the window's own pixels, as shown on the display.
    overview->grab().save(out.filePath("overview.png"));
    std::cout << "wrote " << out.filePath("overview.pdf").toStdString() << "\n";
    overview->close();
    return 0;
}
