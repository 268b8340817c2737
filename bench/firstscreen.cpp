/*
 * Measures how a detail list runs as its window would run it, but with no widgets. A
 * ReportController in streaming mode is built over the data and its synchronous run() is timed as
 * the first screen. A local event loop then keeps going until background fetching and the totals
 * are both done. A fetch-state signal stamps when each of those finishes. A 10 ms timer on the
 * loop records how late each beat arrives and how much thread CPU passed between beats, so the
 * worst stall is reported both as wall time and as processor time.
 */
#include "firstscreen.h"

#include "core/dialogs.h"
#include "reports/reportcontroller.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace qv {

namespace {

// Shows nothing and answers no to every question, so a measured run can never wait on user input.
class SilentDialogs : public Dialogs {
public:
    void ShowWarning(const QString&) override {}
    void ShowError(const QString&) override {}
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&, const QString&) override { return false; }
};

// Processor time used by the calling thread alone, in milliseconds, from the POSIX per-thread
// clock; 2 s plus 500000 ns gives 2000.5.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

FirstScreenTimes measureFirstScreen(DmData& data, const ReportDef& def, const QDate& from, const QDate& to,
                                    int batchRows) {
    SilentDialogs dialogs;
    ReportController report(def, data, dialogs, nullptr);
    report.setStreaming(data.dataLink(), batchRows);
    if (from.isValid() && to.isValid()) {
        report.setDateChecked(true);
        report.setDateRange(from, to);
    }
    FirstScreenTimes times;
    QElapsedTimer clock;
    clock.start();
    report.run();
    times.firstScreenMs = clock.nsecsElapsed() / 1e6;
    times.firstRows = report.result().rows.size();
    // When run() already finished the rows or the totals, their times equal the first screen.
    // Otherwise they stay 0 until the fetchStateChanged handler fills them in.
    if (!report.fetching())
        times.allRowsMs = times.firstScreenMs;
    if (!report.totalsPending())
        times.totalsMs = times.firstScreenMs;

    QEventLoop loop;
    QTimer beat;
    beat.setInterval(10);
    qint64 lastBeat = clock.nsecsElapsed();
    double lastCpu = threadCpuMs();
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        // Counts only the lateness beyond the 10 ms interval: a beat that arrives 35 ms after the
        // previous one adds 25 ms of blocking.
        times.worstBlockMs = std::max(times.worstBlockMs, (now - lastBeat) / 1e6 - 10);
        times.worstBlockCpuMs = std::max(times.worstBlockCpuMs, cpu - lastCpu);
        lastBeat = now;
        lastCpu = cpu;
        if (!report.fetching() && !report.totalsPending())
            loop.quit();
    });
    QObject::connect(&report, &ReportController::fetchStateChanged, &loop, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        // The zero test records only the first moment each part is seen as finished.
        if (!report.fetching() && times.allRowsMs == 0)
            times.allRowsMs = now;
        if (!report.totalsPending() && times.totalsMs == 0)
            times.totalsMs = now;
    });
    // The loop runs only while rows or totals are still pending; otherwise the first-screen
    // numbers are already final.
    if (report.fetching() || report.totalsPending()) {
        beat.start();
        loop.exec();
    }
    // Counted after the loop, so this includes every row fetched in the background, unlike
    // firstRows.
    times.rows = report.result().rows.size();
    return times;
}

} // namespace qv
