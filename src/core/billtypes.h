#pragma once

#include "core/lookups.h"

#include <QList>
#include <QString>

namespace qv {

// Where the Cust_No of a bill points.
enum class PartnerKind { None, Supplier, Customer, Warehouse, Employee };

// How a goods bill values its lines: at the agreed price (Qty × Price ×
// ZheKou) or at average cost (Qty × AvgPrice). Money bills have no lines.
enum class LineValuation { None, TradePrice, AverageCost };

// Which printed-lines-per-page value of the company record a type prints with.
enum class PrintCount { None, Delivery, Purchase, Warehouse };

// What every part of the program knows of a bill type, by the prefix of its
// bill numbers. The windows, the posting rules and the reports add what is
// theirs alone.
struct BillTypeFacts {
    QString prefix;       // "FH"
    QString name;         // "销售发货"; empty for the types the ledgers show without a name
    QString headerTable;  // "CRBillM" or "ShouFuKBill"; empty: no bills of their own
    PartnerKind partner = PartnerKind::None;
    LineValuation valuation = LineValuation::None;
    QString templateName; // print layout "FrmXSFHBill"; empty: not printed
    PrintCount printCount = PrintCount::None;
    QString searchDesign; // bill search form "TDlgFrmSearchCKD"
    QString searchTitle;  // "查找销售发货单"
    // Orders (CD, XD) never move stock or money; the receipt and the delivery
    // name the order type their lines execute.
    bool isOrder = false;
    QString executesOrder; // "CD" for CG

    bool isGoodsBill() const { return valuation != LineValuation::None; }
};

// Every bill type that numbers bills or names ledger rows, goods bills first
// in menu order (CG CT FH XT LL TL RK DB PD TJ CD XD), then SK FK and the others.
const QList<BillTypeFacts>& billTypeFacts();
// nullptr for an unknown prefix.
const BillTypeFacts* billTypeFactsOf(const QString& prefix);

// Chinese name of a bill-type code ("FH" -> "销售发货"); empty for codes
// without a name (LL, TL, PD, TJ among them).
QString GetBillTypeName(const QString& typeCode);

// Where the Cust_No of a bill of that type points; None for unknown codes.
PartnerKind partnerKindOf(const QString& typeCode);

// The list a partner code of that kind is looked up in, and its name there
// (empty for PartnerKind::None).
LookupTable partnerLookup(PartnerKind kind);
QString partnerName(Lookups& lookups, PartnerKind kind, const QString& code);

} // namespace qv
