// Report benchmark: every report window on a generated company, for the last
// month, a month in the middle of the history, the last year and all dates,
// through the report controller and, for lists and summaries, as the bare
// statement that gives the same rows, read whole; for lists also as their
// window runs them: the time to the first screen, and to the last row fetched
// in the background.
//
//   quorvel_generate --home DIR --bills 100000 ...      (once, the data)
//   quorvel_report_bench --home DIR [--repeat N]
//
// Prints one line per report and period, the home page's figures for the
// last bill's day, the slowest month, year, all dates (summaries, overviews,
// analyses) and first screen, and last "ratio <worst>": the largest report
// time over its statement time. A list counts in the slowest month and year
// by its first screen, which is what its window waits for.
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/errors.h"
#include "core/sql.h"
#include "firstscreen.h"
#include "reports/analysisdefs.h"
#include "reports/documentsearch.h"
#include "reports/homefigures.h"
#include "reports/interruptiblequery.h"
#include "reports/ledgerdefs.h"
#include "reports/reportcontroller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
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

// The process's: a window's statements run in its reader's thread.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

ReportController::StatementRunner readerOf(InterruptibleQuery& reader) {
    return [&reader](const QString& sql, const SqlParams& params) {
        reader.start(sql, params);
        return reader.takeRows();
    };
}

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

