#include "core/schema.h"

namespace qv::schema {

namespace {

// Two letters, the date, an operator code of up to 10 characters and a
// four-digit serial: 24 characters at most.
constexpr int kBillNoWidth = 30;

Column text(const char* name, int width = 20, const char* defaultValue = "") {
    return {QString::fromUtf8(name), ColumnType::Text, width, QString::fromUtf8(defaultValue)};
}
Column memo(const char* name) {
    return {QString::fromUtf8(name), ColumnType::Memo, 0, {}};
}
Column real(const char* name, const char* defaultValue = "") {
    return {QString::fromUtf8(name), ColumnType::Double, 0, QString::fromUtf8(defaultValue)};
}
Column money(const char* name, const char* defaultValue = "") {
    return {QString::fromUtf8(name), ColumnType::Money, 0, QString::fromUtf8(defaultValue)};
}
Column date(const char* name) {
    return {QString::fromUtf8(name), ColumnType::Date, 0, {}};
}
Column yesNo(const char* name, const char* defaultValue = "") {
    return {QString::fromUtf8(name), ColumnType::Bool, 0, QString::fromUtf8(defaultValue)};
}
Column autoNumber(const char* name) {
    return {QString::fromUtf8(name), ColumnType::AutoNumber, 0, {}};
}

QStringList key(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromUtf8(n);
    return list;
}

// Cust and GongYing share their columns; only some widths differ.
QList<Column> partnerColumns(bool supplier) {
    return {text("Cust_No"),
            text("Cust_Name", 100),
            text("Area_no"),
            text("LianXR"),
            text("TelNo", supplier ? 100 : 20),
            text("ShouJiNo", 100),
            text("ChuanZhen", supplier ? 20 : 100),
            text("PostNo"),
            text("AddRess", 100),
            text("BankName", supplier ? 100 : 20),
            text("BankAccount", 100),
            text("TaxNo", 100),
            text("Email", 100),
            text("Http", 100),
            text("Remark", 100),
            real("QichuAmt")};
}

QList<Column> treeColumns() {
    return {text("Indirect_no"), text("Direct_no"), text("Self_no")};
}

QList<Column> partnerLedgerColumns() {
    return {autoNumber("自动编号"), text("PostDate", 8), text("BillNo", kBillNoWidth),
            text("Cust_No"),        real("期初余额"),    real("借方发生"),
            real("贷方发生"),       real("期末余额")};
}

QList<Column> partnerLedgerScratchColumns() {
    return {text("Cust_No"),     text("BillNo", kBillNoWidth),
            text("PostDate", 8), money("期初余额"),
            money("借方发生"),   money("贷方发生"),
            money("期末余额")};
}

QList<Column> billTrailerColumns() {
    return {text("YYYYMMXX"), date("MakeDate"), text("MakeBill"), text("PostFlag", 20, "'未记帐'"),
            date("PostDate"), text("PostMan"),  text("Remark")};
}

QList<Column> usersColumns() {
    QList<Column> columns = {text("UserId", 50), text("User_name", 50), memo("PSWord"), text("Remark", 50)};
    for (const QString& right : rightsColumns())
        columns << Column{right, ColumnType::Bool, 0, QStringLiteral("0")};
    return columns;
}

QList<Table> buildTables() {
    QList<Table> t;
    t << Table{"goods",
               {text("Goods_no"), text("Goods_name", 100), text("UnitSpec"), text("Unit_name"),
                text("GoodsType_no"), money("Price", "0"), real("StockMax", "0"), real("StockMin", "0"),
                real("StockSum", "0"), real("AvgPrice", "0"), text("Remark", 50),
                // The prices of the customers' levels; null: the sale price.
                money("RetailPrice"), money("WholesalePrice"), money("MemberPrice"),
                // The base unit's barcode; null: none (the code itself still scans).
                text("BarCode", 30)},
               key({"Goods_no"})};
    // A goods item's further units: how many base units one holds, its own
    // barcode and, optionally, its own prices (null: the base price × factor).
    t << Table{"GoodsUnit",
               {text("Goods_no"), text("Unit_name", 20), real("Factor"), text("BarCode", 30),
                money("InPrice"), money("OutPrice")},
               key({"Goods_no", "Unit_name"})};
    t << Table{"GoodsType",
               {text("GoodsType_no", 8), text("GoodsType_name", 30), text("Remark", 50), text("Prevno")},
               key({"GoodsType_no"})};
    t << Table{"GoodsTypeTree", treeColumns(), {}};
    t << Table{"unit",
               {autoNumber("编号"), text("Unit_no", 8), text("Unit_name", 50), text("Remark", 50)},
               key({"编号"})};
    t << Table{
        "stockCode", {text("Stock_no", 8), text("Stock_name", 16), text("Remark", 50)}, key({"Stock_no"})};
    t << Table{
        "Area", {text("Area_no"), text("Area_Name"), text("Remark"), text("Prevno")}, key({"Area_no"})};
    t << Table{"AreaTree", treeColumns(), {}};
    // A customer's credit limit: 0 sets none. PriceLevel names the goods'
    // price a delivery starts from (empty: the sale price).
    t << Table{"Cust", partnerColumns(false) << real("CreditLimit", "0") << text("PriceLevel", 10, "''"),
               key({"Cust_No"})};
    // A customer's own prices, before any level.
    t << Table{
        "CustPrice", {text("Cust_No"), text("Goods_no"), money("Price")}, key({"Cust_No", "Goods_no"})};
    t << Table{"GongYing", partnerColumns(true), key({"Cust_No"})};
    t << Table{
        "YeWuYuan", {text("YeWuYuan_No"), text("YeWuYuan_Name"), text("Remark")}, key({"YeWuYuan_No"})};
    t << Table{
        "YuanGong", {text("YuanGong_No"), text("YuanGong_Name"), text("Remark")}, key({"YuanGong_No"})};
    t << Table{"SFkCode", {text("ShouFu_No"), text("ShouFu_Name"), text("Remark")}, key({"ShouFu_No"})};
    t << Table{"结算方式", {text("ShouFu_No"), text("ShouFu_Name")}, key({"ShouFu_No"})};
    t << Table{"DanWei",
               {text("单位编码"), text("单位名称", 40), text("地址电话", 40), text("税务登记号", 40),
                text("开户银行及帐号", 40), real("FHPrintCount"), real("CGPrintCount"), real("CKPrintCount"),
                // The business controls: level texts, and the closing day as YYYYMMDD (empty: none).
                text("NegStockCtl", 10, "'提醒'"), text("CreditCtl", 10, "'提醒'"), text("CloseDate", 8)},
               key({"单位编码"})};
    t << Table{"Users", usersColumns(), key({"UserId"})};
    // Per operator and report window: the columns, sort and filters left
    // there, as JSON, so that they follow the operator to any workstation.
    t << Table{"ReportLayouts",
               {text("UserId", 50), text("WindowKey", 50), memo("Layout")},
               key({"UserId", "WindowKey"})};

    QList<Column> header = {text("BillNo", kBillNoWidth), text("Stock_no"), text("Cust_No"),
                            text("YeWuYuan_No")};
    header << billTrailerColumns();
    header << text("SHAddress", 100) << yesNo("XKFlag", "0");
    // Orders: the due date lines take by default, and who closed what was left open.
    header << date("DueDate") << text("CloseMan") << date("CloseDate");
    t << Table{"CRBillM", header, key({"BillNo"})};
    // Line_ID gives each line an identity of its own: one bill may hold the
    // same goods twice, and a line must be updatable and deletable alone.
    t << Table{"CRBillD",
               {autoNumber("Line_ID"), text("BillNo", kBillNoWidth), text("Goods_no"), real("Qty"),
                real("Price"), real("AvgPrice"), real("ZheKou", "1"), real("ZhangMianQty"), real("ShiJiQty"),
                text("Remark"),
                // An order line: its due date and what posted receipts or
                // deliveries executed of it. A receipt or delivery line: the
                // Line_ID of the order line it executes.
                date("DueDate"), real("ExecQty", "0"), real("OrderLine_ID"),
                // The unit the line was entered in (null: the base unit) and
                // its factor. Qty, Price and the counted quantities stay in
                // base units, so that the ledgers and reports need no change.
                text("LineUnit", 20), real("UnitFactor", "1")},
               key({"Line_ID"})};

    QList<Column> money = {text("BillNo", kBillNoWidth), text("Cust_No"), text("ShouFu_No"), real("Amt"),
                           text("原始单据")};
    money << billTrailerColumns();
    t << Table{"ShouFuKBill", money, key({"BillNo"})};

    t << Table{"CKMXZ",
               {autoNumber("自动编号"), date("PostDate"), text("BillNo", kBillNoWidth), text("Goods_no"),
                text("Stock_no", 8), real("QiChuQty"), real("QiMoQty"), real("RuKuQty", "0"),
                real("ChuKuQty", "0"), real("Price")},
               key({"自动编号"})};
    t << Table{"YingShouZKMXZ", partnerLedgerColumns(), key({"自动编号"})};
    t << Table{"YingFuZKMXZ", partnerLedgerColumns(), key({"自动编号"})};

    t << Table{"CKSYSTEM", {text("stock_no"), text("Cust_No"), text("YeWuYuan_No"), text("ShouFu_No")}, {}};
    t << Table{"ckmxztmp",
               {text("Stock_no", 8), text("Goods_no"), date("PostDate"), text("BillNo", kBillNoWidth),
                real("QiChuQty"), real("QiMoQty"), real("RuKuQty"), real("ChuKuQty")},
               {}};
    t << Table{"YingShouZKMXZTmp", partnerLedgerScratchColumns(), {}};
    t << Table{"YingFuZKMXZTmp", partnerLedgerScratchColumns(), {}};

    // Automatic backups: the one settings row (with the lock that lets one
    // workstation at a time take a backup), every backup taken or tried, and
    // the workstations running the program, so that the last one to close is
    // known.
    t << Table{"AutoBackup",
               {text("Id", 4), yesNo("Enabled", "1"), text("Folder", 255, "''"), yesNo("OnLastClose", "1"),
                yesNo("Daily", "0"), text("DailyAt", 5, "'18:00'"), real("KeepDaily", "7"),
                real("KeepMonthly", "12"), text("LockedBy", 64, "''"), text("LockedAt", 19, "''")},
               key({"Id"})};
    t << Table{"AutoBackupLog",
               {autoNumber("Id"), text("TakenAt", 19), text("Kind", 10), text("Workstation", 64),
                memo("FilePath"), memo("Failure"), text("RemovedAt", 19, "''")},
               key({"Id"})};
    t << Table{"AutoBackupStation", {text("Id", 64), text("SeenAt", 19)}, key({"Id"})};
    t << monthSumTables();
    return t;
}

Index index(const char* name, const char* table, std::initializer_list<const char*> terms,
            bool unique = false, const char* where = "") {
    return {QString::fromUtf8(name), QString::fromUtf8(table), key(terms), unique, QString::fromUtf8(where)};
}

QList<Index> buildIndexes() {
    // Date ranges filter on the date inside the bill number, so every table
    // that reports filter by date has an index led by exactly that expression.
    const char* billDate = "substr(BillNo,3,8)";
    QList<Index> all = {
        index("ux_unit_no", "unit", {"Unit_no"}, true),
        index("ix_goods_type", "goods", {"GoodsType_no"}),
        index("ix_goodstypetree_indirect", "GoodsTypeTree", {"Indirect_no", "Self_no"}),
        index("ix_goodstypetree_self", "GoodsTypeTree", {"Self_no"}),
        index("ix_areatree_indirect", "AreaTree", {"Indirect_no", "Self_no"}),
        index("ix_areatree_self", "AreaTree", {"Self_no"}),
        index("ix_cust_area", "Cust", {"Area_no"}),
        index("ix_gongying_area", "GongYing", {"Area_no"}),
        index("ix_area_prevno", "Area", {"Prevno"}),
        index("ix_goodstype_prevno", "GoodsType", {"Prevno"}),
        index("ix_crbillm_date", "CRBillM", {billDate}),
        index("ix_crbillm_cust", "CRBillM", {"Cust_No"}),
        // A partner's bills newest first: the last price of a goods item.
        index("ix_crbillm_cust_bill", "CRBillM", {"Cust_No", "BillNo"}),
        index("ix_crbillm_stock", "CRBillM", {"Stock_no"}),
        // The few bills not posted, among all the posted ones.
        index("ix_crbillm_postflag", "CRBillM", {"PostFlag"}),
        index("ix_crbilld_bill", "CRBillD", {"BillNo", "Goods_no"}),
        index("ix_crbilld_goods", "CRBillD", {"Goods_no"}),
        index("ix_crbilld_orderline", "CRBillD", {"OrderLine_ID"}),
        // A barcode names one goods item and unit; empty means none.
        index("ux_goods_barcode", "goods", {"BarCode"}, true, "BarCode IS NOT NULL AND BarCode <> ''"),
        index("ux_goodsunit_barcode", "GoodsUnit", {"BarCode"}, true,
              "BarCode IS NOT NULL AND BarCode <> ''"),
        index("ix_shoufukbill_date", "ShouFuKBill", {billDate}),
        index("ix_shoufukbill_cust", "ShouFuKBill", {"Cust_No"}),
        index("ix_shoufukbill_postflag", "ShouFuKBill", {"PostFlag"}),
        // A key's movements of a period: its running ledger reads the days
        // asked for, not the key's whole history.
        index("ix_ckmxz_key_day", "CKMXZ", {"Goods_no", "Stock_no", billDate}),
        index("ix_ckmxz_bill", "CKMXZ", {"BillNo"}),
        index("ix_ckmxz_date", "CKMXZ", {billDate}),
        // One balance row per key: two first postings of one pair cannot both
        // create one.
        index("ux_ckmxz_balance", "CKMXZ", {"Goods_no", "Stock_no"}, true, "BillNo = '当前余额'"),
        index("ix_yingshou_cust_day", "YingShouZKMXZ", {"Cust_No", billDate}),
        index("ix_yingshou_bill", "YingShouZKMXZ", {"BillNo"}),
        index("ix_yingshou_date", "YingShouZKMXZ", {billDate}),
        index("ux_yingshou_balance", "YingShouZKMXZ", {"Cust_No"}, true, "BillNo = '当前余额'"),
        index("ix_yingfu_cust_day", "YingFuZKMXZ", {"Cust_No", billDate}),
        index("ix_yingfu_bill", "YingFuZKMXZ", {"BillNo"}),
        index("ix_yingfu_date", "YingFuZKMXZ", {billDate}),
        index("ux_yingfu_balance", "YingFuZKMXZ", {"Cust_No"}, true, "BillNo = '当前余额'"),
    };
    return all << monthSumIndexes();
}

} // namespace

const QStringList& rightsColumns() {
    static const QStringList columns = {
        "N20",  "N27",  "N67", "N21", "N28", "N50", "N501", "TLBill", "N500", "N29", "N53",      "JIzhang",
        "N81",  "N3",   "N4",  "N71", "N72", "N33", "N5",   "N39",    "N42",  "N73", "XSFHMX",   "CGJHMX",
        "SKMX", "FKMX", "N13", "N14", "N9",  "N45", "N46",  "N65",    "N10",  "N54", "YuanGong", "N66",
        "N37",  "N78",  "N55", "N19", "N82", "N12", "N51",  "N69",    "N61",  "N62", "N7",       "N63",
        "N16",  "N23",  "N36", "N58", "N59", "N70", "N76",  "N79",    "N83"};
    // Partner statements; orders; seeing costs and profit, seeing purchase prices.
    static const QStringList added = columns + QStringList{"KHDZD", "GYSDZD"} +
                                     QStringList{"CGDD", "XSDD", "DDZX", "BHJY"} +
                                     QStringList{"ViewCost", "ViewPurchasePrice"};
    return added;
}

const QList<Table>& tables() {
    static const QList<Table> all = buildTables();
    return all;
}

const QList<Index>& indexes() {
    static const QList<Index> all = buildIndexes();
    return all;
}

int columnWidth(const QString& table, const QString& column) {
    for (const Table& t : tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column& c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.type == ColumnType::Text ? c.width : 0;
    }
    return 0;
}

} // namespace qv::schema
