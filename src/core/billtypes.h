#pragma once

#include <QString>

namespace qv {

// Chinese name of a bill-type code ("FH" -> "销售发货"); empty for codes
// without a name (LL, TL, PD, TJ among them).
QString GetBillTypeName(const QString& typeCode);

// Where the Cust_No of a goods-bill header points, by bill type: suppliers
// (CG, CT), customers (FH, XT), warehouses (DB, the receiving one) or
// employees (LL, TL, RK, PD, TJ).
enum class PartnerKind { Supplier, Customer, Warehouse, Employee };
PartnerKind partnerKindOf(const QString& typeCode);

} // namespace qv
