#pragma once

#include "core/lookups.h"

#include <QString>

namespace qv {

// Chinese name of a bill-type code ("FH" -> "销售发货"); empty for codes
// without a name (LL, TL, PD, TJ among them).
QString GetBillTypeName(const QString& typeCode);

// Where the Cust_No of a bill points, by bill type: suppliers (CG, CT and
// the payments FK), customers (FH, XT and the receipts SK), warehouses (DB,
// the receiving one) or employees (LL, TL, RK, PD, TJ).
enum class PartnerKind { Supplier, Customer, Warehouse, Employee };
PartnerKind partnerKindOf(const QString& typeCode);

// The list a partner code of that kind is looked up in, and its name there.
LookupTable partnerLookup(PartnerKind kind);
QString partnerName(Lookups& lookups, PartnerKind kind, const QString& code);

} // namespace qv
