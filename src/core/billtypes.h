#pragma once

#include <QString>

namespace qv {

// Chinese name of a bill-type code ("FH" -> "销售发货"); empty for codes
// without a name (LL, TL, PD, TJ among them).
QString GetBillTypeName(const QString& typeCode);

} // namespace qv
