/*
 * Holds the two fixed descriptions of money bills, the receipt (SK) kind on the receivable ledger
 * and the payment (FK) kind on the payable ledger. It finds one of them by bill-number prefix and
 * turns amount text typed by the operator into a value or a refusal message. Each description is a
 * function-local static, built on the first call, so the references and pointers handed out stay
 * valid for the rest of the program.
 */
#include "moneybills/moneybilltype.h"

#include "core/numberinput.h"

namespace qv {

const MoneyBillType& receiptBillType() {
    static const MoneyBillType type{"SK",
                                    "TFrmSkBill",
                                    "TFrmSkBillCX",
                                    "销 售 收 款 单",
                                    "客    户",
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
                                    "付款方式",
                                    "供应商不能为空！",
                                    "付款方式不能为空！",
                                    PartnerLedger::Payable};
    return type;
}

// Compares against the descriptions' own prefix fields, so the accepted prefixes always follow the
// two types; an empty or unknown prefix gives nullptr.
const MoneyBillType* moneyBillTypeOf(const QString& prefix) {
    if (prefix == receiptBillType().prefix)
        return &receiptBillType();
    if (prefix == paymentBillType().prefix)
        return &paymentBillType();
    return nullptr;
}

std::optional<double> parseAmount(const QString& text, bool allowNegative, QString* error) {
    const TypedNumber typed = parseTypedNumber(text, 2);
    auto refuse = [error](const QString& message) -> std::optional<double> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    switch (typed.status) {
    // Empty text counts as an amount of 0, not as a refusal, so clearing the box sets the amount
    // to zero.
    case TypedNumber::Status::Empty:
        return 0.0;
    case TypedNumber::Status::NotANumber:
    case TypedNumber::Status::TooManyDecimals:
        return refuse(QStringLiteral("金额必须是数字，最多两位小数！"));
    case TypedNumber::Status::TooLarge:
        return refuse(numberTooLargeText(QStringLiteral("金额")));
    case TypedNumber::Status::Ok:
        break;
    }
    // The sign is checked only after the text parsed; the opening-balance controller passes
    // allowNegative as true, so its balances may be negative.
    if (typed.value < 0 && !allowNegative)
        return refuse(QStringLiteral("金额不能为负数！"));
    return typed.value;
}

} // namespace qv
