#pragma once

#include "reports/reportdef.h"

namespace qv {

// The stock reports, the receivable and payable ledgers, summaries and
// ageing, and the cost and alarm lists: rows of the report engine.
// They stand beside reportDefs(); reportDef() finds both.
const QList<ReportDef>& stockAndLedgerDefs();

} // namespace qv
