// Report benchmark: every list and summary on a generated company, a month and
// all dates, through the report controller and as the bare statement that
// gives the same rows, read whole.
//
//   quorvel_generate --home DIR --bills 100000 ...      (once, the data)
//   quorvel_report_bench --home DIR [--repeat N]
//
// Prints one line per report and period, the home page's figures for the
// last bill's day and, last, "ratio <worst>": the largest report time over
// its statement time.
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/errors.h"
#include "core/sql.h"
#include "reports/homefigures.h"
#include "reports/interruptiblequery.h"
#include "reports/reportcontroller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using namespace qv;

namespace {

void say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

class PrintedDialogs : public Dialogs {
public:
    void ShowWarning(const QString& text) override { say("warning: " + text); }
    void ShowError(const QString& text) override { say("error: " + text); }
    void ShowInfo(const QString& text) override { say("info: " + text); }
    bool AskYesNo(const QString&, const QString&) override { return false; }
};

// Best wall time of `repeat` calls, in milliseconds.
double bestOf(int repeat, const std::function<void()>& work) {
    double best = 1e18;
    QElapsedTimer t;
    for (int i = 0; i < repeat; ++i) {
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

int run(const QString& home, int repeat) {
    DmData data(readDataLink(dataLinkPath(home)));
    const QSqlDatabase db = data.cntRemote();
    PrintedDialogs dialogs;
    const QString last = sqlScalar(db, "SELECT max(substr(BillNo,3,8)) FROM CRBillM").toString();
    const QDate lastDay = QDate::fromString(last, "yyyyMMdd");
    const QDate monthStart(lastDay.year(), lastDay.month(), 1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    say(QStringLiteral("%1: %2 bills, %3 lines; month %4 to %5; best of %6")
            .arg(data.dataLink().describeTarget())
            .arg(sqlScalar(db, "SELECT count(*) FROM CRBillM").toLongLong() +
                 sqlScalar(db, "SELECT count(*) FROM ShouFuKBill").toLongLong())
            .arg(sqlScalar(db, "SELECT count(*) FROM CRBillD").toLongLong())
            .arg(monthStart.toString(Qt::ISODate), monthEnd.toString(Qt::ISODate))
            .arg(repeat));

    double worstRatio = 0, worstMonth = 0, worstAll = 0;
    for (const ReportDef& def : reportDefs()) {
        for (const bool month : {true, false}) {
            ReportController report(def, data, dialogs, nullptr);
            if (month) {
                report.setDateChecked(true);
                report.setDateRange(monthStart, monthEnd);
            }
            report.run(); // names read once, as a window open for a while has them
            const SqlCondition where = report.condition();
            const QString sql = where.sql(def.select, def.tail);
            qsizetype rows = 0;
            // The two alternate, so that both meet the same load of the machine.
            double sqlMs = 1e18, reportMs = 1e18;
            for (int i = 0; i < repeat; ++i) {
                sqlMs = std::min(sqlMs, bestOf(1, [&] {
                                     QSqlQuery query = runSql(db, sql, where.params);
                                     rows = fetchAll(query).rows.size();
                                 }));
                reportMs = std::min(reportMs, bestOf(1, [&] { report.run(); }));
            }
            const double ratio = reportMs / std::max(sqlMs, 0.001);
            worstRatio = std::max(worstRatio, ratio);
            (month ? worstMonth : worstAll) = std::max(month ? worstMonth : worstAll, reportMs);
            say(QStringLiteral("%1 %2 rows %3  report %4 ms  sql %5 ms  ratio %6")
                    .arg(def.key, -16)
                    .arg(month ? "month" : "all  ")
                    .arg(rows, 7)
                    .arg(reportMs, 8, 'f', 1)
                    .arg(sqlMs, 8, 'f', 1)
                    .arg(ratio, 0, 'f', 2));
        }
    }
    const double homeMs = bestOf(repeat, [&] { readHomeFigures(db, lastDay); });
    say(QStringLiteral("home page figures %1 ms").arg(homeMs, 0, 'f', 1));
    say(QStringLiteral("slowest month %1 ms, slowest all dates %2 ms")
            .arg(worstMonth, 0, 'f', 1)
            .arg(worstAll, 0, 'f', 1));
    say(QStringLiteral("ratio %1").arg(worstRatio, 0, 'f', 2));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"home", "program folder of a generated company", "DIR"});
    parser.addOption({"repeat", "runs per measurement (best counts)", "N", "3"});
    parser.process(app);
    if (!parser.isSet("home")) {
        say("usage: quorvel_report_bench --home DIR [--repeat N]");
        return 2;
    }
    try {
        return run(parser.value("home"), std::max(1, parser.value("repeat").toInt()));
    } catch (const Error& e) {
        say("error: " + e.message());
        return 1;
    }
}