int run(const QString& home, int repeat, const QStringList& only) {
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

    // Every report window: lists, summaries, ledgers, overviews, ageing,
    // analyses, searches.
    QList<ReportDef> defs = reportDefs();
    defs << stockAndLedgerDefs();
    for (const AnalysisDef& analysis : analysisDefs())
        defs << analysisReportDef(analysis);
    defs << documentSearchDef(false) << documentSearchDef(true);
    if (!only.isEmpty())
        defs.removeIf([&](const ReportDef& def) { return !only.contains(def.key); });

    const QString first = sqlScalar(db, "SELECT min(substr(BillNo,3,8)) FROM CRBillM").toString();
    const QDate firstDay = QDate::fromString(first, "yyyyMMdd");
    const QDate middle = firstDay.addDays(firstDay.daysTo(lastDay) / 2);
    const QDate middleStart(middle.year(), middle.month(), 1);
    struct Period {
        QString name;
        QDate from, to;
        bool dated;
    };
    const QList<Period> periods = {
        {"month", monthStart, monthEnd, true},
        {"middle", middleStart, middleStart.addMonths(1).addDays(-1), true},
        {"year", monthEnd.addDays(1).addYears(-1), monthEnd, true},
        {"all", firstDay, lastDay, false},
    };

    double worstRatio = 0, worstMonth = 0, worstYear = 0, worstAll = 0, worstFirst = 0, worstBackground = 0;
    double worstNewMonth = 0, worstNewYear = 0, worstNewAll = 0;
    for (const ReportDef& def : defs) {
        const bool list = def.kind == ReportKind::List;
        const bool plainSql = def.kind == ReportKind::List || def.kind == ReportKind::Summary;
        for (const Period& period : periods) {
            ReportController report(def, data, dialogs, nullptr);
            // The window's reader: its statements in the background, on a
            // connection kept while the window is open.
            InterruptibleQuery reader(data.dataLink(), db);
            report.setStatementRunner(readerOf(reader));
            report.setDateChecked((period.dated && def.dateFilter) || def.alwaysDated);
            report.setDateRange(period.from, period.to);
            if (def.kind == ReportKind::RunningBalance) {
                // A ledger shows one key: the first one that has a balance.
                QStringList columns;
                for (const CodeFilter& f : def.filters)
                    columns << (def.ledger.keys.contains(f.column, Qt::CaseInsensitive)
                                    ? f.column
                                    : QStringLiteral("''"));
                QSqlQuery key = runSql(db, "SELECT " + columns.join(u',') + " FROM " + def.ledger.table +
                                               " WHERE BillNo = '当前余额' ORDER BY 1 LIMIT 1");
                if (key.next())
                    for (int i = 0; i < columns.size(); ++i)
                        if (columns.at(i) != u"''") {
                            report.setFilterChecked(i, true);
                            report.setFilterCode(i, key.value(i).toString());
                        }
            }
            // A list as its window runs it: the first screen, the rest in the
            // background; measured while no other list holds its rows.
            double firstMs = 1e18, allRowsMs = 0;
            for (int i = 0; list && i < repeat; ++i) {
                const bool dated = (period.dated && def.dateFilter) || def.alwaysDated;
                const FirstScreenTimes window =
                    measureFirstScreen(data, def, dated ? period.from : QDate(), dated ? period.to : QDate());
                if (window.firstScreenMs < firstMs) {
                    firstMs = window.firstScreenMs;
                    allRowsMs = window.allRowsMs;
                }
            }
            report.run(); // names read once, as a window open for a while has them
            const SqlCondition where = report.runStatement();
            const QString& sql = where.text;
            qsizetype rows = 0;
            // The two alternate, so that both meet the same load of the machine.
            double sqlMs = 1e18, reportMs = 1e18, reportCpuMs = 1e18;
            for (int i = 0; i < repeat; ++i) {
                if (plainSql) {
                    sqlMs = std::min(sqlMs, bestOf(1, [&] {
                                         QSqlQuery query = runSql(db, sql, where.params);
                                         rows = fetchAll(query).rows.size();
                                     }));
                }
                const double cpuBefore = processCpuMs();
                reportMs = std::min(reportMs, bestOf(1, [&] { report.run(); }));
                reportCpuMs = std::min(reportCpuMs, processCpuMs() - cpuBefore);
            }
            if (!plainSql)
                rows = report.result().rows.size();
            // The same run in a window just opened, or after another
            // connection wrote: a new connection with nothing in its cache.
            double newWindowMs = 0;
            if (!list) {
                InterruptibleQuery fresh(data.dataLink(), db);
                report.setStatementRunner(readerOf(fresh));
                newWindowMs = bestOf(1, [&] { report.run(); });
                if (period.name == u"month" || period.name == u"middle")
                    worstNewMonth = std::max(worstNewMonth, newWindowMs);
                else if (period.name == u"year")
                    worstNewYear = std::max(worstNewYear, newWindowMs);
                else
                    worstNewAll = std::max(worstNewAll, newWindowMs);
            }
            const double ratio = plainSql ? reportMs / std::max(sqlMs, 0.001) : 0;
            worstRatio = std::max(worstRatio, ratio);
            const double waitedMs = list ? firstMs : reportMs;
            if (period.name == u"month" || period.name == u"middle")
                worstMonth = std::max(worstMonth, waitedMs);
            else if (period.name == u"year")
                worstYear = std::max(worstYear, waitedMs);
            else if (!list)
                worstAll = std::max(worstAll, reportMs);
            if (list) {
                worstFirst = std::max(worstFirst, firstMs);
                worstBackground = std::max(worstBackground, allRowsMs);
            }
            QString line = QStringLiteral("%1 %2 rows %3  report %4 ms (CPU %5)")
                               .arg(def.key, -20)
                               .arg(period.name, -6)
                               .arg(rows, 7)
                               .arg(reportMs, 8, 'f', 1)
                               .arg(reportCpuMs, 0, 'f', 1);
            if (plainSql)
                line += QStringLiteral("  sql %1 ms  ratio %2").arg(sqlMs, 8, 'f', 1).arg(ratio, 0, 'f', 2);
            if (!list)
                line += QStringLiteral("  new window %1 ms").arg(newWindowMs, 0, 'f', 1);
            if (list)
                line += QStringLiteral("  first screen %1 ms  all rows %2 ms")
                            .arg(firstMs, 0, 'f', 1)
                            .arg(allRowsMs, 0, 'f', 1);
            say(line);
        }
    }
    const double homeMs = bestOf(repeat, [&] { readHomeFigures(db, lastDay); });
    say(QStringLiteral("home page figures %1 ms").arg(homeMs, 0, 'f', 1));
    worstMonth = std::max(worstMonth, homeMs);
    say(QStringLiteral("slowest list read whole in the background %1 ms").arg(worstBackground, 0, 'f', 1));
    say(QStringLiteral("in a new window: slowest month %1 ms, slowest year %2 ms, slowest all dates %3 ms")
            .arg(worstNewMonth, 0, 'f', 1)
            .arg(worstNewYear, 0, 'f', 1)
            .arg(worstNewAll, 0, 'f', 1));
    say(QStringLiteral(
            "slowest month %1 ms, slowest year %2 ms, slowest all dates %3 ms, slowest first screen %4 ms")
            .arg(worstMonth, 0, 'f', 1)
            .arg(worstYear, 0, 'f', 1)
            .arg(worstAll, 0, 'f', 1)
            .arg(worstFirst, 0, 'f', 1));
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
    parser.addOption({"only", "these windows only (keys, comma-separated)", "KEYS"});
    parser.process(app);
    if (!parser.isSet("home")) {
        say("usage: quorvel_report_bench --home DIR [--repeat N]");
        return 2;
    }
    try {
        return run(parser.value("home"), std::max(1, parser.value("repeat").toInt()),
                   parser.value("only").split(u',', Qt::SkipEmptyParts));
    } catch (const Error& e) {
        say("error: " + e.message());
        return 1;
    }
}
