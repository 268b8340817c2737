/*
 * Builds the SQL conditions behind the bill and master-list search dialogs. A lazily built table
 * of bill filter members ties each window argument to a bill type, whose facts give the search
 * design, title and table. billFilter finds a member by design name and argument, adjusts the
 * form, shows it through the Picks' UI and puts a bill-type clause first. The list searches build
 * a form of boxes, show it, and turn the last filled box into a contains clause, or return the
 * caller's previous condition when cancelled.
 */
#include "picks/searchfilters.h"

#include "core/billtypes.h"
#include "picks/billsearch.h"
#include "picks/picks.h"

#include <stdexcept>

namespace qv {

namespace {

// The search design, title and table come with the bill type; the argument
// is what the type's bill window passes ("CGJH"), empty for one-type filters.
BillFilterMember member(const char* argument, const char* type) {
    // An unknown type, or one with no search design, is a programming error and is thrown while
    // the member table is being built.
    const BillTypeFacts* facts = billTypeFactsOf(QString::fromLatin1(type));
    if (!facts || facts->searchDesign.isEmpty())
        throw std::logic_error(std::string("no bill search for type ") + type);
    BillFilterMember m;
    m.argument = QString::fromUtf8(argument);
    m.typeCode = facts->prefix;
    m.dialogName = facts->searchDesign;
    m.title = facts->searchTitle;
    m.table = facts->headerTable;
    return m;
}

// The order matters: a lookup by design name with an empty argument takes the first member whose
// design matches.
QList<BillFilterMember> buildMembers() {
    BillFilterMember sales = member("XSFH", "FH");
    sales.enableSalesman = true;
    BillFilterMember salesReturn = member("XSTH", "XT");
    salesReturn.enableSalesman = true;
    BillFilterMember requisition = member("LLBill", "LL");
    requisition.personLabel = QStringLiteral("领 料 人");
    BillFilterMember materialReturn = member("TLBill", "TL");
    materialReturn.personLabel = QStringLiteral("退 料 人");
    return {
        member("CGJH", "CG"), member("CGTH", "CT"), sales, salesReturn, requisition, materialReturn,
        member("RKBill", "RK"), member("", "DB"), member("", "PD"), member("", "TJ"), member("", "SK"),
        member("", "FK"),       member("", "CD"),       member("", "XD"),
    };
}

ListSearchForm listForm(const char* dialog, QList<ListSearchField> fields, const char* order) {
    return {QString::fromUtf8(dialog), QStringLiteral("请输入查询条件"), std::move(fields),
            QString::fromUtf8(order)};
}

} // namespace

const QList<BillFilterMember>& billFilterMembers() {
    // Built on first use; if member() throws, the static stays uninitialised and the next call
    // builds it again.
    static const QList<BillFilterMember> members = buildMembers();
    return members;
}

SqlCondition SearchFilters::billFilter(const BillFilterMember& m) {
    BillSearchForm form(m.dialogName, picks_);
    form.title = m.title;
    // indexOf gives a negative index when the design has no such condition, and then the label or
    // the switch is left as it is.
    const int person = form.indexOf(QStringLiteral("Cust_No"));
    if (!m.personLabel.isEmpty() && person >= 0)
        form.conditions[person].label = m.personLabel;
    const int salesman = form.indexOf(QStringLiteral("YeWuYuan_No"));
    if (m.enableSalesman && salesman >= 0)
        form.conditions[salesman].enabled = true;

    SqlCondition result;
    // Added before the dialog is shown, so a cancelled dialog still gives a condition on the bill
    // type alone, with typeCode such as "CG" bound to %1.
    result.append(" WHERE substr(BillNo,1,2) = %1", {m.typeCode});
    if (picks_.ui().showBillSearch(form))
        result.append(form.condition());
    return result;
}

SqlCondition SearchFilters::billFilter(const QString& dialogName, const QString& argument) {
    // The first match wins; an empty argument matches any member with that design, which is why
    // the one-type filters pass {}.
    for (const BillFilterMember& m : billFilterMembers())
        if (m.dialogName == dialogName && (argument.isEmpty() || m.argument == argument))
            return billFilter(m);
    throw std::invalid_argument("no bill filter for " + argument.toStdString());
}

SqlCondition SearchFilters::BuildPurchaseBillFilter(const QString& kind) {
    return billFilter(QStringLiteral("TDlgFrmSearchCGD"), kind);
}
SqlCondition SearchFilters::BuildSalesBillFilter(const QString& kind) {
    return billFilter(QStringLiteral("TDlgFrmSearchCKD"), kind);
}
SqlCondition SearchFilters::BuildRequisitionBillFilter(const QString& kind) {
    return billFilter(QStringLiteral("TDlgFrmSearchLLD"), kind);
}
SqlCondition SearchFilters::BuildInStockBillFilter(const QString& kind) {
    return billFilter(QStringLiteral("TDlgFrmSearchRKD"), kind);
}
SqlCondition SearchFilters::BuildTransferBillFilter() {
    return billFilter(QStringLiteral("TDlgFrmSearchDBD"), {});
}
SqlCondition SearchFilters::BuildStockTakingBillFilter() {
    return billFilter(QStringLiteral("TDlgFrmSearchPDD"), {});
}
SqlCondition SearchFilters::BuildPriceAdjustBillFilter() {
    return billFilter(QStringLiteral("TDlgFrmSearchTJD"), {});
}
SqlCondition SearchFilters::BuildOrderFilter(const QString& typeCode) {
    const BillTypeFacts* facts = billTypeFactsOf(typeCode);
    // Only types flagged as orders are accepted; their own search design then picks the member.
    if (!facts || !facts->isOrder)
        throw std::invalid_argument("no order filter for " + typeCode.toStdString());
    return billFilter(facts->searchDesign, {});
}
SqlCondition SearchFilters::BuildReceiptBillFilter() {
    return billFilter(QStringLiteral("TDlgFrmSearchSKD"), {});
}
SqlCondition SearchFilters::BuildPaymentBillFilter() {
    return billFilter(QStringLiteral("TDlgFrmSearchFKD"), {});
}

SqlCondition ListSearchForm::clause() const {
    SqlCondition result;
    for (const ListSearchField& field : fields) {
        if (field.text.trimmed().isEmpty())
            continue;
        // Each non-blank box replaces what the earlier boxes built instead of adding to it, which
        // is why only the last one counts. With code "C01", name blank and telephone "888", the
        // result is the telephone condition followed by " ORDER BY Cust_No".
        result = SqlCondition{};
        result.appendContains(QStringLiteral(" WHERE "), field.column, field.text);
        result.text += order;
    }
    return result;
}

ListSearchForm SearchFilters::custSearchForm() {
    return listForm("TDlgFrmSearchCust",
                    {{"客户编码", "Cust_No", {}},
                     {"客户名称", "Cust_Name", {}},
                     {"电话号码", "TelNo", {}},
                     {"联 系 人", "LianXR", {}}},
                    " ORDER BY Cust_No");
}

ListSearchForm SearchFilters::supplierSearchForm() {
    return listForm("TDlgFrmSearchGongYing",
                    {{"供应商编码", "Cust_No", {}},
                     {"供应商名称", "Cust_Name", {}},
                     {"电话号码", "TelNo", {}},
                     {"联 系 人", "LianXR", {}}},
                    " ORDER BY Cust_No");
}

ListSearchForm SearchFilters::goodsSearchForm() {
    return listForm(
        "TDlgFrmSearchGoods",
        {{"货品编码", "Goods_No", {}}, {"货品名称", "Goods_Name", {}}, {"规    格", "UnitSpec", {}}},
        " ORDER BY Goods_No");
}

// The dialog fills in a copy of the form; cancelling discards the copy and returns previous, so
// the list keeps its current filter.
SqlCondition SearchFilters::listSearch(ListSearchForm form, const SqlCondition& previous) {
    if (!picks_.ui().showListSearch(form))
        return previous;
    return form.clause();
}

SqlCondition SearchFilters::BuildCustSearchClause(const SqlCondition& previous) {
    return listSearch(custSearchForm(), previous);
}
SqlCondition SearchFilters::BuildSupplierSearchClause(const SqlCondition& previous) {
    return listSearch(supplierSearchForm(), previous);
}
SqlCondition SearchFilters::BuildGoodsSearchClause(const SqlCondition& previous) {
    return listSearch(goodsSearchForm(), previous);
}

} // namespace qv
