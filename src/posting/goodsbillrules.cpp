/*
 * Holds the fixed posting rule for each of the twelve goods bill types in a constant table. A type
 * code is looked up by a linear scan that returns a pointer into that table, or nullptr.
 */
#include "posting/goodsbillrules.h"

#include <array>

namespace qv {

namespace {

using S = StockOperation;
using P = PartnerOperation;
using Q = LineQuantity;

// clang-format off
constexpr std::array<GoodsBillPosting, 12> kRules = {{
    //  type  per line        destination  quantity               partner              cash   check  unpost
    {"CG", S::InAvg,       S::None, Q::Qty,                P::PayableDebit,     false, true,  true},
    {"CT", S::Out,         S::None, Q::Qty,                P::PayableCredit,    false, false, false},
    {"FH", S::Out,         S::None, Q::Qty,                P::ReceivableDebit,  true,  true,  true},
    {"XT", S::In,          S::None, Q::Qty,                P::ReceivableCredit, false, false, false},
    {"LL", S::Out,         S::None, Q::Qty,                P::None,             false, true,  true},
    {"TL", S::In,          S::None, Q::Qty,                P::None,             false, true,  true},
    {"RK", S::InAvg,       S::None, Q::Qty,                P::None,             false, true,  true},
    {"DB", S::Out,         S::In,   Q::Qty,                P::None,             false, true,  true},
    {"PD", S::In,          S::None, Q::CountedMinusBooked, P::None,             false, false, false},
    {"TJ", S::SetAvgPrice, S::None, Q::Qty,                P::None,             false, false, false},
    // Orders: "记帐" is the approval, which fixes the order and moves nothing.
    {"CD", S::None,        S::None, Q::Qty,                P::None,             false, false, true},
    {"XD", S::None,        S::None, Q::Qty,                P::None,             false, false, true},
}};
// clang-format on

} // namespace

// Compares the code with each rule's Latin-1 type in table order, and the match is exact: "cg" or
// a longer code finds nothing. The returned pointer refers to the static table, so callers such as
// openBill can keep it for the whole run.
const GoodsBillPosting* goodsBillPosting(const QString& billType) {
    for (const GoodsBillPosting& rule : kRules)
        if (billType == QLatin1String(rule.type))
            return &rule;
    return nullptr;
}

} // namespace qv
