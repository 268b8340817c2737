/*
 * Turns an operator's two figure rights into a ColumnRights value and filters column lists by each
 * column's meaning. lineValueMeaning reads a goods bill type's facts to pick the meaning of that
 * bill's line price and amount.
 */
#include "security/columnrights.h"

#include "core/billtypes.h"
#include "core/errors.h"
#include "security/rights.h"

namespace qv {

ColumnRights ColumnRights::of(const OperatorRights& rights) {
    return {rights.has(kViewCostRight), rights.has(kViewPurchasePriceRight)};
}

ColumnRights ColumnRights::ofOperator(AppContext& context) {
    // Without a login every column is shown; when reading the rights throws Error, none() hides
    // every cost and purchase figure instead.
    if (!context.login.isSet())
        return all();
    try {
        return of(OperatorRights::load(context.data.cntRemote(), context.login.OperatorId()));
    } catch (const Error&) {
        return none();
    }
}

bool ColumnRights::mayShow(ColumnMeaning meaning) const {
    switch (meaning) {
    case ColumnMeaning::Plain:
        return true;
    case ColumnMeaning::Cost:
    case ColumnMeaning::Profit:
        return cost_;
    case ColumnMeaning::PurchasePrice:
        return purchase_;
    }
    // A meaning outside the cases above is hidden.
    return false;
}

QList<TableColumn> ColumnRights::visible(const QList<TableColumn>& columns) const {
    QList<TableColumn> out;
    for (const TableColumn& c : columns)
        if (mayShow(c.meaning))
            out << c;
    return out;
}

ColumnMeaning lineValueMeaning(const QString& billType) {
    const BillTypeFacts* facts = billTypeFactsOf(billType);
    // A bill type with no facts counts as cost, so its line figures need the cost right.
    if (!facts || facts->valuation == LineValuation::AverageCost)
        return ColumnMeaning::Cost;
    if (facts->valuation == LineValuation::TradePrice && facts->partner == PartnerKind::Supplier)
        return ColumnMeaning::PurchasePrice;
    return ColumnMeaning::Plain;
}

} // namespace qv
