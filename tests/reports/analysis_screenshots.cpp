// Pictures of the analyses and a document search for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" analysis_screenshots <folder>
// writes sales-by-day.png, profit-by-day.png, sales-by-day-year.png,
// sales-chart.png (导出图片) and purchase-search.png into the folder.

#include "core/clock.h"
#include "core/mainvalues.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "posting/postingservice.h"
#include "report_fixture.h"
#include "reports/ui/analysiswindow.h"
#include "reports/ui/chartpanel.h"
#include "reports/ui/documentsearchwindow.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <iostream>

namespace {

// Shows the window and waits 400 ms so layout and chart painting finish before grabbing it as a
// PNG. The written path goes to stdout, a failure to stderr.
void save(QWidget& window, const QDir& folder, const char* name) {
    window.show();
    QTest::qWait(400);
    const QString path = folder.filePath(QString::fromUtf8(name));
    if (!window.grab().save(path))
        std::cerr << "cannot write " << path.toStdString() << "\n";
    else
        std::cout << path.toStdString() << "\n";
}

// Deliveries on most days of 2026 with amounts in the thousands, a return now
// and then, all posted.
void seedYearOfSales(const QSqlDatabase& db) {
    qv::test::seedReportCompany(db);
    // A fixed seed gives the same bills, and so the same pictures, on every run.
    QRandomGenerator random(7);
    QStringList bills;
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
        const QString date = day.toString("yyyyMMdd");
        // Some days without deliveries: a return alone gives a day below zero.
        const int deliveries = random.bounded(7) == 0 ? 0 : 1 + random.bounded(3);
        for (int n = 1; n <= deliveries; ++n) {
            // The number is the type, yyyyMMdd, "0002", then the delivery's count padded to four
            // digits, so the second delivery of a day ends in 00020002. Odd counts go to S1 and
            // K1, even ones to S2 and K2.
            const QString no = QString("FH%1%2%3").arg(date, "0002").arg(n, 4, 10, QChar('0'));
            qv::test::addGoodsBill(db, no, n % 2 ? "S1" : "S2", n % 2 ? "K1" : "K2", "Y1",
                                   {{"G01", double(10 + random.bounded(200)), 9.99 + random.bounded(40), 4},
                                    {"G02", double(1 + random.bounded(30)), 120.0, 65}});
            bills << no;
        }
        // A return is added on about one day in five, and on half of the days without deliveries.
        // There is at most one per day, always numbered with 00020001 after the date.
        if (random.bounded(5) == 0 || (deliveries == 0 && random.bounded(2) == 0)) {
            const QString no = QString("XT%1%2%3").arg(date, "0002").arg(1, 4, 10, QChar('0'));
            qv::test::addGoodsBill(db, no, "S1", "K1", "Y1",
                                   {{"G02", double(5 + random.bounded(60)), 120.0, 65}});
            bills << no;
        }
    }
    // Each collected bill, deliveries and returns alike, is posted with the same posting date.
    qv::PostingService posting(db);
    for (const QString& no : bills)
        posting.postGoodsBill(no, "张三", QDate(2026, 12, 31));
}

void runByDay(qv::AnalysisWindow& window, QDate from, QDate to) {
    window.dateFrom()->setDate(from);
    window.dateTo()->setDate(to);
    window.choiceButton(2)->click(); // 全部: returns show below the axis
    window.periodButton(0)->click();
    window.action("run")->trigger();
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Exits with code 2 when no output folder is given.
    if (argc < 2) {
        std::cerr << "usage: analysis_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder, with any missing parents, if it does not exist yet.
    folder.mkpath(".");

    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seedYearOfSales(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司", "", "", "");
    qv::test::RecordingDialogs dialogs; // nothing is asked; what is shown is printed at the end
    qv::AppContext context{*data, login, dialogs};
    // The clock is fixed before any window opens, so the windows' default dates fall on that day;
    // runByDay then sets both dates itself.
    qv::setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));

    {
        // Each window lives in its own block, so it is destroyed before the next one is built.
        qv::AnalysisWindow sales(context, *qv::analysisDef("TFrmXiaoShouEFX"));
        sales.show();
        runByDay(sales, {2026, 3, 1}, {2026, 3, 31});
        save(sales, folder, "sales-by-day.png");
        // The March chart is saved again on its own, without the grid around it.
        if (!sales.chart()->image().save(folder.filePath("sales-chart.png")))
            std::cerr << "cannot write the chart\n";
        runByDay(sales, {2026, 1, 1}, {2026, 12, 31});
        save(sales, folder, "sales-by-day-year.png");
    }
    {
        qv::AnalysisWindow profit(context, *qv::analysisDef("TFrmLiRunFX"));
        profit.show();
        runByDay(profit, {2026, 3, 1}, {2026, 3, 31});
        save(profit, folder, "profit-by-day.png");
        // Switches to the third period choice and moves the start to January 1. The end keeps the
        // March 31 of the last run, so this run covers January to March.
        profit.periodButton(2)->click();
        profit.dateFrom()->setDate({2026, 1, 1});
        profit.action("run")->trigger();
        save(profit, folder, "profit-by-month.png");
    }
    {
        qv::MainValues values;
        // Built with no parent; true is the flag the tests pass for the sales search.
        qv::DocumentSearchWindow search(qv::WindowHost{context, values, nullptr}, true);
        save(search, folder, "sales-search.png");
    }
    // Any message a window tried to show during the runs is printed here, after all pictures are
    // written.
    for (const QString& text : dialogs.texts())
        std::cerr << "shown: " << text.toStdString() << "\n";
    return 0;
}
