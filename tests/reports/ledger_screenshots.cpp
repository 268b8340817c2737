// Pictures of the stock ledger, the in/out overview and the ageing window
// for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" reports_ledger_screenshots <folder>
// writes stock-ledger.png, inout-overview.png, ageing.png and ageing.pdf.

#include "core/clock.h"
#include "core/ui/quorvel_application.h"
#include "posting/postingservice.h"
#include "printing/renderer.h"
#include "report_fixture.h"
#include "reports/ui/reportwindow.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <iostream>

namespace {

// Prints every message to stderr and answers every question with yes, so no dialog can block the
// capture.
class PrintedDialogs : public qv::Dialogs {
public:
    void ShowWarning(const QString& text) override { std::cerr << "warning: " << text.toStdString() << "\n"; }
    void ShowError(const QString& text) override { std::cerr << "error: " << text.toStdString() << "\n"; }
    void ShowInfo(const QString& text) override { std::cerr << "info: " << text.toStdString() << "\n"; }
    bool AskYesNo(const QString&, const QString&) override { return true; }
};

// The 300 ms wait lets the shown window lay out and paint before it is grabbed. The saved path is
// printed, prefixed with "cannot write " if saving failed.
void save(qv::ReportWindow& window, const QDir& folder, const char* name) {
    window.show();
    QTest::qWait(300);
    const QString path = folder.filePath(QString::fromUtf8(name));
    std::cout << (window.grab().save(path) ? "" : "cannot write ") << path.toStdString() << "\n";
}

// Sets the code on the controller and then copies the controller's resolved name into the window's
// field, so the picture shows the name.
void pick(qv::ReportWindow& window, int filter, const QString& code) {
    window.controller().setFilterCode(filter, code);
    window.filterName(filter)->setText(window.controller().filterName(filter));
}

// Deliveries to 杭州百货 over four months, part of them paid.
void addAgeingBills(const QSqlDatabase& db) {
    qv::PostingService posting(db);
    const QStringList deliveries{"FH2026081000010001", "FH2026092000010001", "FH2026102500010001",
                                 "FH2026112800010001"};
    // The four deliveries carry 40, 32, 24 and 16 units, so the bills have different ages and
    // amounts.
    double qty = 40;
    for (const QString& bill : deliveries) {
        qv::test::addGoodsBill(db, bill, "S1", "K1", "Y1", {{"G02", qty, 20, 3}});
        posting.postGoodsBill(bill, "张三", {2026, 12, 31});
        qty -= 8;
    }
    // A receipt of 1000 that pays only part of the deliveries, so the ageing picture has both
    // settled and open amounts.
    qv::test::addMoneyBill(db, "SK2026110500010001", "K1", 1000);
    posting.postMoneyBill("SK2026110500010001", "张三", {2026, 12, 31});
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // The application is constructed before the argument check, so the usage error also exits
    // after Qt is set up.
    if (argc < 2) {
        std::cerr << "usage: reports_ledger_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(".");
    // The fixed clock makes every window's "today", and so the ageing buckets, the same on each
    // run.
    qv::setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));

    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    // The ageing bills are added to the same connection after the company is seeded.
    qv::test::seedReportCompany(data->cntRemote());
    addAgeingBills(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司", "", "", "");
    PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};

    {
        // Each window lives in its own block, so it is destroyed before the next one opens.
        qv::ReportWindow ledger(context, *qv::reportDef("TFrmCKHPMXZ"));
        ledger.dateFrom()->setDate({2026, 11, 1});
        // Filter 0 is the warehouse and filter 1 the goods.
        pick(ledger, 0, "S1");
        pick(ledger, 1, "G01");
        ledger.runReport();
        save(ledger, folder, "stock-ledger.png");
    }
    {
        qv::ReportWindow overview(context, *qv::reportDef("TFrmCKSFYLB"));
        overview.dateFrom()->setDate({2026, 12, 1});
        overview.dateTo()->setDate({2026, 12, 10});
        overview.runReport();
        save(overview, folder, "inout-overview.png");
    }
    {
        // The ageing window runs on its default dates.
        qv::ReportWindow ageing(context, *qv::reportDef("TFrmYSZKZLFX"));
        ageing.runReport();
        save(ageing, folder, "ageing.png");
        // The PDF is laid out from the window's own print template and print data.
        const qv::layout::LayoutTemplate t = ageing.printTemplate();
        qv::layout::writePdf(folder.filePath("ageing.pdf"), t,
                             qv::layout::layoutPages(t, ageing.printData()));
    }
    return 0;
}
