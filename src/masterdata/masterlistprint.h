#pragma once

#include "masterdata/mastercontroller.h"
#include "masterdata/masterdef.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"

#include <QDate>

namespace qv {

// The list prints of the goods, customer and supplier windows. The rows
// travel in the detail source "DBPipelineD" under the field names of the
// list; the footer's label "PrintDate" carries the day of printing.
inline constexpr const char* kListPrintDateLabel = "PrintDate";

// The layout used when Report/<name>.rtm does not exist: A4 with 6.35 mm
// margins, the title and the column captions on every page, one boxed row
// per listed row, the print date and page number in the footer.
layout::LayoutTemplate defaultListTemplate(const MasterDef& def);

// The listed rows in the print's columns.
layout::ReportData listPrintData(const MasterDataController& controller, const QDate& printed);

} // namespace qv
