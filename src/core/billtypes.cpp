/*
 * Holds the program's fixed table of bill types, keyed by the two-letter prefix of bill numbers,
 * and the lookups built on it. makeFacts builds the 21 entries once into a function-local static.
 * billTypeFactsOf scans them in order and hands out pointers into that static list, which stay
 * valid for the program's life. The name and partner lookups go through billTypeFactsOf and answer
 * empty or None for unknown codes. partnerLookup turns a partner kind into the lookup table where
 * its codes are named.
 */
#include "core/billtypes.h"

#include <stdexcept>

namespace qv {

namespace {

using P = PartnerKind;
using V = LineValuation;
using C = PrintCount;

// Each brace initialises BillTypeFacts in member order, and the two unlabelled last columns are
// isOrder and executesOrder. SK and FK have no valuation, so isGoodsBill is false for them, and
// the ledger-only types have no header table.
QList<BillTypeFacts> makeFacts() {
    const QString goods = QStringLiteral("CRBillM");
    const QString money = QStringLiteral("ShouFuKBill");
    // clang-format off
    return {
        // prefix name        header  partner      valuation        template         lines per page  search design          search title
        {"CG", "采购进货", goods, P::Supplier,  V::TradePrice,  "FrmCGJHBill", C::Purchase,  "TDlgFrmSearchCGD", "查找采购进货单", false, "CD"},
        {"CT", "采购退货", goods, P::Supplier,  V::TradePrice,  "FrmCGTHBill", C::Purchase,  "TDlgFrmSearchCGD", "查找采购退货单", false, {}},
        {"FH", "销售发货", goods, P::Customer,  V::TradePrice,  "FrmXSFHBill", C::Delivery,  "TDlgFrmSearchCKD", "查找销售发货单", false, "XD"},
        {"XT", "销售退货", goods, P::Customer,  V::TradePrice,  "FrmXSTHBill", C::Delivery,  "TDlgFrmSearchCKD", "查找销售退货单", false, {}},
        {"LL", "",         goods, P::Employee,  V::AverageCost, "FrmLLBill",   C::Warehouse, "TDlgFrmSearchLLD", "查找领料单", false, {}},
        {"TL", "",         goods, P::Employee,  V::AverageCost, "FrmTLBill",   C::Warehouse, "TDlgFrmSearchLLD", "查找退料单", false, {}},
        {"RK", "仓库入库", goods, P::Employee,  V::AverageCost, "FrmRKBill",   C::Warehouse, "TDlgFrmSearchRKD", "查找产品进仓单", false, {}},
        {"DB", "仓库调拨", goods, P::Warehouse, V::AverageCost, "FrmDBBill",   C::Warehouse, "TDlgFrmSearchDBD", "查找调拨单据", false, {}},
        {"PD", "",         goods, P::Employee,  V::AverageCost, "FrmCKPDBill", C::Warehouse, "TDlgFrmSearchPDD", "查找盘点单据", false, {}},
        {"TJ", "",         goods, P::Employee,  V::AverageCost, "FrmHPTJBill", C::Warehouse, "TDlgFrmSearchTJD", "查找货品调价单", false, {}},
        {"CD", "采购订单", goods, P::Supplier,  V::TradePrice,  "FrmCGDDBill", C::Purchase,  "TDlgFrmSearchCDD", "查找采购订单", true, {}},
        {"XD", "销售订单", goods, P::Customer,  V::TradePrice,  "FrmXSDDBill", C::Delivery,  "TDlgFrmSearchXDD", "查找销售订单", true, {}},
        {"SK", "销售收款", money, P::Customer,  V::None,        "FrmSKBill",   C::None,      "TDlgFrmSearchSKD", "查找收款单据", false, {}},
        {"FK", "采购付款", money, P::Supplier,  V::None,        "FrmFKBill",   C::None,      "TDlgFrmSearchFKD", "查找付款单据", false, {}},
        // Types the ledgers and analyses name, without bills of their own here.
        {"XK", "现款销售",   {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"YH", "银行存取款", {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"FY", "费用开支",   {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"QT", "其它收入",   {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"CK", "仓库出库",   {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"PB", "仓库盘点",   {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
        {"CS", "初始化",     {}, P::None, V::None, {}, C::None, {}, {}, false, {}},
    };
    // clang-format on
}

} // namespace

const QList<BillTypeFacts>& billTypeFacts() {
    // Built on the first call only; C++ runs the initialisation of a function-local static once,
    // even when first calls are concurrent.
    static const QList<BillTypeFacts> facts = makeFacts();
    return facts;
}

const BillTypeFacts* billTypeFactsOf(const QString& prefix) {
    // A linear scan over the 21 entries, whose prefixes are all distinct, so the first match is
    // the only one.
    for (const BillTypeFacts& facts : billTypeFacts())
        if (facts.prefix == prefix)
            return &facts;
    return nullptr;
}

QString GetBillTypeName(const QString& typeCode) {
    const BillTypeFacts* facts = billTypeFactsOf(typeCode);
    // Unknown codes and types with an empty name both give an empty string, so the result cannot
    // tell them apart.
    return facts ? facts->name : QString();
}

PartnerKind partnerKindOf(const QString& typeCode) {
    const BillTypeFacts* facts = billTypeFactsOf(typeCode);
    // The ledger-only types (XK, YH and the rest) give None as well.
    return facts ? facts->partner : PartnerKind::None;
}

LookupTable partnerLookup(PartnerKind kind) {
    switch (kind) {
    case PartnerKind::Supplier:
        return LookupTable::Supplier;
    case PartnerKind::Customer:
        return LookupTable::Cust;
    case PartnerKind::Warehouse:
        return LookupTable::Stock;
    case PartnerKind::Employee:
        return LookupTable::Employee;
    case PartnerKind::None:
        break;
    }
    // Reached only for None or a value the switch does not name; partnerName returns before
    // calling this for None.
    throw std::logic_error("a bill type without a partner has no partner list");
}

QString partnerName(Lookups& lookups, PartnerKind kind, const QString& code) {
    if (kind == PartnerKind::None)
        return {};
    return lookups.name(partnerLookup(kind), code);
}

} // namespace qv
