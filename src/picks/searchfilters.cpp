#include "picks/searchfilters.h"

#include "picks/billsearch.h"
#include "picks/picks.h"

#include <stdexcept>

namespace qv {

namespace {

BillFilterMember member(const char* argument, const char* type, const char* dialog, const char* title,
                        const char* table = "CRBillM") {
    BillFilterMember m;
    m.argument = QString::fromUtf8(argument);
    m.typeCode = QString::fromUtf8(type);
    m.dialogName = QString::fromUtf8(dialog);
    m.title = QString::fromUtf8(title);
    m.table = QString::fromUtf8(table);
    return m;
}

QList<BillFilterMember> buildMembers() {
    BillFilterMember sales = member("XSFH", "FH", "TDlgFrmSearchCKD", "查找销售发货单");
    sales.enableSalesman = true;
    BillFilterMember salesReturn = member("XSTH", "XT", "TDlgFrmSearchCKD", "查找销售退货单");
    salesReturn.enableSalesman = true;
    BillFilterMember requisition = member("LLBill", "LL", "TDlgFrmSearchLLD", "查找领料单");
    requisition.personLabel = QStringLiteral("领 料 人");
    BillFilterMember materialReturn = member("TLBill", "TL", "TDlgFrmSearchLLD", "查找退料单");
    materialReturn.personLabel = QStringLiteral("退 料 人");
    return {
        member("CGJH", "CG", "TDlgFrmSearchCGD", "查找采购进货单"),
        member("CGTH", "CT", "TDlgFrmSearchCGD", "查找采购退货单"),
        sales,
        salesReturn,
        requisition,
        materialReturn,
        member("RKBill", "RK", "TDlgFrmSearchRKD", "查找产品进仓单"),
        member("", "DB", "TDlgFrmSearchDBD", "查找调拨单据"),
        member("", "PD", "TDlgFrmSearchPDD", "查找盘点单据"),
        member("", "TJ", "TDlgFrmSearchTJD", "查找货品调价单"),
        member("", "SK", "TDlgFrmSearchSKD", "查找收款单据", "ShouFuKBill"),
        member("", "FK", "TDlgFrmSearchFKD", "查找付款单据", "ShouFuKBill"),
    };
}

ListSearchForm listForm(const char* dialog, QList<ListSearchField> fields, const char* order) {
    return {QString::fromUtf8(dialog), QStringLiteral("请输入查询条件"), std::move(fields),
            QString::fromUtf8(order)};
}

} // namespace

const QList<BillFilterMember>& billFilterMembers() {
    static const QList<BillFilterMember> members = buildMembers();
    return members;
}

SqlCondition SearchFilters::billFilter(const BillFilterMember& m) {
    BillSearchForm form(m.dialogName, picks_);
    form.title = m.title;
    const int person = form.indexOf(QStringLiteral("Cust_No"));
    if (!m.personLabel.isEmpty() && person >= 0)
        form.conditions[person].label = m.personLabel;
    const int salesman = form.indexOf(QStringLiteral("YeWuYuan_No"));
    if (m.enableSalesman && salesman >= 0)
        form.conditions[salesman].enabled = true;

    SqlCondition result;
    result.append(" WHERE substr(BillNo,1,2) = %1", {m.typeCode});
    if (picks_.ui().showBillSearch(form))
        result.append(form.condition());
    return result;
}

SqlCondition SearchFilters::billFilter(const QString& dialogName, const QString& argument) {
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
