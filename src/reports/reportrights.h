#pragma once

#include "reports/reportdef.h"
#include "security/columnrights.h"

namespace qv {

// The definition as an operator may see it: without the columns the rights
// hide, in the grid, the totals, the export and the print alike.
ReportDef visibleReportDef(const ReportDef& def, const ColumnRights& rights);

} // namespace qv
