#include "core/billtypes.h"

#include <QHash>

namespace qv {

QString GetBillTypeName(const QString& typeCode) {
    static const QHash<QString, QString> names = {
        {"CG", "采购进货"}, {"CT", "采购退货"}, {"FK", "采购付款"},   {"FH", "销售发货"}, {"XK", "现款销售"},
        {"XT", "销售退货"}, {"SK", "销售收款"}, {"YH", "银行存取款"}, {"FY", "费用开支"}, {"QT", "其它收入"},
        {"RK", "仓库入库"}, {"CK", "仓库出库"}, {"PB", "仓库盘点"},   {"DB", "仓库调拨"}, {"CS", "初始化"},
    };
    return names.value(typeCode);
}

PartnerKind partnerKindOf(const QString& typeCode) {
    if (typeCode == u"CG" || typeCode == u"CT" || typeCode == u"FK")
        return PartnerKind::Supplier;
    if (typeCode == u"FH" || typeCode == u"XT" || typeCode == u"SK")
        return PartnerKind::Customer;
    if (typeCode == u"DB")
        return PartnerKind::Warehouse;
    return PartnerKind::Employee;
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
        break;
    }
    return LookupTable::Employee;
}

QString partnerName(Lookups& lookups, PartnerKind kind, const QString& code) {
    return lookups.name(partnerLookup(kind), code);
}

} // namespace qv
