// Analysis benchmark: the sales and gross-profit analyses on a generated
// company, beside the bare statement they run.
//
//   quorvel_analysis_bench --home DIR [--repeat N]
//
// DIR is a program folder made by quorvel_generate (SQLite, or a server
// through its data-link file). Measured: sales by day over the last whole month of
// sales, gross profit by month over the twelve months up to it; each as the
// report controller runs it (statement, rows, totals) and as the bare
// statement read on the same connection. Times are medians of N runs after
// one warm-up run.
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/errors.h"
#include "core/sql.h"
#include "reports/analysisdefs.h"
#include "reports/interruptiblequery.h"
#include "reports/reportcontroller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace qv;

namespace {

void say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

class QuietDialogs : public Dialogs {
public:
    void ShowWarning(const QString& text) override { say("warning: " + text); }
    void ShowError(const QString& text) override { say("error: " + text); }
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&, const QString&) override { return false; }
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Medians of the wall time and of this process's CPU time. On a busy machine
// the wall time counts the waits for a core too; with SQLite the CPU time is
// the work itself, with a server most work is the server's.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
    QString text() const {
        return QStringLiteral("%1 ms (CPU %2 ms)").arg(wallMs, 0, 'f', 1).arg(cpuMs, 0, 'f', 1);
    }
};

Timing median(int repeat, const std::function<void()>& work) {
    work(); // warm-up
    QList<double> walls, cpus;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuMs();
        work();
        cpus << cpuMs() - cpu;
        walls << clock.nsecsElapsed() / 1e6;
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

void measure(DmData& data, Dialogs& dialogs, const QString& title, const QString& key, int documents,
             AnalysisPeriod period, QDate from, QDate to, int repeat) {
    ReportDef def = analysisReportDef(*analysisDef(key));
    setAnalysisPeriod(def, period);
    ReportController report(def, data, dialogs, nullptr);
    report.setChoice(documents);
    report.setDateChecked(true);
    report.setDateRange(from, to);
    const SqlCondition where = report.condition();
    const QString sql = where.sql(def.select, def.tail);

    const Timing controller = median(repeat, [&] { report.run(); });
    qsizetype bareRows = 0;
    const Timing bare = median(repeat, [&] {
        QSqlQuery query = runSql(data.cntRemote(), sql, where.params);
        bareRows = fetchAll(query).rows.size();
    });
    say(QStringLiteral("%1 (%2 to %3): %4 rows, total %5")
            .arg(title, from.toString(Qt::ISODate), to.toString(Qt::ISODate))
            .arg(report.result().rows.size())
            .arg(report.result().totals.value(1)));
    say(QStringLiteral("  window's run %1, bare statement %2 (%3 rows); wall ratio %4")
            .arg(controller.text(), bare.text())
            .arg(bareRows)
            .arg(controller.wallMs / bare.wallMs, 0, 'f', 2));
    say(QStringLiteral("  %1").arg(sql));
}

int run(const QString& home, int repeat) {
    DmData data(loadOrCreateDataLink(home), QStringLiteral("bench"));
    QuietDialogs dialogs;
    const QSqlDatabase db = data.cntRemote();
    say(QStringLiteral("database: %1").arg(data.dataLink().describeTarget()));
    say(QStringLiteral("lines: %1 bill lines, %2 in the sales view")
            .arg(sqlScalar(db, "SELECT count(*) FROM CRBillD").toLongLong())
            .arg(sqlScalar(db, "SELECT count(*) FROM View销售统计").toLongLong()));
    const QString last =
        sqlScalar(db, "SELECT max(BillNo) FROM CRBillM WHERE BillNo >= 'FH' AND BillNo < 'FI'").toString();
    if (last.isEmpty())
        throw Error(QStringLiteral("没有销售发货单"));
    const QDate lastDay = QDate::fromString(last.mid(2, 8), QStringLiteral("yyyyMMdd"));
    // The last whole month of sales, and the year that ends with it.
    const QDate monthStart =
        QDate(lastDay.year(), lastDay.month(), 1).addMonths(lastDay.addDays(1).day() == 1 ? 0 : -1);
    measure(data, dialogs, "sales by day, one month", "TFrmXiaoShouEFX", 0, AnalysisPeriod::Day, monthStart,
            monthStart.addMonths(1).addDays(-1), repeat);
    measure(data, dialogs, "gross profit by month, one year", "TFrmLiRunFX", 2, AnalysisPeriod::Month,
            monthStart.addMonths(-11), monthStart.addMonths(1).addDays(-1), repeat);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Times the sales and gross-profit analyses on a generated company");
    parser.addHelpOption();
    const QCommandLineOption home("home", "program folder of the company", "dir");
    const QCommandLineOption repeat("repeat", "runs measured per case", "n", "7");
    parser.addOptions({home, repeat});
    parser.process(app);
    if (!parser.isSet(home)) {
        parser.showHelp(2);
    }
    try {
        return run(parser.value(home), std::max(1, parser.value(repeat).toInt()));
    } catch (const Error& e) {
        say(e.message());
        return 1;
    }
}
