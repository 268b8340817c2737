// The customer statement of a demo company for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" statement_screenshots <folder>
// generates a company with three months of bills, opens "客户对账单" for the
// customer with the most bills last month, runs it and writes window.png,
// the statement as statement.pdf, its text to the console, and a batch of
// every customer's PDF into <folder>/batch.

#include "company_generator.h"
#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "printing/renderer.h"
#include "reports/ui/statementwindow.h"
#include "support/screenshots.h"
#include "support/test_database.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTableView>
#include <iostream>

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    if (argc < 2) {
        std::cerr << "usage: statement_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath("batch");

    const QDate today(2026, 12, 13);
    qv::setFixedDateTimeForTests(QDateTime(today, QTime(10, 0)));
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    const QSqlDatabase db = data->cntRemote();
    qv::gen::GeneratorOptions options;
    options.bills = 1500;
    options.months = 3;
    options.until = today;
    options.seed = 2026;
    qv::gen::generateCompany(db, options);

    const QDate from(2026, 11, 1);
    const QDate to(2026, 11, 30);
    QSqlQuery busiest =
        qv::runSql(db,
                   "SELECT Cust_No, count(*) AS n FROM YingShouZKMXZ WHERE substr(BillNo,3,8) "
                   "BETWEEN :a AND :b AND BillNo <> '当前余额' GROUP BY Cust_No ORDER BY n DESC",
                   {{"a", from.toString("yyyyMMdd")}, {"b", to.toString("yyyyMMdd")}});
    busiest.next();
    const QString customer = busiest.value(0).toString();

    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司",
                          "杭州市中山北路 88 号  0571-88886666", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};
    qv::StatementWindow window(context, qv::PartnerKind::Customer);
    window.setPartner(customer);
    window.dateFrom()->setDate(from);
    window.dateTo()->setDate(to);
    window.action("run")->trigger();
    qv::test::saveScreenshot(window, folder.filePath("window.png"));

    const QString pdf = folder.filePath("statement.pdf");
    const qv::layout::LayoutTemplate t = window.printTemplate();
    qv::layout::writePdf(pdf, t, qv::layout::layoutPages(t, window.printData()));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(30000);
    std::cout << text.readAllStandardOutput().toStdString();

    window.setFolderChooser([&] { return folder.filePath("batch"); });
    window.action("batch")->trigger();
    return 0;
}
