// Detail lists' first screen on a generated company:
//   quorvel_firstscreen_bench --home DIR [--batch N] [--repeat N]
// One line per detail list and period (the last month, all dates).
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "firstscreen.h"
#include "reports/documentsearch.h"
#include "reports/reportcontroller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace qv;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"home", "program folder of the company", "DIR"});
    parser.addOption({"batch", "rows per batch", "N", "1000"});
    parser.addOption({"repeat", "runs per list and period; the best counts", "N", "1"});
    parser.process(app);
    DmData data(readDataLink(dataLinkPath(parser.value("home"))));
    // The last bill day is read from characters 3 to 10 of the largest CRBillM bill number, parsed
    // as yyyyMMdd. The month period runs from the first of that day's month up to that day.
    const QString last =
        sqlScalar(data.cntRemote(), "SELECT max(substr(BillNo,3,8)) FROM CRBillM").toString();
    const QDate lastDay = QDate::fromString(last, "yyyyMMdd");
    const QDate monthStart(lastDay.year(), lastDay.month(), 1);
    QList<ReportDef> lists;
    // Every report of the List kind, plus both variants of the document search.
    for (const ReportDef& def : reportDefs())
        if (def.kind == ReportKind::List)
            lists << def;
    lists << documentSearchDef(false) << documentSearchDef(true);
    double worstFirst = 0, worstBlock = 0, worstBlockCpu = 0;
    for (const ReportDef& def : lists)
        for (const bool month : {true, false}) {
            FirstScreenTimes t;
            // A repeat below 1 still gives one run. The run with the fastest first screen is kept
            // whole, so all printed numbers on a line come from that same run.
            for (int run = 0; run < std::max(1, parser.value("repeat").toInt()); ++run) {
                const FirstScreenTimes once =
                    measureFirstScreen(data, def, month ? monthStart : QDate(), month ? lastDay : QDate(),
                                       parser.value("batch").toInt());
                if (run == 0 || once.firstScreenMs < t.firstScreenMs)
                    t = once;
            }
            // The worst values across all lists and periods feed the closing summary line.
            worstFirst = std::max(worstFirst, t.firstScreenMs);
            worstBlock = std::max(worstBlock, t.worstBlockMs);
            worstBlockCpu = std::max(worstBlockCpu, t.worstBlockCpuMs);
            std::printf(
                "%-24s %-9s first screen %7.1f ms (%lld rows), all %8.1f ms (%lld rows), totals %8.1f ms, "
                "longest block %5.1f ms (%5.1f ms CPU)\n",
                def.caption.toLocal8Bit().constData(), month ? "month" : "all dates", t.firstScreenMs,
                static_cast<long long>(t.firstRows), t.allRowsMs, static_cast<long long>(t.rows), t.totalsMs,
                t.worstBlockMs, t.worstBlockCpuMs);
            // Flushed so each line shows as soon as it is measured, even when output goes to a
            // pipe.
            std::fflush(stdout);
        }
    std::printf("slowest first screen %.0f ms, longest block %.0f ms (%.0f ms CPU)\n", worstFirst, worstBlock,
                worstBlockCpu);
    return 0;
}
