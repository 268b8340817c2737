/*
 * Builds the fourteen list and summary definitions that reportDefs() returns and the code filters
 * the report families share. It also looks up a definition by window key and a column by field.
 * goodsList, moneyList, goodsSummary and moneySummary each fill one ReportDef from a flag or a
 * bill type. buildDefs calls them in a fixed order, and reportDefs() keeps the result in a
 * function-local static built on the first call. reportDef() searches that list, then the ledger
 * definitions, then the order definitions, and returns a pointer into whichever list held the key.
 */
#include "reports/reportdef.h"

#include "core/billtypes.h"
#include "reports/ledgerdefs.h"
#include "reports/orderdefs.h"
#include "security/columnrights.h"

namespace qv {

namespace reportfilters {

// Each filter is brace-initialised in CodeFilter's member order: caption, condition column, pick,
// scratch column, lookup, print caption, print label. Reordering the struct's members changes what
// each value here means.
CodeFilter goodsFilter() {
    return {"货品名称",         "Goods_no",   PickKind::Goods, "stock_no",
            LookupTable::Goods, "货品名称：", "GoodsName"};
}
CodeFilter stockFilter(const QString& caption, const QString& printCaption, const QString& column) {
    return {caption, column, PickKind::Stock, "stock_no", LookupTable::Stock, printCaption, "StockName"};
}
// The pick and the name lookup follow the partner kind, while the condition and scratch column
// stay Cust_No. So customers, suppliers, employees and the receiving warehouse of a transfer all
// filter on that one column.
CodeFilter partnerFilter(const QString& caption, PartnerKind kind, const QString& printCaption) {
    return {caption, "Cust_No", partnerPickKind(kind), "Cust_No", partnerLookup(kind), printCaption, "PartnerName"};
}
CodeFilter salesmanFilter() {
    return {"业务员",   "YeWuYuan_No", PickKind::Salesman, "YeWuYuan_No", LookupTable::Salesman,
            "业务员：", "SalesmanName"};
}

} // namespace reportfilters

namespace {

using F = CellFormat;

using namespace reportfilters;

// --- columns ---
using namespace reportcolumns;

// The view's line columns a goods report reads.
const QString kLineSelect = "SELECT BillNo, Stock_no, Cust_No, YeWuYuan_No, Goods_no, Qty, Price, ZheKou, "
                            "AvgPrice FROM ViewCKBillAmt";

// With sales true this builds the delivery and sales-return list over customers; with false, the
// purchase and purchase-return list over suppliers. Both read the same view lines. The flag picks
// the key, captions, bill types, filters and which columns the grid and export show.
ReportDef goodsList(bool sales) {
    ReportDef d;
    d.kind = ReportKind::List;
    d.runCaption = "查询";
    d.landscape = true;
    d.select = kLineSelect;
    // Lines of one bill in goods order, so that a list reads the same each run.
    d.tail = " ORDER BY BillNo, Goods_no";
    d.billHeaders = "CRBillM";
    const LookupTable partner = sales ? LookupTable::Cust : LookupTable::Supplier;
    const QString partnerCaption = sales ? "客户" : "供应商";
    // Price, discount and amount share one meaning, taken from bill type FH or CG, so column
    // rights show or hide them together. The average price is marked as cost on its own.
    const ColumnMeaning value = lineValueMeaning(sales ? "FH" : "CG");
    d.columns = {
        name("Cust_Name", sales ? "客户名称" : "供应商", 20, "Cust_No", partner),
        plain("Cust_No", partnerCaption + "编码", 10),
        plain("BillNo", "单据号", 20),
        plain("Goods_no", "货品编码", 10),
        computed("Goods_name", "货品名称", 20, Compute::GoodsName, F::Text, Total::Caption),
        computed("UnitSpec", "规格", 10, Compute::GoodsSpec),
        computed("Unit_name", "单位", 8, Compute::GoodsUnit),
        plain("Qty", "数量", 10, F::Quantity, Total::Quantity2),
        meaning(plain("Price", "单价", 8, F::Price), value),
        meaning(plain("zhekou", "折扣", 4, F::Number), value),
        meaning(computed("Amt", "金额", 10, Compute::LineAmount, F::Money, Total::Money), value),
        meaning(plain("AvgPrice", "成本价", 10, F::Price), ColumnMeaning::Cost),
        plain("YeWuYuan_No", "业务员编码", 8),
        name("YeWuYuan_Name", "业务员", sales ? 6 : 8, "YeWuYuan_No", LookupTable::Salesman),
    };
    // These are the bill types of the first choice item, so a double click can open the bill of
    // any row the list shows.
    d.openBillTypes = sales ? QStringList{"FH", "XT"} : QStringList{"CG", "CT"};
    if (sales) {
        d.key = "TFrmXSFHMXB";
        d.caption = "销售发、退货明细表";
        d.templateName = "FrmXSFHMXB";
        // The item order matters: goodsSummary's drill-down opens this window on item 1 for FH and
        // on item 2 for XT.
        d.choices = {{"全部", {"FH", "XT"}}, {"销售发货", {"FH"}}, {"销售退货", {"XT"}}};
        d.filters = {goodsFilter(), partnerFilter("客  户", PartnerKind::Customer, "客     户："), salesmanFilter()};
        d.gridFields =
            QStringList{"YeWuYuan_Name", "Cust_Name", "BillNo", "Goods_no", "Goods_name", "UnitSpec",
                        "Unit_name",     "Qty",       "Price",  "zhekou",   "Amt",        "AvgPrice"};
        d.exportFields = QStringList{"Cust_Name", "Cust_No",  "Goods_no",    "Goods_name",    "Unit_name",
                                     "Qty",       "UnitSpec", "YeWuYuan_No", "YeWuYuan_Name", "BillNo",
                                     "Amt",       "Price",    "zhekou",      "AvgPrice"};
    } else {
        d.key = "TFrmCGJHMXB";
        d.caption = "采购进退货明细表";
        d.templateName = "FrmCGJHMXB";
        d.choices = {{"全部", {"CG", "CT"}}, {"进货", {"CG"}}, {"退货", {"CT"}}};
        d.filters = {goodsFilter(), partnerFilter("供 应 商", PartnerKind::Supplier, "供应商：")};
        d.gridFields = QStringList{"Cust_Name", "BillNo", "Goods_no", "Goods_name", "UnitSpec",
                                   "Unit_name", "Qty",    "Price",    "Amt",        "YeWuYuan_Name"};
        d.exportFields =
            QStringList{"Cust_Name", "Cust_No",  "Goods_no", "Goods_name",  "Unit_name",     "Qty",
                        "Amt",       "UnitSpec", "Price",    "YeWuYuan_No", "YeWuYuan_Name", "BillNo"};
    }
    return d;
}

// Builds the receipt (SK) or payment (FK) list over ShouFuKBill. It has one bill type and no
// choices, so every run counts that type, and the same type lets every row open its bill.
ReportDef moneyList(bool receipts) {
    ReportDef d;
    d.kind = ReportKind::List;
    d.runCaption = "查询";
    d.key = receipts ? "TFrmSKMXB" : "TFrmFKMXB";
    d.caption = receipts ? "销售收款明细表" : "采购付款明细表";
    d.templateName = receipts ? "FrmSKMXB" : "FrmFKMXB";
    d.billTypes = {receipts ? "SK" : "FK"};
    d.openBillTypes = d.billTypes;
    d.filters = {receipts ? partnerFilter("客   户", PartnerKind::Customer, "客   户：")
                          : partnerFilter("供应商", PartnerKind::Supplier, "供应商：")};
    d.select = "SELECT * FROM ShouFuKBill";
    d.tail = " ORDER BY BillNo";
    const QString partner = receipts ? "客户" : "供应商";
    d.columns = {
        name("Cust_Name", partner, 20, "Cust_No", receipts ? LookupTable::Cust : LookupTable::Supplier),
        plain("Cust_No", partner + "编码", 10),
        plain("BillNo", "单据号", 20, F::Text, Total::Caption),
        plain("MakeDate", "制单日期", 10, F::Date),
        plain("ShouFu_No", receipts ? "收款方式编码" : "付款方式编码", 8),
        name("ShouFu_Name", receipts ? "收款方式" : "付款方式", 10, "ShouFu_No", LookupTable::PayMethod),
        plain("Amt", "金额", 16, F::Money, Total::Money),
        plain("原始单据", "票号", 16),
        plain("Remark", "备注", 20),
        plain("PostDate", "记帐日期", 10, F::Date),
        plain("PostFlag", "记帐标志", 8),
        plain("MakeBill", "制单人", 8),
        plain("PostMan", "记帐人", 8),
    };
    d.gridFields = QStringList{"Cust_Name", "BillNo", "MakeDate", "ShouFu_Name", "Amt", "原始单据", "Remark"};
    d.exportFields =
        QStringList{"原始单据", "Cust_No", "Cust_Name", "MakeDate",  "PostDate",    "Remark", "PostFlag",
                    "MakeBill", "PostMan", "BillNo",    "ShouFu_No", "ShouFu_Name", "Amt"};
    return d;
}

// Builds one goods summary of a single bill type, grouped by Goods_no. Runs are answered either by
// a direct select over the lines or by the stored sums plus the lines not covered by them.
ReportDef goodsSummary(const QString& key, const QString& caption, const QString& type,
                       const QList<CodeFilter>& filters) {
    ReportDef d;
    d.kind = ReportKind::Summary;
    d.key = key;
    d.caption = caption;
    d.runCaption = "汇总";
    d.templateName = key.mid(1); // TFrmCGJHHZTJB prints through FrmCGJHHZTJB
    d.billTypes = {type};
    d.filters = filters;
    // Purchases and sales open their detail list on the item of the type; the
    // warehouse bills open the goods' stock ledger.
    if (type == "CG" || type == "CT")
        d.drill = {"TFrmCGJHMXB", {"Goods_no"}, type == "CG" ? 1 : 2};
    else if (type == "FH" || type == "XT")
        d.drill = {"TFrmXSFHMXB", {"Goods_no"}, type == "FH" ? 1 : 2};
    else
        d.drill = {"TFrmCKHPMXZ", {"Goods_no"}, 0};
    // The view brings every line amount to 2 decimals before it is summed:
    // purchases and sales at price × discount, the warehouse bills at
    // quantity × the average cost kept on the line.
    d.select = "SELECT Goods_no, sum(Qty) AS Qty, sum(Amt) AS Amt FROM ViewCKBillAmt";
    d.tail = " GROUP BY Goods_no ORDER BY Goods_no";
    // The same rounded line amounts, summed per month as they were posted;
    // with a filter the month sums do not keep, sales are read from the day
    // sums, which count returns negative (the summary of returns positive).
    d.storedSums.grouped = "SELECT Goods_no, sum(Qty) AS Qty, sum(Amt) AS Amt";
    // The sources in `from` are tried in order. GoodsMonthSum answers whenever its keys hold the
    // run's filters, and SalesDaySum is used only otherwise. Bill types other than FH and XT have
    // no second source.
    d.storedSums.from = {{"GoodsMonthSum", "SELECT Goods_no, Qty, Amt, LineCount FROM GoodsMonthSum"}};
    if (type == "FH" || type == "XT")
        d.storedSums.from << SumsRead{
            "SalesDaySum", type == "XT" ? "SELECT Goods_no, Qty, 0 - Amt AS Amt, LineCount FROM SalesDaySum"
                                        : "SELECT Goods_no, Qty, Amt, LineCount FROM SalesDaySum"};
    // Each line read this way counts 1, in the same LineCount column the stored sums carry, so
    // both halves of the UNION ALL add up alike.
    d.storedSums.lines = "SELECT Goods_no, Qty, Amt, 1 AS LineCount FROM ViewCKBillAmt";
    // A goods item whose rows' LineCount adds up to 0 is dropped, even when rows for it are
    // present.
    d.storedSums.tail = " GROUP BY Goods_no HAVING sum(LineCount) > 0 ORDER BY Goods_no";
    d.columns = {
        plain("Goods_no", "货品编码", 10),
        computed("Goods_name", "货品名称", 40, Compute::GoodsName, F::Text, Total::Caption),
        computed("UnitSpec", "规格", 10, Compute::GoodsSpec),
        computed("Unit_name", "单位", 8, Compute::GoodsUnit),
        plain("Qty", "数量", 10, F::Quantity, Total::Quantity4),
        meaning(computed("Price", "平均单价", 10, Compute::AveragePrice, F::Money), lineValueMeaning(type)),
        meaning(plain("Amt", "金额", 14, F::Money, Total::Money), lineValueMeaning(type)),
    };
    d.gridFields = QStringList{"Goods_no", "Goods_name", "UnitSpec", "Unit_name", "Qty", "Price", "Amt"};
    d.exportFields = QStringList{"Goods_no", "Goods_name", "Unit_name", "UnitSpec", "Qty", "Amt", "Price"};
    return d;
}

// Builds the receipt or payment summary: one row per partner with the summed amount. A double
// click opens that partner's receivables or payables window. No template is set, so this window
// does not print.
ReportDef moneySummary(bool receipts) {
    ReportDef d;
    d.kind = ReportKind::Summary;
    d.key = receipts ? "TFrmSKBillHZTJB" : "TFrmFKBillHZTJB";
    d.caption = receipts ? "销售收款单统计汇总表" : "采购付款单统计汇总表";
    d.runCaption = "汇总";
    d.billTypes = {receipts ? "SK" : "FK"};
    d.drill = {receipts ? "TFrmYSZKMXZ" : "TFrmYFZKMXZ", {"Cust_No"}, 0};
    d.filters = {receipts ? partnerFilter("客    户", PartnerKind::Customer, "客户：")
                          : partnerFilter("供 应 商", PartnerKind::Supplier, "供应商：")};
    d.select = "SELECT Cust_No, sum(Amt) AS Amt FROM ShouFuKBill";
    d.tail = " GROUP BY Cust_No ORDER BY Cust_No";
    const QString partner = receipts ? "客户" : "供应商";
    d.columns = {
        plain("Cust_No", partner + "编码", 10),
        name("Cust_Name", partner, 20, "Cust_No", partnerLookup(partnerKindOf(d.billTypes.first())),
             Total::Caption),
        plain("Amt", "金额", 16, F::Money, Total::Money),
    };
    d.gridFields = QStringList{"Cust_Name", "Amt"};
    d.exportFields = QStringList{"Cust_No", "Cust_Name", "Amt"};
    return d;
}

// The order here is the order reportDefs() returns: four lists, eight goods summaries, then two
// money summaries. The supplier and customer filters are built once and shared by the purchase and
// sales summaries.
QList<ReportDef> buildDefs() {
    const CodeFilter supplier = partnerFilter("供应商", PartnerKind::Supplier, "供应商：");
    const CodeFilter customer = partnerFilter("客  户", PartnerKind::Customer, "客     户：");
    QList<ReportDef> defs;
    defs << goodsList(false) << goodsList(true) << moneyList(true) << moneyList(false);
    // The transfer summary filters the issuing warehouse on Stock_no and the receiving one through
    // a warehouse partner filter on Cust_No. Product receipts filter by warehouse only.
    defs << goodsSummary("TFrmCGJHHZTJB", "采购进货统计汇总表", "CG",
                         {stockFilter(), supplier, salesmanFilter()})
         << goodsSummary("TFrmCGTHHZTJB", "采购退货统计汇总表", "CT",
                         {stockFilter(), supplier, salesmanFilter()})
         << goodsSummary("TFrmXSFHHZTJB", "销售发货统计汇总表", "FH",
                         {stockFilter(), customer, salesmanFilter()})
         << goodsSummary("TFrmXSTHHZTJB", "销售退货统计汇总表", "XT",
                         {stockFilter(), customer, salesmanFilter()})
         << goodsSummary("TFrmLLBillHZTJB", "领料单统计汇总表", "LL",
                         {stockFilter(), partnerFilter("领料人", PartnerKind::Employee, "领料人：")})
         << goodsSummary("TFrmTLBillHZTJB", "退料单统计汇总表", "TL",
                         {stockFilter(), partnerFilter("退料人", PartnerKind::Employee, "退料人：")})
         << goodsSummary("TFrmRKBillHZTJB", "产品进仓单统计汇总表", "RK", {stockFilter()})
         << goodsSummary("TFrmDBHZTJB", "调拨单统计汇总表", "DB",
                         {stockFilter("调出仓库", "调出仓库："),
                          partnerFilter("调入仓库", PartnerKind::Warehouse, "调入仓库：")});
    defs << moneySummary(true) << moneySummary(false);
    return defs;
}

} // namespace

// The match ignores case, so "amt" finds Amt, and the first match wins. The pointer points into
// `columns` and lives as long as the definition does.
const ReportColumn* ReportDef::column(const QString& field) const {
    for (const ReportColumn& c : columns)
        if (c.column.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Keeps the order of `fields` and silently leaves out any field that no column has.
QList<TableColumn> ReportDef::tableColumns(const QStringList& fields) const {
    QList<TableColumn> out;
    for (const QString& field : fields)
        if (const ReportColumn* c = column(field))
            out << c->column;
    return out;
}

const QList<ReportDef>& reportDefs() {
    static const QList<ReportDef> defs = buildDefs();
    return defs;
}

// The lists are searched in the order given, so a key in reportDefs() hides the same key in the
// ledger or order definitions.
const ReportDef* reportDef(const QString& key) {
    for (const QList<ReportDef>* defs : {&reportDefs(), &stockAndLedgerDefs(), &orderReportDefs()})
        for (const ReportDef& d : *defs)
            if (d.key == key)
                return &d;
    return nullptr;
}

} // namespace qv
