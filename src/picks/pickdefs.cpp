/*
 * Describes the pick dialog for each PickKind and the column lists the dialogs show. One helper
 * per PickDesign fills the fields that design uses, on top of the shared ones from makeDef.
 * buildDefs gathers them into a list built once, and pickDef finds an entry by kind. The column
 * functions return lists shared by the defs and by other callers.
 */
#include "picks/pickdefs.h"

#include <stdexcept>

namespace qv {

namespace {

// Sets the fields every design shares. The design-specific helpers build on it.
PickDef makeDef(PickKind kind, const char* dialogName, const char* caption, PickDesign design) {
    PickDef def;
    def.kind = kind;
    def.dialogName = QString::fromUtf8(dialogName);
    def.caption = QString::fromUtf8(caption);
    def.design = design;
    return def;
}

// valueColumn falls back to the key, so the pick writes the code unless value is given. The Unit
// entry passes Unit_name, so that pick writes the unit's name.
PickDef listDef(PickKind kind, const char* dialogName, const char* caption, const char* sql, const char* key,
                QList<PickColumn> columns, const char* value = nullptr) {
    PickDef def = makeDef(kind, dialogName, caption, PickDesign::List);
    def.sql = QString::fromUtf8(sql);
    def.keyColumn = QString::fromUtf8(key);
    def.valueColumn = QString::fromUtf8(value ? value : key);
    def.columns = std::move(columns);
    return def;
}

// Tree picks always link through the Prevno column and write the key itself.
PickDef treeDef(PickKind kind, const char* dialogName, const char* caption, const char* sql, const char* key,
                const char* name, QList<PickColumn> columns) {
    PickDef def = makeDef(kind, dialogName, caption, PickDesign::Tree);
    def.sql = QString::fromUtf8(sql);
    def.keyColumn = def.valueColumn = QString::fromUtf8(key);
    def.nameColumn = QString::fromUtf8(name);
    def.parentColumn = QStringLiteral("Prevno");
    def.columns = std::move(columns);
    return def;
}

// Partner picks carry no sql; their rows come from the partner queries for partnerTable. Supplier
// captions are used only when the table is exactly "GongYing".
PickDef partnerDef(PickKind kind, const char* dialogName, const char* caption, const char* table) {
    PickDef def = makeDef(kind, dialogName, caption, PickDesign::Partner);
    def.keyColumn = def.valueColumn = QStringLiteral("Cust_No");
    def.partnerTable = QString::fromUtf8(table);
    def.columns = partnerGridColumns(def.partnerTable == QLatin1String("GongYing"));
    return def;
}

// Goods picks share one caption. withPrices separates the GoodsWithPrice dialog from the plain
// goods pick.
PickDef goodsDef(PickKind kind, const char* dialogName, bool withPrices) {
    PickDef def = makeDef(kind, dialogName, "请选择货品", PickDesign::Goods);
    def.keyColumn = def.valueColumn = QStringLiteral("Goods_no");
    def.columns = goodsGridColumns();
    def.withPrices = withPrices;
    return def;
}

// Each of the eleven PickKind values gets exactly one entry. The order of the entries does not
// matter, because pickDef searches by kind.
QList<PickDef> buildDefs() {
    // The simple lists come in code order on both engines.
    return {
        goodsDef(PickKind::Goods, "TDlgFrmGoods", false),
        goodsDef(PickKind::GoodsWithPrice, "TDlgFrmGoodsPrice", true),
        treeDef(
            PickKind::GoodsType, "TDlgFrmGoodsType", "请选择货品类别",
            "SELECT GoodsType_no, GoodsType_name, Remark, Prevno FROM GoodsType", "GoodsType_no",
            "GoodsType_name",
            {{"GoodsType_no", "类别编码", 10}, {"GoodsType_name", "类别名称", 20}, {"Remark", "备注", 16}}),
        listDef(PickKind::Stock, "TDlgFrmStock", "请选择仓库", "SELECT * FROM stockCode ORDER BY Stock_no",
                "Stock_no",
                {{"Stock_no", "仓库编码", 10}, {"Stock_name", "仓库名称", 20}, {"Remark", "备注", 16}}),
        listDef(PickKind::Salesman, "TDlgFrmYewuyuan", "请选择业务员",
                "SELECT * FROM YeWuYuan ORDER BY YeWuYuan_No", "YeWuYuan_No",
                {{"YeWuYuan_No", "业务员编码", 10}, {"YeWuYuan_Name", "业务员名称", 20}}),
        listDef(PickKind::Employee, "TDlgFrmYuanGong", "请选择员工",
                "SELECT * FROM YuanGong ORDER BY YuanGong_No", "YuanGong_No",
                {{"YuanGong_No", "员工编码", 10}, {"YuanGong_Name", "员工名称", 20}}),
        // Goods keep the unit's name, not its code.
        listDef(PickKind::Unit, "TDlgFrmUnit", "请选择单位", "SELECT * FROM unit ORDER BY Unit_no", "Unit_no",
                {{"Unit_no", "单位编码", 10}, {"Unit_name", "单位名称", 20}}, "Unit_name"),
        partnerDef(PickKind::Cust, "TDlgFrmCust", "请选择客户", "Cust"),
        treeDef(PickKind::Area, "TDlgFrmArea", "请选择区域", "SELECT * FROM Area", "Area_no", "Area_Name",
                areaTreeColumns()),
        partnerDef(PickKind::Supplier, "TDlgFrmGongYing", "请选择供应商", "GongYing"),
        listDef(PickKind::PayMethod, "TDlgFrmJieSuan", "请选择收付款方式",
                "SELECT * FROM SFkCode ORDER BY ShouFu_No", "ShouFu_No",
                {{"ShouFu_No", "收付款编码", 10}, {"ShouFu_Name", "收付款名称", 20}}),
    };
}

} // namespace

// The list is built on the first call as a function-local static, whose initialisation C++ runs
// only once. The search is linear, and the throw is reached only for a kind that has no entry in
// buildDefs.
const PickDef& pickDef(PickKind kind) {
    static const QList<PickDef> defs = buildDefs();
    for (const PickDef& def : defs)
        if (def.kind == kind)
            return def;
    throw std::invalid_argument("no pick dialog for this kind");
}

// Maps PartnerKind::Warehouse to the stock pick and PartnerKind::Employee to the employee pick.
// None, and any value the switch does not list, falls through to the throw.
PickKind partnerPickKind(PartnerKind kind) {
    switch (kind) {
    case PartnerKind::Supplier:
        return PickKind::Supplier;
    case PartnerKind::Customer:
        return PickKind::Cust;
    case PartnerKind::Warehouse:
        return PickKind::Stock;
    case PartnerKind::Employee:
        return PickKind::Employee;
    case PartnerKind::None:
        break;
    }
    throw std::invalid_argument("a bill type without a partner has no partner pick");
}

// The static lists here and below live for the whole program, so callers may keep the references.
const QList<PickColumn>& areaTreeColumns() {
    static const QList<PickColumn> columns = {{"Area_no", "区域编码", 10}, {"Area_Name", "区域名称", 16}};
    return columns;
}

const QList<PickColumn>& goodsTypeTreeColumns() {
    static const QList<PickColumn> columns = {{"GoodsType_no", "类别编码", 10},
                                              {"GoodsType_name", "类别名称", 16}};
    return columns;
}

// AvgPrice is the only goods column marked ColumnMeaning::Cost.
const QList<PickColumn>& goodsGridColumns() {
    static const QList<PickColumn> columns = {
        {"Goods_no", "货品编码", 12},
        {"Goods_name", "货品名称", 24},
        {"UnitSpec", "规格", 12},
        {"Unit_name", "单位", 6},
        {"StockSum", "库存量", 10},
        {"KeYongQty", "可用数量", 10},
        {"AvgPrice", "成本价", 10, CellFormat::Text, ColumnMeaning::Cost}};
    return columns;
}

// Returned by value because the first two captions depend on supplier. The fields follow the order
// of partnerSelect's select list.
QList<PickColumn> partnerGridColumns(bool supplier) {
    return {{"Cust_No", supplier ? "供应商编码" : "客户编码", 10},
            {"Cust_Name", supplier ? "供应商名称" : "客户名称", 20},
            {"LianXR", "联系人", 8},
            {"TelNo", "电话", 12},
            {"ShouJiNo", "手机", 12},
            {"ChuanZhen", "传真", 12},
            {"PostNo", "邮政编码", 8},
            {"AddRess", "地址", 24},
            {"BankName", "开户银行", 16},
            {"BankAccount", "银行帐号", 18},
            {"TaxNo", "纳税号", 16},
            {"Remark", "备注", 16},
            {"Email", "电子邮件", 16},
            {"Http", "网址", 16},
            {"Area_no", "区域编码", 8},
            {"Area_Name", "区域名称", 10}};
}

} // namespace qv
