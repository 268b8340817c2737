#pragma once

#include "masterdata/mastercontroller.h"
#include "masterdata/masterdef.h"
#include "printing/columnlistprint.h"

#include <QDate>

namespace qv {

// The list prints of the goods, customer and supplier windows, on the
// built-in column-list layout when Report/<name>.rtm does not exist; the
// footer's label "PrintDate" carries the day of printing.
layout::LayoutTemplate defaultListTemplate(const MasterDef& def);

// The listed rows in the print's columns.
layout::ReportData listPrintData(const MasterDataController& controller, const QDate& printed);

} // namespace qv
