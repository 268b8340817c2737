/*
 * Turns a dialog name into the state of a bill search dialog and that state into an SQL condition.
 * The constructor copies one entry of a static design table: title, pick conditions and, for
 * orders, the state labels. While the dialog is open, choose fills a condition's code and name
 * through a pick. condition() then reads the ticked parts. The form keeps a pointer to the Picks
 * it was given, so that object must outlive the form.
 */
#include "picks/billsearch.h"

#include "core/billguard.h"
#include "core/clock.h"
#include "core/dmdata.h"
#include "picks/picks.h"

#include <stdexcept>

namespace qv {

namespace {

// One entry of the design table; name is matched exactly against the dialog name the constructor
// receives.
struct Design {
    const char* name;
    const char* title;
    QList<BillSearchPick> conditions;
    // How the dialog names the two states; orders are approved, not posted.
    bool approval = false;
};

// Builds one pick condition from UTF-8 literals; it starts unticked with no code. Passing enabled
// as false keeps it listed but makes condition() skip it.
BillSearchPick condition(const char* label, const char* column, PickKind pick, LookupTable names,
                         bool enabled = true) {
    BillSearchPick c;
    c.label = QString::fromUtf8(label);
    c.column = QString::fromUtf8(column);
    c.pick = pick;
    c.names = names;
    c.enabled = enabled;
    return c;
}

// The statics are built once, on the first call, and are then shared by every form. The shared
// stock, supplier, customer and salesman conditions are copied into each design that lists them.
// The salesman condition of TDlgFrmSearchCKD is disabled, so ticking it never narrows the search.
const QList<Design>& designTable() {
    static const BillSearchPick stock =
        condition("仓    库", "stock_no", PickKind::Stock, LookupTable::Stock);
    static const BillSearchPick supplier =
        condition("供 应 商", "Cust_No", PickKind::Supplier, LookupTable::Supplier);
    static const BillSearchPick customer =
        condition("客    户", "Cust_No", PickKind::Cust, LookupTable::Cust);
    static const BillSearchPick salesman =
        condition("业 务 员", "YeWuYuan_No", PickKind::Salesman, LookupTable::Salesman);
    static const QList<Design> designs = {
        {"TDlgFrmSearchCGD", "查找采购进货单据", {stock, supplier, salesman}},
        {"TDlgFrmSearchCKD",
         "查找销售发货单据",
         {stock, customer,
          condition("业 务 员", "YeWuYuan_No", PickKind::Salesman, LookupTable::Salesman, false)}},
        {"TDlgFrmSearchRKD", "查找采购进货单", {stock}},
        {"TDlgFrmSearchCDD", "查找采购订单", {stock, supplier, salesman}, true},
        {"TDlgFrmSearchXDD", "查找销售订单", {stock, customer, salesman}, true},
        {"TDlgFrmSearchLLD",
         "查找领料单",
         {stock, condition("领 料 人", "Cust_No", PickKind::Employee, LookupTable::Employee)}},
        {"TDlgFrmSearchDBD",
         "查找调拨单据",
         {condition("调出仓库", "Stock_No", PickKind::Stock, LookupTable::Stock),
          condition("调入仓库", "Cust_No", PickKind::Stock, LookupTable::Stock)}},
        {"TDlgFrmSearchPDD",
         "查找盘点单据",
         {condition("盘点仓库", "stock_no", PickKind::Stock, LookupTable::Stock)}},
        {"TDlgFrmSearchTJD", "查找货品调价单", {}},
        {"TDlgFrmSearchSKD",
         "查找收款单据",
         {condition("收款方式", "ShouFu_No", PickKind::PayMethod, LookupTable::PayMethod), customer}},
        {"TDlgFrmSearchFKD",
         "查找付款单据",
         {condition("付款方式", "ShouFu_No", PickKind::PayMethod, LookupTable::PayMethod), supplier}},
    };
    return designs;
}

} // namespace

// Looks for the design by exact, case-sensitive name. The fields are set only on a match, and an
// unknown name throws std::invalid_argument.
BillSearchForm::BillSearchForm(const QString& name, Picks& picks) : picks_(&picks) {
    for (const Design& design : designTable()) {
        if (name == QLatin1String(design.name)) {
            dialogName = name;
            title = QString::fromUtf8(design.title);
            conditions = design.conditions;
            // Only the labels change for approval designs. condition() still compares with
            // stateTexts(), so state 1 of an order search matches kPostedFlag.
            if (design.approval)
                stateLabels = {QStringLiteral("未审核"), QStringLiteral("已审核")};
            // Both dates start at today, so ticking the date box alone limits the search to bills
            // of today.
            from = to = currentDate();
            return;
        }
    }
    throw std::invalid_argument("no bill search dialog " + name.toStdString());
}

// Returns the names in the order of the design table.
QStringList BillSearchForm::designs() {
    QStringList names;
    for (const Design& design : designTable())
        names << QString::fromLatin1(design.name);
    return names;
}

// Index 0 is kNotPostedFlag and index 1 is kPostedFlag; state indexes this list.
const QStringList& BillSearchForm::stateTexts() {
    static const QStringList texts = {kNotPostedFlag, kPostedFlag};
    return texts;
}

int BillSearchForm::indexOf(const QString& column) const {
    for (int i = 0; i < conditions.size(); ++i)
        if (conditions[i].column == column)
            return i;
    return -1;
}

// i is not checked and must lie in 0 to conditions.size() - 1. The result of pick is ignored: the
// code is whatever the fresh scratch record holds in the column afterward. That is how a cancelled
// pick ends up clearing an earlier choice. The name is looked up only for a non-empty code. The
// scratch's pending row is cancelled at the end.
void BillSearchForm::choose(int i) {
    BillSearchPick& c = conditions[i];
    ScratchRecord scratch;
    scratch.start();
    picks_->pick(c.pick, scratch, c.column);
    c.code = scratch.text(c.column);
    c.name = c.code.isEmpty() ? QString() : picks_->data().lookups().name(c.names, c.code);
    scratch.cancelPendingRow();
}

// The date test compares characters 3 to 10 of BillNo as text with yyyyMMdd strings, and includes
// both ends. This works only because that format sorts the same way as the dates it encodes.
SqlCondition BillSearchForm::condition() const {
    SqlCondition result;
    if (dateTicked)
        result.append(" AND substr(BillNo,3,8) >= %1 AND substr(BillNo,3,8) <= %2",
                      {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))});
    // A condition counts only if it is enabled, ticked and has a code that is not blank. The code
    // is bound as it stands, without trimming.
    for (const BillSearchPick& c : conditions) {
        if (c.enabled && c.ticked && !c.code.trimmed().isEmpty())
            result.append(" AND " + c.column + " = %1", {c.code});
    }
    // QStringList::value returns an empty string for an index outside 0 to 1, so an out-of-range
    // state compares PostFlag with an empty string.
    if (stateTicked)
        result.append(" AND PostFlag = %1", {stateTexts().value(state)});
    return result;
}

} // namespace qv
