/*
 * Builds the fixed set of master-data window definitions and answers lookups on them. Small
 * builders (text, number, pick, test, base) fill MasterField, ExistenceTest and MasterDef values.
 * Each window's function composes them with its tree, list columns, name lookups, duplicate and
 * usage tests, owned rows and print layout. buildDefs gathers every definition into a
 * function-local static list, which masterDefs returns and masterDef searches by key. The
 * MasterDef members find fields and name columns without regard to case and list the stored
 * columns, and plainLabel strips padding from a label.
 */
#include "masterdata/masterdef.h"

#include "goodsbills/lineprices.h"

#include "security/rights.h"

#include <QRegularExpression>
#include <stdexcept>

namespace qv {

namespace {

// The base of every field builder. Column and label are converted from UTF-8 so the Chinese
// literals survive; every other member keeps MasterField's defaults.
MasterField text(const char* column, const char* label, int page = 0) {
    MasterField f;
    f.column = QString::fromUtf8(column);
    f.label = QString::fromUtf8(label);
    f.page = page;
    return f;
}

// Numbers are always built on page 0, because text is called without a page. The customers' credit
// limit is moved to page 1 afterwards.
MasterField number(const char* column, const char* label, FieldKind kind = FieldKind::Number) {
    MasterField f = text(column, label);
    f.kind = kind;
    return f;
}

// shown names the column that holds the looked-up name of the picked code. The goods unit passes
// it empty and sets typed instead.
MasterField pick(const char* column, const char* label, PickKind kind, const char* shown, int page = 0) {
    MasterField f = text(column, label, page);
    f.kind = FieldKind::Pick;
    f.pick = kind;
    f.shown = QString::fromUtf8(shown);
    return f;
}

// The arguments come in a different order from the initialiser, which takes table, column,
// message, valueColumn, extra. The partner and stock tests pass AND clauses as extra; only the
// users' tests set valueColumn.
ExistenceTest test(const char* table, const char* column, const char* message, const char* extra = "  ",
                   const char* valueColumn = "") {
    return {QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(message),
            QString::fromUtf8(valueColumn), QString::fromUtf8(extra)};
}

// Fills the members that every window shares; callers set the rest.
MasterDef base(const char* key, const char* caption, MasterFamily family, const char* table, const char* code,
               const char* name, CodeRule rule, const char* codeLabel) {
    MasterDef d;
    d.key = QString::fromUtf8(key);
    d.caption = QString::fromUtf8(caption);
    d.family = family;
    d.table = QString::fromUtf8(table);
    // The row key and the sort order both start as the code column. The unit table later overrides
    // only rowKey.
    d.codeColumn = d.rowKey = d.order = QString::fromUtf8(code);
    d.nameColumn = QString::fromUtf8(name);
    d.codeRule = rule;
    d.codeLabel = QString::fromUtf8(codeLabel);
    return d;
}

// Goods and goods types share one tree. Only the columns differ: goods passes two, and the
// goods-type window passes its own three list columns.
TreeSource goodsTypeTree(QList<PickColumn> columns) {
    return {"GoodsType", "GoodsType_no", "GoodsType_name", "Prevno", "GoodsTypeTree", std::move(columns)};
}

// Shared by the area window and both partner windows. Each call builds a fresh copy.
TreeSource areaTree() {
    return {"Area",   "Area_no",  "Area_Name",
            "Prevno", "AreaTree", {{"Area_no", "区域编码", 10}, {"Area_Name", "区域名称", 20}}};
}

// A list under the goods-type tree. GoodsType_no ties each goods row to its node.
MasterDef goods() {
    MasterDef d = base("TFrmGoods", "货品档案维护", MasterFamily::ListUnderTree, "goods", "Goods_no",
                       "Goods_name", CodeRule::Typed, "货品编码");
    d.parentColumn = "GoodsType_no";
    // An empty shown with typed set means the box keeps the unit name itself, not a code whose
    // name is looked up.
    MasterField unit = pick("Unit_name", "单    位：", PickKind::Unit, "");
    unit.typed = true;
    d.fields = {text("Goods_no", "货品编码:"), text("Goods_name", "货品名称:"), text("UnitSpec", "规    格:"),
                unit, pick("GoodsType_no", "货品类别：", PickKind::GoodsType, "GoodsType_Name"),
                number("Price", "销售价：", FieldKind::Money),
                // The customers' levels; 0 leaves the level at the sale price.
                number("RetailPrice", "零售价：", FieldKind::Money),
                number("WholesalePrice", "批发价：", FieldKind::Money),
                number("MemberPrice", "会员价：", FieldKind::Money), number("StockMax", "最高库存"),
                number("StockMin", "最低库存"), text("BarCode", "条    码："), text("Remark", "备    注：")};
    // Turns on the further-units grid, whose rows the controller checks at save.
    d.hasUnits = true;
    d.columns = {{"Goods_no", "货品编码", 10},     {"Goods_name", "货品名称", 30},
                 {"UnitSpec", "规格", 12},         {"Unit_name", "单位", 6},
                 {"StockMax", "最高库存", 10},     {"StockMin", "最低库存", 10},
                 {"Price", "销售价", 10},          {"RetailPrice", "零售价", 10},
                 {"WholesalePrice", "批发价", 10}, {"MemberPrice", "会员价", 10}};
    // Supplies GoodsType_Name, which the print layout shows as the goods category.
    d.names = {{"GoodsType_Name", LookupTable::GoodsType, "GoodsType_no"}};
    // Uses the same view and column as the goods-type window's duplicate test.
    d.duplicateTests = {test("GoodsTypeGoodsView", "GoodsType_no", "此货品编码已经存在!")};
    d.usageTests = {test("CKMXZ", "Goods_no", "此产品编码已经使用不能删除!")};
    // The CustPrice and GoodsUnit rows keyed by Goods_no are owned by the goods row.
    d.ownedRows = {{"CustPrice", "Goods_no"}, {"GoodsUnit", "Goods_no"}};
    d.changed = {LookupTable::Goods};
    d.tree = goodsTypeTree({{"GoodsType_no", "类别编码", 10}, {"GoodsType_name", "类别名称", 20}});
    d.print = ListPrint{"FrmGoods",
                        "货品编码表",
                        {{"Goods_no", "货品编码", 12},
                         {"Goods_name", "货品名称", 30},
                         {"UnitSpec", "规格", 12},
                         {"Unit_name", "单位", 6},
                         {"GoodsType_Name", "货品类别", 14},
                         {"Price", "单价", 10}}};
    d.search = SearchKind::Goods;
    return d;
}

MasterDef goodsTypes() {
    MasterDef d = base("TFrmGoodsType", "货品类别维护", MasterFamily::Tree, "GoodsType", "GoodsType_no",
                       "GoodsType_name", CodeRule::GeneratedEditable, "货品类别编码");
    // newParent gives the parent a new row starts with. Areas set none.
    d.parentColumn = "Prevno";
    d.newParent = "0000";
    d.fields = {text("GoodsType_no", "货品类别编码"), text("GoodsType_name", "货品类别名称"),
                text("Remark", "备  注："), pick("Prevno", "上级类别名称", PickKind::GoodsType, "PrevName")};
    d.columns = {
        {"GoodsType_no", "货品类别编码", 10}, {"GoodsType_name", "货品类别名称", 20}, {"Remark", "备注", 20}};
    d.names = {{"PrevName", LookupTable::GoodsType, "Prevno"}};
    d.duplicateTests = {test("GoodsTypeGoodsView", "GoodsType_no", "此类别编码已经存在!")};
    d.usageTests = {test("GoodsTypeGoodsView", "Prevno", "此类别编码有下级类别或下挂货品，不能删除!")};
    d.changed = {LookupTable::GoodsType};
    // Passing d.columns here means the tree shows the same three columns as the list.
    d.tree = goodsTypeTree(d.columns);
    return d;
}

MasterDef areas() {
    MasterDef d = base("TFrmArea", "区域编码维护", MasterFamily::Tree, "Area", "Area_no", "Area_Name",
                       CodeRule::GeneratedEditable, "区域编码");
    d.parentColumn = "Prevno";
    d.fields = {text("Area_no", "区域编码"), text("Area_Name", "区域名称"), text("Remark", "备    注"),
                pick("Prevno", "上级区域", PickKind::Area, "Prevname")};
    // Unlike goods types, areas set no duplicate test.
    d.names = {{"Prevname", LookupTable::Area, "Prevno"}};
    d.usageTests = {
        test("AreaCustGongYingView", "Prevno", "此区域编码有下级区域或下挂客户或下挂供应商，不能删除!")};
    d.changed = {LookupTable::Area};
    d.tree = areaTree();
    // This copy must come after d.tree is set, or the list would get no columns.
    d.columns = d.tree.columns;
    return d;
}

// Customers and suppliers: the same window on Cust and GongYing.
MasterDef partners(bool supplier) {
    // The two branches differ only in key, caption, table and code label. Both use Cust_No and
    // Cust_Name, so every later line can serve either table.
    MasterDef d = supplier ? base("TFrmGongYing", "供应商档案维护", MasterFamily::ListUnderTree, "GongYing",
                                  "Cust_No", "Cust_Name", CodeRule::Typed, "供应商编码")
                           : base("TFrmCust", "客户档案维护", MasterFamily::ListUnderTree, "Cust", "Cust_No",
                                  "Cust_Name", CodeRule::Typed, "客户编码");
    d.parentColumn = "Area_no";
    d.pageTitles = {"联系信息", "其他信息"};
    d.fields = {text("Cust_No", supplier ? "供应商编码:" : "客户编码:"),
                text("Cust_Name", supplier ? "名称:" : "客户名称:"),
                text("LianXR", "联系人:"),
                text("ChuanZhen", "传  真："),
                pick("Area_no", "所属区域：", PickKind::Area, "Area_name"),
                text("PostNo", "邮编："),
                text("AddRess", "地    址："),
                text("ShouJiNo", "手机："),
                text("TelNo", "联系电话："),
                text("BankName", "开户银行:", 1),
                text("BankAccount", "银行帐号：", 1),
                text("Email", "Email：", 1),
                text("TaxNo", "纳 税 号：", 1),
                text("Remark", "备    注：", 1),
                text("Http", "网址：", 1)};
    // Only customers get a credit limit, a price level and the special-price row command.
    if (!supplier) {
        // What a delivery on credit may bring the receivable to; 0 sets no limit.
        MasterField limit = number("CreditLimit", "信用额度：", FieldKind::Money);
        limit.page = 1;
        d.fields << limit;
        // Which of the goods' level prices a delivery starts from.
        MasterField level = text("PriceLevel", "价格等级：", 1);
        // The choices follow the order priceLevels returns, taken by name.
        for (const PriceLevel& priceLevel : priceLevels())
            level.choices << priceLevel.name;
        d.fields << level;
        d.rowCommand = RowCommand{"专用价格", "此客户的专用价格", "TFrmCustPrice", "请先选择客户！"};
    }
    d.columns = {{"Cust_No", "客户编码", 10},     {"Cust_Name", "客户名称", 20}, {"LianXR", "联系人", 6},
                 {"TelNo", "电话", 12},           {"ShouJiNo", "手机", 12},      {"ChuanZhen", "传真", 12},
                 {"PostNo", "邮政编码", 8},       {"AddRess", "地址", 20},       {"BankName", "开户银行", 20},
                 {"BankAccount", "银行帐号", 20}, {"TaxNo", "纳税号", 20},       {"Remark", "备注", 20},
                 {"Email", "Email", 20},          {"Http", "网址", 20},          {"Area_no", "区域编码", 10},
                 {"Area_name", "所属区域", 20}};
    // Fills Area_name in the list from Area_no, since Area_name is not among the fields.
    d.names = {{"Area_name", LookupTable::Area, "Area_no"}};
    // A partner that a bill, a money bill or its ledger names stays, so that
    // none of them loses its counterpart. A customer and a supplier may share a
    // code, so the bills are told apart by their type.
    if (supplier) {
        const char* used = "此供应商编码已经使用不能删除!";
        d.duplicateTests = {test("AreaGongYingView", "Area_no", "此供应商编码已经存在!")};
        d.usageTests = {test("CRBillM", "Cust_No", used, " AND substr(BillNo,1,2) IN ('CG','CT','CD')"),
                        test("ShouFuKBill", "Cust_No", used, " AND substr(BillNo,1,2) = 'FK'"),
                        test("YingFuZKMXZ", "Cust_No", used)};
        d.changed = {LookupTable::Supplier};
    } else {
        const char* used = "此客户编码已经使用不能删除!";
        d.duplicateTests = {test("AreaCustView", "Area_no", "此客户编码已经存在!")};
        d.usageTests = {test("CRBillM", "Cust_No", used, " AND substr(BillNo,1,2) IN ('FH','XT','XD')"),
                        test("ShouFuKBill", "Cust_No", used, " AND substr(BillNo,1,2) = 'SK'"),
                        test("YingShouZKMXZ", "Cust_No", used)};
        d.changed = {LookupTable::Cust};
        d.ownedRows = {{"CustPrice", "Cust_No"}};
    }
    d.tree = areaTree();
    // The print headers follow the window, while the list columns above always read 客户编码 and 客户名称.
    const char* first = supplier ? "供应商编码" : "客户编码";
    const char* second = supplier ? "供应商名称" : "客户名称";
    d.print = ListPrint{supplier ? "FrmGongYing" : "FrmCust",
                        supplier ? "供应商档案表" : "客户档案表",
                        {{"Cust_No", first, 12},
                         {"Cust_Name", second, 30},
                         {"LianXR", "联系人", 8},
                         {"TelNo", "电话", 14},
                         {"ChuanZhen", "传真", 14},
                         {"AddRess", "地址", 30}}};
    d.search = supplier ? SearchKind::Supplier : SearchKind::Cust;
    return d;
}

// Every code table generates its codes and shows code, name and remark. Only the remark header
// differs between callers.
MasterDef codeTable(const char* key, const char* caption, const char* table, const char* code,
                    const char* name, const char* codeLabel, const char* nameLabel,
                    const char* remarkHeader = "备注") {
    MasterDef d =
        base(key, caption, MasterFamily::CodeTable, table, code, name, CodeRule::Generated, codeLabel);
    d.fields = {text(code, codeLabel), text(name, nameLabel), text("Remark", "备  注：")};
    d.columns = {{d.codeColumn, d.codeLabel, 10},
                 {d.nameColumn, QString::fromUtf8(nameLabel), 20},
                 {"Remark", QString::fromUtf8(remarkHeader), 30}};
    return d;
}

MasterDef users() {
    // Users are a code table whose codes are typed rather than generated.
    MasterDef d = base("TFrmUsers", "操作员及权限维护", MasterFamily::CodeTable, "Users", "UserId",
                       "User_name", CodeRule::Typed, "操作员编码");
    d.fields = {text("UserId", "操作员编码"), text("User_name", "操作员名称")};
    // One flag per right that has a check box; N7 is granted in the database only.
    for (const RightDef& right : rightsTable()) {
        if (right.checkBoxes.isEmpty())
            continue;
        MasterField flag;
        flag.column = right.column;
        // One flag can stand for several check boxes; its label joins their texts with 、.
        flag.label = right.checkBoxes.join(u'、');
        flag.kind = FieldKind::Flag;
        d.fields << flag;
    }
    d.columns = {{"UserId", "操作员编码", 10}, {"User_name", "操作员名称", 20}};
    d.duplicateTests = {test("Users", "UserId", "此用户编码已经存!")};
    d.usageTests = {test("CRBillM", "MakeBill", "此用户名称已经使用不能删除!", "  ", "User_name"),
                    test("ShouFuKBill", "MakeBill", "此用户名称已经使用不能删除!", "  ", "User_name")};
    // The row with this code can't be edited or deleted through the window, as the two texts say.
    d.protectedCode = "0001";
    d.protectedEditText = "此用户是系统内置超级用户不能修改!，只能修改它的密码";
    d.protectedDeleteText = "此用户是系统内置超级用户不能删除!，只能修改它的密码";
    // keepLastRow and checkCodeLength are set only here. The length test's text asks for 4-digit
    // codes.
    d.keepLastRow = true;
    d.checkCodeLength = true;
    d.codeLengthText = "此用户编码长度不对，编码长度应该符合编码级数为4位编码";
    return d;
}

// Built once, and the list order here is the order masterDefs returns.
QList<MasterDef> buildDefs() {
    MasterDef stock =
        codeTable("TFrmStock", "仓库编码维护", "stockCode", "Stock_no", "Stock_name", "仓库编码", "仓库名称");
    // The receiving warehouse of a transfer stands in its Cust_No.
    stock.usageTests = {
        test("CRBillM", "Stock_no", "此仓库编码已经使用不能删除!"),
        test("CRBillM", "Cust_No", "此仓库编码已经使用不能删除!", " AND substr(BillNo,1,2) = 'DB'")};
    stock.changed = {LookupTable::Stock};

    MasterDef unit =
        codeTable("TFrmUnit", "单位编码维护", "unit", "Unit_no", "Unit_name", "单位编码", "单位名称");
    // The unit table keys its rows by 编号, not by Unit_no; the code and sort columns stay Unit_no.
    unit.rowKey = "编号";

    MasterDef payMethods = codeTable("TFrmSFkCode", "收付款方式编码维护", "SFkCode", "ShouFu_No",
                                     "ShouFu_Name", "收付款编码", "收付款名称");
    payMethods.changed = {LookupTable::PayMethod};

    MasterDef salesmen = codeTable("TFrmYeWuYuan", "业务员编码维护", "YeWuYuan", "YeWuYuan_No",
                                   "YeWuYuan_Name", "业务员编码", "业务员名称");
    // No lookup table is refreshed for units or stock-less tables beyond those set in changed.
    salesmen.usageTests = {test("CRBillM", "YeWuYuan_No", "此YeWuYuan_No已经使用不能删除!")};
    salesmen.changed = {LookupTable::Salesman};

    MasterDef employees = codeTable("TFrmYuanGong", "公司员工编码维护", "YuanGong", "YuanGong_No",
                                    "YuanGong_Name", "员工编码", "员工名称", "备     注");
    employees.changed = {LookupTable::Employee};

    return {goodsTypes(), goods(),    areas(),  partners(false), partners(true), unit,
            stock,        payMethods, salesmen, employees,       users()};
}

} // namespace

// Case-insensitive, first match wins, and nullptr when no field matches. The pointer stays valid
// while the definition does, which for masterDefs entries is for the whole program.
const MasterField* MasterDef::field(const QString& column) const {
    for (const MasterField& f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Same search rule as field, over the looked-up name columns.
const NameColumn* MasterDef::nameColumnOf(const QString& name) const {
    for (const NameColumn& n : names)
        if (n.name.compare(name, Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

// Code first, then the parent, then the fields, skipping empty names and case-insensitive repeats.
// For goods this yields Goods_no, GoodsType_no, Goods_name, UnitSpec, Unit_name, Price and so on;
// the fields' own Goods_no and GoodsType_no are skipped.
QStringList MasterDef::storedColumns() const {
    QStringList columns{codeColumn};
    auto add = [&columns](const QString& column) {
        if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    };
    add(parentColumn);
    for (const MasterField& f : fields)
        add(f.column);
    return columns;
}

const QList<MasterDef>& masterDefs() {
    // A function-local static, built on the first call; C++11 makes that initialisation
    // thread-safe.
    static const QList<MasterDef> defs = buildDefs();
    return defs;
}

const MasterDef& masterDef(const QString& key) {
    for (const MasterDef& d : masterDefs())
        if (d.key == key)
            return d;
    // The key must match exactly, case included. An unknown key throws std::invalid_argument
    // rather than returning a default.
    throw std::invalid_argument("no master-data window " + key.toStdString());
}

QString plainLabel(const QString& label) {
    // Removes whitespace, ASCII colons and full-width colons, so "单    位：" becomes "单位".
    static const QRegularExpression padding(QStringLiteral("[\\s:：]"));
    return QString(label).remove(padding);
}

} // namespace qv
