#pragma once

#include "reports/reportdef.h"

namespace qv {

// The order reports: how each order line was executed, and what is still
// open by partner and by goods. They stand beside reportDefs(); reportDef()
// finds them too.
const QList<ReportDef>& orderReportDefs();

// The choice of the execution reports that lists the overdue open lines.
inline constexpr int kOverdueChoice = 2;

} // namespace qv
