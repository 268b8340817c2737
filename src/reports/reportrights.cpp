/*
 * Copies a definition keeping only the columns the rights allow, then drops grid and export fields
 * naming no kept column.
 */
#include "reports/reportrights.h"

namespace qv {

ReportDef visibleReportDef(const ReportDef& def, const ColumnRights& rights) {
    ReportDef shown = def;
    shown.columns = rights.visibleOf(def.columns);
    const auto unknown = [&shown](const QString& field) { return shown.column(field) == nullptr; };
    shown.gridFields.removeIf(unknown);
    shown.exportFields.removeIf(unknown);
    return shown;
}

} // namespace qv
