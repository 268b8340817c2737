/*
 * Builds the order report definitions: for purchase and sales orders, a list of how each order
 * line was executed, a summary of the open amount by partner, and one summary of open lines by
 * goods. Each builder fills a ReportDef with its select, filters, choices, columns and grid
 * fields, and orderReportDefs() builds all five once. The selects wrap their joins in a derived
 * table, so the controller's appended WHERE on BillNo and the filters' AND clauses can name
 * computed columns such as OrderState, Overdue and OpenAmt.
 */
#include "reports/orderdefs.h"

#include "goodsbills/orders.h"

namespace qv {

namespace {

using F = CellFormat;
using namespace reportcolumns;
using namespace reportfilters;

// One row per order line, named as the report filters expect (BillNo,
// Cust_No, Goods_no). A line is overdue when its order is approved and open,
// something of it is not executed and its due date has passed.
QString orderLines() {
    // The outer SELECT * FROM (...) T lets the choice conditions test OrderState and Overdue,
    // which exist only as aliases inside. A missing Qty or ExecQty counts as 0, so for example Qty
    // 10 and ExecQty null give OpenQty 10.
    return "SELECT * FROM (SELECT o.BillNo, m.Cust_No, m.Stock_no, o.Goods_no, o.Qty,"
           " COALESCE(o.ExecQty, 0) AS ExecQty, COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0) AS OpenQty,"
           " o.Price, o.ZheKou, o.DueDate, " +
           orders::stateSql() +
           " AS OrderState,"
           " CASE WHEN m.PostFlag = '已记帐' AND m.CloseDate IS NULL AND o.DueDate < CURRENT_DATE"
           " AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0) THEN '逾期' ELSE '' END AS Overdue"
           " FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo) T";
}

// The lines still to execute: of approved orders not closed.
QString openOrderLines() {
    // A missing ZheKou multiplies by 1, so OpenQty 4 at Price 2.5 gives OpenAmt 10. The inner
    // WHERE keeps only posted, unclosed lines with something left, and the controller's condition
    // applies to L around it.
    return "SELECT * FROM (SELECT o.BillNo, m.Cust_No, o.Goods_no,"
           " COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0) AS OpenQty,"
           " (COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0)) * o.Price * COALESCE(o.ZheKou, 1) AS OpenAmt"
           " FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo WHERE m.PostFlag = '已记帐'"
           " AND m.CloseDate IS NULL AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0)) T";
}

// One builder for both sides: sales picks type XD, customers and the sales key and captions,
// otherwise CD and suppliers.
ReportDef execution(bool sales) {
    const QString type = sales ? "XD" : "CD";
    const PartnerKind partner = sales ? PartnerKind::Customer : PartnerKind::Supplier;
    ReportDef d;
    d.kind = ReportKind::List;
    d.key = sales ? "TFrmXSDDZXQK" : "TFrmCGDDZXQK";
    d.caption = sales ? "销售订单执行情况" : "采购订单执行情况";
    d.runCaption = "查询";
    // The choice conditions start with AND because the bill-type condition always supplies the
    // WHERE before them. Every choice carries the type.
    const QString open =
        QStringLiteral(" AND OrderState IN ('%1','%2')").arg(orders::kNotExecuted, orders::kPartlyExecuted);
    // The position of each choice is its index: the overdue item must stay third, at
    // kOverdueChoice.
    d.choices = {{"全部", {type}},
                 {"未完成", {type}, open},
                 {"逾期未完成", {type}, " AND Overdue = '逾期'"},
                 {"已完成", {type}, QStringLiteral(" AND OrderState = '%1'").arg(orders::kCompleted)},
                 {"已关闭", {type}, QStringLiteral(" AND OrderState = '%1'").arg(orders::kClosed)}};
    d.filters = {partnerFilter(sales ? "客    户" : "供 应 商", partner, sales ? "客户：" : "供应商："),
                 goodsFilter()};
    d.select = orderLines();
    d.tail = " ORDER BY BillNo, Goods_no";
    d.columns = {
        plain("BillNo", "订单号", 20),
        name("Cust_Name", sales ? "客户" : "供应商", 20, "Cust_No", partnerLookup(partner)),
        plain("Goods_no", "货品编码", 10),
        computed("Goods_name", "货品名称", 20, Compute::GoodsName, F::Text, Total::Caption),
        computed("Unit_name", "单位", 6, Compute::GoodsUnit),
        plain("Qty", "订货数量", 10, F::Quantity, Total::Quantity4),
        plain("ExecQty", "已执行数量", 10, F::Quantity, Total::Quantity4),
        plain("OpenQty", "未执行数量", 10, F::Quantity, Total::Quantity4),
        plain("DueDate", "交货日期", 10, F::Date),
        plain("OrderState", "订单状态", 8),
        plain("Overdue", "逾期", 4),
    };
    d.gridFields = QStringList{"BillNo",  "Cust_Name", "Goods_no", "Goods_name", "Unit_name", "Qty",
                               "ExecQty", "OpenQty",   "DueDate",  "OrderState", "Overdue"};
    d.exportFields = d.gridFields;
    // Lets "单据" open a result row's bill only when its number starts with this type.
    d.openBillTypes = {type};
    d.landscape = true;
    return d;
}

ReportDef openByPartner(bool sales) {
    const PartnerKind partner = sales ? PartnerKind::Customer : PartnerKind::Supplier;
    ReportDef d;
    d.kind = ReportKind::Summary;
    d.key = sales ? "TFrmXSDDWWCHZ" : "TFrmCGDDWWCHZ";
    d.caption = sales ? "未完成销售订单（按客户）" : "未完成采购订单（按供应商）";
    d.runCaption = "汇总";
    d.billTypes = {sales ? "XD" : "CD"};
    d.filters = {partnerFilter(sales ? "客    户" : "供 应 商", partner, sales ? "客户：" : "供应商：")};
    // count(DISTINCT BillNo) counts orders, not lines, because one order contributes a row per
    // open line.
    d.select = "SELECT Cust_No, count(DISTINCT BillNo) AS OrderCount, sum(OpenAmt) AS OpenAmt FROM (" +
               openOrderLines() + ") L";
    d.tail = " GROUP BY Cust_No ORDER BY Cust_No";
    d.columns = {
        plain("Cust_No", sales ? "客户编码" : "供应商编码", 10),
        name("Cust_Name", sales ? "客户名称" : "供应商名称", 30, "Cust_No", partnerLookup(partner),
             Total::Caption),
        plain("OrderCount", "未完成订单数", 10, F::Number),
        meaning(plain("OpenAmt", "未执行金额", 14, F::Money, Total::Money),
                sales ? ColumnMeaning::Plain : ColumnMeaning::PurchasePrice),
    };
    d.gridFields = QStringList{"Cust_No", "Cust_Name", "OrderCount", "OpenAmt"};
    d.exportFields = d.gridFields;
    return d;
}

ReportDef openByGoods() {
    ReportDef d;
    d.kind = ReportKind::Summary;
    d.key = "TFrmDDWWCHP";
    d.caption = "未完成订单（按货品）";
    d.runCaption = "汇总";
    // With no partner filter, one summary serves both sides and the choice picks XD or CD.
    d.choices = {{"销售订单", {"XD"}}, {"采购订单", {"CD"}}};
    d.filters = {goodsFilter()};
    d.select =
        "SELECT Goods_no, sum(OpenQty) AS OpenQty, sum(OpenAmt) AS OpenAmt FROM (" + openOrderLines() + ") L";
    d.tail = " GROUP BY Goods_no ORDER BY Goods_no";
    d.columns = {
        plain("Goods_no", "货品编码", 10),
        computed("Goods_name", "货品名称", 30, Compute::GoodsName, F::Text, Total::Caption),
        computed("Unit_name", "单位", 6, Compute::GoodsUnit),
        plain("OpenQty", "未执行数量", 12, F::Quantity, Total::Quantity4),
        // One column for both kinds of order: it counts as a purchase amount.
        meaning(plain("OpenAmt", "未执行金额", 14, F::Money, Total::Money), ColumnMeaning::PurchasePrice),
    };
    d.gridFields = QStringList{"Goods_no", "Goods_name", "Unit_name", "OpenQty", "OpenAmt"};
    d.exportFields = d.gridFields;
    return d;
}

} // namespace

// The static list is built once, on the first call, purchase before sales in each pair. Later
// calls return the same list.
const QList<ReportDef>& orderReportDefs() {
    static const QList<ReportDef> defs = {execution(false), execution(true), openByPartner(false),
                                          openByPartner(true), openByGoods()};
    return defs;
}

} // namespace qv
