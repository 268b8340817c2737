/*
 * Builds the report definitions for the stock ledgers, the partner ledgers and two stock lists,
 * and returns them as one list built once. Each builder fills a ReportDef. Its kind selects
 * running balance, period overview, ageing or plain list. Its ledger names the detail table, key
 * columns and amount columns, plus the month and year summary tables. Its columns, gridFields and
 * exportFields set what is derived, shown on screen and exported. The overviews drill into the
 * matching running-balance report by their key columns. Receivable and payable share one builder
 * per report and differ only in the tables, captions and lookups that a flag picks.
 */
#include "reports/ledgerdefs.h"

namespace qv {

namespace {

using F = CellFormat;

using namespace reportcolumns;

using namespace reportfilters;

// Every stock filter here passes the same second caption; only the first caption, with its own
// spacing, varies.
CodeFilter stockPick(const QString& caption) {
    return stockFilter(caption, "仓库： ");
}

// Keyed by Stock_no and Goods_no in CKMXZ. QiMoQty fills two positions, and the flag is false
// where both partner ledgers pass true.
const LedgerSource kStockLedger{
    "CKMXZ", {"Stock_no", "Goods_no"}, "RuKuQty",     "ChuKuQty", "QiMoQty", "QiChuQty", "QiMoQty",
    false,   "StockMonthSum",          "StockYearSum"};

// Both partner ledgers key on Cust_No alone and read the same amount columns; receivable switches
// only the detail, month and year tables. 期末余额 fills two positions, as QiMoQty does for stock.
LedgerSource partnerLedger(bool receivable) {
    return {receivable ? "YingShouZKMXZ" : "YingFuZKMXZ",
            {"Cust_No"},
            "借方发生",
            "贷方发生",
            "期末余额",
            "期初余额",
            "期末余额",
            true,
            receivable ? "YingShouMonthSum" : "YingFuMonthSum",
            receivable ? "YingShouYearSum" : "YingFuYearSum"};
}

// The stock ledger's columns; the in/out overview shows the same fields.
QList<ReportColumn> stockColumns(Total quantityTotal) {
    // Shared by the ledger (no totals) and the overview (Quantity2 totals). The goods name is
    // computed through the goods lookup and carries the totals caption only when quantities are
    // totalled. The last column derives from QiMoQty and is exported as AuxQty_QiMoQty.
    return {
        plain("Stock_no", "仓库编码", 6),
        name("Stock_name", "仓库名称", 10, "Stock_no", LookupTable::Stock),
        plain("Goods_no", "货品编码", 10),
        {{"Goods_name", "货品名称", 40, F::Text},
         Compute::GoodsName,
         {},
         LookupTable::Goods,
         quantityTotal == Total::None ? Total::None : Total::Caption},
        computed("UnitSpec", "规格", 10, Compute::GoodsSpec),
        computed("Unit_name", "单位", 8, Compute::GoodsUnit),
        plain("PostDate", "记帐日期", 10, F::Date),
        plain("BillNo", "单据号", 20),
        plain("QiChuQty", "期初数量", 10, F::Quantity, quantityTotal),
        plain("RuKuQty", "入库数量", 10, F::Quantity, quantityTotal),
        plain("ChuKuQty", "出库数量", 10, F::Quantity, quantityTotal),
        plain("QiMoQty", "期末数量", 10, F::Quantity, quantityTotal),
        auxiliaryQty("QiMoQty"),
    };
}

// The export order differs from the column order, with QiMoQty before RuKuQty, and includes the
// derived AuxQty_QiMoQty.
const QStringList kStockExport{"Stock_no", "Stock_name", "Goods_no",      "Goods_name", "Unit_name",
                               "UnitSpec", "PostDate",   "BillNo",        "QiChuQty",   "QiMoQty",
                               "RuKuQty",  "ChuKuQty",   "AuxQty_QiMoQty"};

ReportDef stockLedger() {
    ReportDef d;
    d.kind = ReportKind::RunningBalance;
    d.key = "TFrmCKHPMXZ";
    d.caption = "仓库明细帐";
    d.runCaption = "查询";
    d.templateName = "FrmCKHPMXZ";
    d.dateFilter = false;
    d.alwaysDated = true;
    d.ledger = kStockLedger;
    d.filters = {
        stockPick("仓   库："),
        {"货  品：", "Goods_no", PickKind::Goods, "stock_no", LookupTable::Goods, "货品：  ", "GoodsName"}};
    // Two messages for the two filters: this report needs both a stock and a goods item picked.
    d.requiredPicks = {"请选择仓库!", "请选择货品名称!"};
    // Quantities get no totals in the running ledger, while the overview built from the same
    // columns totals them.
    d.columns = stockColumns(Total::None);
    d.gridFields = QStringList{"Stock_name", "Goods_no", "PostDate", "BillNo",
                               "QiChuQty",   "RuKuQty",  "ChuKuQty", "QiMoQty"};
    d.exportFields = kStockExport;
    // The stock ledger lists ten bill prefixes, the partner ledgers' seven plus LL, TL and DB.
    d.openBillTypes = {"LL", "TL", "CG", "CT", "RK", "FH", "XT", "FK", "SK", "DB"};
    return d;
}

ReportDef stockOverview() {
    ReportDef d;
    d.kind = ReportKind::PeriodOverview;
    d.key = "TFrmCKSFYLB";
    d.caption = "仓库收发一缆表";
    d.runCaption = "汇总";
    d.templateName = "FrmCKSFYLB";
    d.dateFilter = false;
    d.alwaysDated = true;
    d.landscape = true;
    d.ledger = kStockLedger;
    // A row drills into TFrmCKHPMXZ, passing its Stock_no and Goods_no.
    d.drill = {"TFrmCKHPMXZ", {"Stock_no", "Goods_no"}, 0};
    d.picksAlwaysApply = true;
    // The overview filters by goods type instead of one goods item and has no requiredPicks,
    // unlike the stock ledger.
    d.filters = {stockPick("仓 库："),
                 {"货品类别：", "GoodsType_no", PickKind::GoodsType, "stock_no", LookupTable::GoodsType,
                  "货品类别：", "GoodsTypeName"}};
    // Quantity columns are totalled as Quantity2, and the goods name column carries the totals
    // caption.
    d.columns = stockColumns(Total::Quantity2);
    d.gridFields = QStringList{"Stock_name", "Goods_no", "Goods_name", "UnitSpec", "Unit_name",
                               "QiChuQty",   "RuKuQty",  "ChuKuQty",   "QiMoQty",  "AuxQty_QiMoQty"};
    d.exportFields = kStockExport;
    return d;
}

ReportDef partnerLedgerDef(bool receivable) {
    ReportDef d;
    d.kind = ReportKind::RunningBalance;
    d.key = receivable ? "TFrmYSZKMXZ" : "TFrmYFZKMXZ";
    d.caption = receivable ? "应收帐款明细帐" : "应付帐款明细帐";
    d.runCaption = "查询";
    // The template name is the key without its leading T: TFrmYSZKMXZ gives FrmYSZKMXZ.
    d.templateName = d.key.mid(1);
    d.dateFilter = false;
    d.alwaysDated = true;
    d.ledger = partnerLedger(receivable);
    d.filters = {receivable ? partnerFilter("客    户：", PartnerKind::Customer, "客户： ")
                            : partnerFilter("供应商：", PartnerKind::Supplier, "供应商： ")};
    d.requiredPicks = {receivable ? "请选择客户名称!" : "请选择供应商名称!"};
    d.columns = {
        plain("Cust_No", receivable ? "客户编码" : "供应商编码", 10),
        plain("PostDate", "记帐日期", 10),
        plain("BillNo", "单据号", 20),
        plain("业务类型", "业务类型", 10),
        plain("借方发生", receivable ? "应收金额" : "应付金额", 14, F::Money),
        plain("贷方发生", receivable ? "收款金额" : "已付金额", 14, F::Money),
        plain("期初余额", "期初结存金额", 14, F::Money),
        plain("期末余额", "期末结存金额", 14, F::Money),
    };
    // The payable grid puts 业务类型 before BillNo; the receivable grid has them the other way round.
    d.gridFields = receivable
                       ? QStringList{"PostDate", "BillNo", "业务类型", "借方发生", "贷方发生", "期末余额"}
                       : QStringList{"PostDate", "业务类型", "BillNo", "借方发生", "贷方发生", "期末余额"};
    d.exportFields =
        QStringList{"期末余额", "期初余额", "借方发生", "贷方发生", "业务类型", "PostDate", "BillNo"};
    // Seven prefixes: the stock ledger's list without LL, TL and DB.
    d.openBillTypes = {"CG", "CT", "RK", "FH", "XT", "FK", "SK"};
    return d;
}

ReportDef partnerSummary(bool receivable) {
    ReportDef d;
    d.kind = ReportKind::PeriodOverview;
    d.key = receivable ? "TFrmYSZKHZTJ" : "TFrmYFZKHZTJ";
    d.caption = receivable ? "应收帐款汇总统计" : "应付帐款汇总统计";
    d.runCaption = "汇总";
    d.templateName = d.key.mid(1);
    d.dateFilter = false;
    d.alwaysDated = true;
    d.ledger = partnerLedger(receivable);
    d.totalsCaption = "     合                计";
    // A partner's row drills into that side's running ledger by its Cust_No.
    d.drill = {receivable ? "TFrmYSZKMXZ" : "TFrmYFZKMXZ", {"Cust_No"}, 0};
    const LookupTable lookup = receivable ? LookupTable::Cust : LookupTable::Supplier;
    // Cust_Name is looked up from Cust_No in the customer or supplier table and carries the totals
    // caption. The four amount columns are summed as money; BillNo and PostDate are not shown in
    // the grid.
    d.columns = {
        plain("Cust_No", receivable ? "客户编码" : "供应商编码", 10),
        name("Cust_Name", receivable ? "客户名称" : "供应商", 20, "Cust_No", lookup, Total::Caption),
        plain("期初余额", receivable ? "期初应收款" : "期初应付款", 14, F::Money, Total::Money),
        plain("借方发生", receivable ? "本期应收款" : "本期增加应付款", 14, F::Money, Total::Money),
        plain("贷方发生", receivable ? "本期收回应收款" : "本期承付应付款", 14, F::Money, Total::Money),
        plain("期末余额", receivable ? "期末应收款" : "期末应付款", 14, F::Money, Total::Money),
        plain("BillNo", "单据号", 20),
        plain("PostDate", "记帐日期", 10),
    };
    d.gridFields = QStringList{"Cust_Name", "期初余额", "借方发生", "贷方发生", "期末余额"};
    d.exportFields = QStringList{"Cust_No",  "Cust_Name", "期初余额", "期末余额",
                                 "借方发生", "贷方发生",  "BillNo",   "PostDate"};
    return d;
}

ReportDef partnerAgeing(bool receivable) {
    ReportDef d;
    d.kind = ReportKind::Ageing;
    d.key = receivable ? "TFrmYSZKZLFX" : "TFrmYFZKZLFX";
    d.caption = receivable ? "应收帐款帐龄分析" : "应付帐款帐龄分析";
    d.runCaption = "查询";
    d.templateName = d.key.mid(1);
    d.dateFilter = false;
    d.alwaysDated = true;
    d.singleDate = true;
    d.ledger = partnerLedger(receivable);
    const QString partner = receivable ? "客户" : "供应商";
    // All six amount columns carry money totals and the name column carries the caption.
    // Receivable and payable differ only in captions and the lookup table.
    d.columns = {
        plain("Cust_No", partner + "编码", 10),
        name("Cust_Name", receivable ? "客户名称" : "供应商", 20, "Cust_No",
             receivable ? LookupTable::Cust : LookupTable::Supplier, Total::Caption),
        plain("Balance", receivable ? "应收余额" : "应付余额", 14, F::Money, Total::Money),
        plain("Age0_30", "0-30天", 14, F::Money, Total::Money),
        plain("Age31_60", "31-60天", 14, F::Money, Total::Money),
        plain("Age61_90", "61-90天", 14, F::Money, Total::Money),
        plain("AgeOver90", "90天以上", 14, F::Money, Total::Money),
        plain("CreditBalance", receivable ? "预收款" : "预付款", 14, F::Money, Total::Money),
    };
    d.gridFields =
        QStringList{"Cust_Name", "Balance", "Age0_30", "Age31_60", "Age61_90", "AgeOver90", "CreditBalance"};
    d.exportFields = QStringList{"Cust_No",  "Cust_Name", "Balance",   "Age0_30",
                                 "Age31_60", "Age61_90",  "AgeOver90", "CreditBalance"};
    d.landscape = true;
    return d;
}

ReportDef costAndBalance() {
    ReportDef d;
    d.kind = ReportKind::List;
    d.key = "TFrmLedger";
    d.caption = "货品成本价与仓库余额表";
    d.runCaption = "查询";
    d.templateName = "FrmLedger";
    d.dateFilter = false;
    d.filters = {stockPick("仓    库：")};
    // Reads only each stock and goods item's row with BillNo '当前余额'. 期末金额 is AvgPrice times
    // QiMoQty: a price of 2.5 and a quantity of 40 give 100.
    d.select = "SELECT Goods_no, Stock_no, QiMoQty, AvgPrice, AvgPrice * QiMoQty AS 期末金额 FROM CKMXZView "
               "WHERE BillNo = '当前余额'";
    d.tail = " ORDER BY Stock_no, Goods_no";
    // AvgPrice and 期末金额 are marked with ColumnMeaning::Cost. 期末金额 uses the MoneyOfExact total,
    // while the quantity has no total.
    d.columns = {
        plain("Stock_no", "仓库编码", 6),
        plain("Goods_no", "货品编码", 10),
        {{"Goods_name", "货品名称", 40, F::Text}, Compute::GoodsName, {}, LookupTable::Goods, Total::Caption},
        computed("UnitSpec", "规格", 10, Compute::GoodsSpec),
        computed("Unit_name", "单位", 8, Compute::GoodsUnit),
        meaning(plain("AvgPrice", "加权价", 10, F::Number), ColumnMeaning::Cost),
        plain("QiMoQty", "期末数量", 10, F::Quantity),
        auxiliaryQty("QiMoQty"),
        meaning(plain("期末金额", "期末金额", 16, F::Money, Total::MoneyOfExact), ColumnMeaning::Cost),
    };
    d.gridFields = QStringList{"Stock_no", "Goods_no", "Goods_name",     "UnitSpec", "Unit_name",
                               "AvgPrice", "QiMoQty",  "AuxQty_QiMoQty", "期末金额"};
    d.exportFields = QStringList{"Goods_no", "Goods_name", "Unit_name",      "期末金额", "Stock_no",
                                 "UnitSpec", "QiMoQty",    "AuxQty_QiMoQty", "AvgPrice"};
    d.landscape = true;
    return d;
}

ReportDef stockAlarm() {
    ReportDef d;
    d.kind = ReportKind::List;
    d.key = "TFrmGoodsKCBJ";
    d.caption = "库存报警查询";
    d.dateFilter = false;
    // Runs as soon as the window opens. The home page counts the rows of this same SELECT for its
    // alarm figure.
    d.runAtOpening = true;
    // Equal limits (none set) never alarm; a stock on a limit is within it.
    d.select =
        "SELECT * FROM goods WHERE StockMax <> StockMin AND (StockSum > StockMax OR StockSum < StockMin)";
    d.tail = " ORDER BY Goods_no";
    d.columns = {
        plain("Goods_no", "货品编码", 10),
        plain("Goods_name", "货品名称", 30),
        plain("UnitSpec", "规格", 10),
        plain("Unit_name", "单位", 8),
        plain("StockMax", "最高库存", 10, F::Quantity),
        plain("StockMin", "最低库存", 10, F::Quantity),
        plain("Price", "销售价", 10, F::Money),
        plain("StockSum", "总库存", 10, F::Quantity),
        plain("GoodsType_no", "类别编码", 8),
        name("GoodsType_name", "类别名称", 12, "GoodsType_no", LookupTable::GoodsType),
        plain("Remark", "备注", 20),
    };
    d.gridFields = QStringList{"Goods_no", "Goods_name", "UnitSpec", "Unit_name",
                               "StockMax", "StockMin",   "Price",    "StockSum"};
    // Exports exactly the eight grid fields, in grid order.
    d.exportFields = d.gridFields;
    return d;
}

} // namespace

const QList<ReportDef>& stockAndLedgerDefs() {
    // Built on the first call and kept: ten definitions, with each partner builder called once for
    // receivable and once for payable.
    static const QList<ReportDef> defs = {
        stockLedger(),          stockOverview(),         costAndBalance(),     stockAlarm(),
        partnerLedgerDef(true), partnerLedgerDef(false), partnerSummary(true), partnerSummary(false),
        partnerAgeing(true),    partnerAgeing(false)};
    return defs;
}

} // namespace qv
