#pragma once

#include "core/sql.h"
#include "reports/interruptiblequery.h"
#include "reports/reportdef.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

// The runs of the ledger kinds (running balance, period overview, ageing).
// They read the ledger of the definition through `read` and hand back rows
// under the field names of the definition's columns, which the report
// controller then completes (names, goods columns) like any query's rows.

using StatementReader = std::function<FetchedRows(const QString& sql, const SqlParams& params)>;

struct LedgerRunInput {
    QDate from;
    QDate to;
    QDate today;
    QStringList codes;                    // per filter of the definition; blank: not applied
    SqlEngine engine = SqlEngine::Sqlite; // of the statements' database: the fastest form differs
    std::optional<SqlEngine> form;        // the overviews' statement form; none: the engine's fastest
};

// Where the balances at the end of a period come from. Both give the same
// figures, since posting keeps each balance row the sum of its movements; the
// run takes the side with fewer days to read, so that a month two years back
// costs about what last month costs.
enum class OverviewSide {
    Nearest, // whichever of the two below spans fewer days
    Later,   // today's balance less the movements after the period
    Earlier, // the movements before the period
};

FetchedRows runLedgerReport(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read,
                            OverviewSide side = OverviewSide::Nearest);

// The columns an ageing run adds, in age order.
inline const QStringList kAgeFields = {"Age0_30", "Age31_60", "Age61_90", "AgeOver90"};

} // namespace qv
