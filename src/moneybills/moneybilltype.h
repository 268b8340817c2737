#pragma once

#include "core/billtypes.h"
#include "picks/pickdefs.h"
#include "posting/partnerledger.h"

#include <QString>
#include <optional>

namespace qv {

// What tells the receipt (SK) and the payment (FK) window apart.
struct MoneyBillType {
    QString prefix;         // "SK"
    QString windowKey;      // "TFrmSkBill"
    QString queryWindowKey; // "TFrmSkBillCX"
    QString title;          // "销 售 收 款 单"
    QString partnerLabel;   // "客    户"
    QString methodLabel;        // "收款方式"
    QString missingPartnerText; // "客户不能为空！"
    QString missingMethodText;  // "收款方式不能为空！"
    PartnerLedger ledger;

    // Whom Cust_No names, as the bill type's facts say.
    PartnerKind partner() const { return partnerKindOf(prefix); }
};

const MoneyBillType& receiptBillType();
const MoneyBillType& paymentBillType();
// By bill-number prefix ("SK", "FK"); nullptr for any other.
const MoneyBillType* moneyBillTypeOf(const QString& prefix);

// Reads an amount typed by the operator: a number with at most two decimals.
// On refusal returns nullopt and sets error to the message for the operator.
std::optional<double> parseAmount(const QString& text, bool allowNegative, QString* error);

} // namespace qv
