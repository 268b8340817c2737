#pragma once

#include "core/dmdata.h"
#include "reports/reportdef.h"

#include <QDate>

namespace qv {

// A detail list's run as its window makes it, without widgets: the first
// screen, then every row fetched in the background on a running event loop.
struct FirstScreenTimes {
    double firstScreenMs = 0; // run() returned with the first batch shown
    double allRowsMs = 0;     // from the start until the last row was taken
    double totalsMs = 0;      // from the start until the totals row was known
    double worstBlockMs = 0;  // the longest the event loop was kept from a 10 ms timer
    // The most processor time the window's thread spent between two beats of
    // that timer: the work that blocks, without the waits of a busy machine.
    double worstBlockCpuMs = 0;
    qint64 firstRows = 0;
    qint64 rows = 0;
};

// `from` and `to` invalid: all dates. The event loop (QCoreApplication)
// must exist.
FirstScreenTimes measureFirstScreen(DmData& data, const ReportDef& def, const QDate& from, const QDate& to,
                                    int batchRows = 1000);

} // namespace qv
