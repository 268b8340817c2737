#include "moneybills/moneybilltype.h"

#include <QRegularExpression>

namespace qv {

const MoneyBillType& receiptBillType() {
    static const MoneyBillType type{"SK",
                                    "TFrmSkBill",
                                    "TFrmSkBillCX",
                                    "销 售 收 款 单",
                                    "客    户",
                                    LookupTable::Cust,
                                    PickKind::Cust,
                                    "收款方式",
                                    "客户不能为空！",
                                    "收款方式不能为空！",
                                    PartnerLedger::Receivable};
    return type;
}

const MoneyBillType& paymentBillType() {
    static const MoneyBillType type{"FK",
                                    "TFrmFkBill",
                                    "TFrmFkBillCX",
                                    "采 购 付 款 单",
                                    "供 应 商",
                                    LookupTable::Supplier,
                                    PickKind::Supplier,
                                    "付款方式",
                                    "供应商不能为空！",
                                    "付款方式不能为空！",
                                    PartnerLedger::Payable};
    return type;
}

const MoneyBillType* moneyBillTypeOf(const QString& prefix) {
    if (prefix == receiptBillType().prefix)
        return &receiptBillType();
    if (prefix == paymentBillType().prefix)
        return &paymentBillType();
    return nullptr;
}

std::optional<double> parseAmount(const QString& text, bool allowNegative, QString* error) {
    static const QRegularExpression pattern(QStringLiteral("^-?(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    const QString trimmed = text.trimmed().remove(u',');
    if (trimmed.isEmpty())
        return 0.0;
    if (!pattern.match(trimmed).hasMatch() || trimmed.size() > 16) {
        if (error)
            *error = QStringLiteral("金额必须是数字，最多两位小数！");
        return std::nullopt;
    }
    const double value = trimmed.toDouble();
    if (value < 0 && !allowNegative) {
        if (error)
            *error = QStringLiteral("金额不能为负数！");
        return std::nullopt;
    }
    return value;
}

} // namespace qv
