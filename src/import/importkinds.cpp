/*
 * Defines each import kind once: its title, target table, rights column, field list and length of
 * generated codes. The fields drive both the downloadable template and the database write.
 * `field()` builds each column from UTF-8 literals. Goods gets two extra groups of further-unit
 * columns appended after its own fields. Customers extend the partner definition shared with
 * suppliers by one price-level column. All kinds live in one function-local static list, and the
 * lookups scan it or a kind's fields linearly, returning the first match. `captionKey` normalises
 * a caption so a file's header can be matched against field captions and aliases.
 */
#include "import/importkinds.h"

#include "goodsbills/lineprices.h"

#include <stdexcept>

namespace qv::import {

namespace {

// Only caption through example are always given; `required` defaults to false and `aliases` to
// none. `choices` and `unitGroup` keep the struct defaults, so every field built here starts as a
// column of the kind's own table.
ImportField field(const char* caption, const char* column, FieldType type, int width, const char* note,
                  const char* example, bool required = false, QStringList aliases = {}) {
    ImportField f;
    f.caption = QString::fromUtf8(caption);
    f.column = QString::fromUtf8(column);
    f.type = type;
    f.width = width;
    f.note = QString::fromUtf8(note);
    f.example = QString::fromUtf8(example);
    f.required = required;
    f.aliases = std::move(aliases);
    return f;
}

// Shared by every Code column, the goods, category, customer and supplier kinds alike.
const char* kCodeNote = "可以留空：留空时按编码规则取下一个编码；已存在的编码按所选方式更新或跳过";

// The columns of further unit n, filling GoodsUnit. The template's example
// row leaves them empty: a unit of its own would have to exist in every
// company for the example to import.
QList<ImportField> unitGroup(int n) {
    // Examples stay empty, so the template's example row leaves both unit groups blank.
    QList<ImportField> fields = {
        field("单位", "Unit_name", FieldType::Unit, 20,
              "又一个单位的名称（如 箱），须是计量单位资料中已有的，不能与基本单位相同；可以留空", ""),
        field("换算", "Factor", FieldType::Factor, 0,
              "1个该单位等于多少个基本单位（如 24），大于0且不等于1；填了单位就必填", ""),
        field("条码", "BarCode", FieldType::Barcode, 30,
              "该单位的条码，可以留空；不能与其他货品或单位的条码、其他货品的编码相同", ""),
        field("进价", "InPrice", FieldType::Money, 0, "该单位的进价，可以留空：留空按基本单位的价格乘以换算",
              ""),
        field("售价", "OutPrice", FieldType::Money, 0, "该单位的售价，可以留空：留空按销售价乘以换算", ""),
    };
    // The captions get the group number while the column names do not. For n = 2, "单位" becomes
    // "单位2" but the column stays "Unit_name". `unitGroup` = n is what keeps these fields out of
    // the kind's own INSERT and lets `fieldOfUnit` tell the groups apart.
    for (ImportField& f : fields) {
        f.caption += QString::number(n);
        f.unitGroup = n;
    }
    return fields;
}

// Goods: 13 columns of the goods table, then groups 2 and 3 of five columns each, 23 fields in
// all; generated codes are 6 characters long.
ImportKindDef goods() {
    ImportKindDef d{
        ImportKind::Goods,
        QStringLiteral("货品档案"),
        QStringLiteral("goods"),
        QStringLiteral("N9"),
        {field("货品编码", "Goods_no", FieldType::Code, 20, kCodeNote, "010001", true),
         field("货品名称", "Goods_name", FieldType::Name, 100, "必填", "羊角锤", true),
         field("规格", "UnitSpec", FieldType::Text, 20, "", "500g"),
         field("单位", "Unit_name", FieldType::Unit, 20, "计量单位的名称，须是计量单位资料中已有的", "把"),
         field("货品类别", "GoodsType_no", FieldType::TreeNode, 8,
               "类别编码，或从顶层写起的类别名称路径（如 五金/手动工具），没有的类别自动新建；新货品必填",
               "五金/手动工具", false, {"类别编码", "货品类别编码"}),
         field("销售价", "Price", FieldType::Money, 0, "数字，不能为负，保留两位小数", "25.5", false,
               {"单价"}),
         field("零售价", "RetailPrice", FieldType::Money, 0,
               "零售价等级客户的价格，数字，不能为负；0为按销售价", "28"),
         field("批发价", "WholesalePrice", FieldType::Money, 0,
               "批发价等级客户的价格，数字，不能为负；0为按销售价", "22"),
         field("会员价", "MemberPrice", FieldType::Money, 0,
               "会员价等级客户的价格，数字，不能为负；0为按销售价", "24"),
         field("最高库存", "StockMax", FieldType::Number, 0, "数字，不能为负", "100"),
         field("最低库存", "StockMin", FieldType::Number, 0, "数字，不能为负，不能大于最高库存", "10"),
         field("备注", "Remark", FieldType::Text, 50, "", ""),
         field("条码", "BarCode", FieldType::Barcode, 30,
               "基本单位的条码，可以留空；不能与其他货品或单位的条码、其他货品的编码相同", "6901234567885")},
        6};
    // Appended after the own columns, so a lookup by column name such as "BarCode" finds the base
    // unit's field before either group's.
    for (int n = kFirstUnitGroup; n <= kLastUnitGroup; ++n)
        d.fields << unitGroup(n);
    return d;
}

// Categories: generated codes are 4 characters. The code example is empty, so the template's
// example row takes the next code. The parent may name a category that appears earlier in the same
// file.
ImportKindDef goodsTypes() {
    return {
        ImportKind::GoodsTypes,
        QStringLiteral("货品类别"),
        QStringLiteral("GoodsType"),
        QStringLiteral("N13"),
        {field("货品类别编码", "GoodsType_no", FieldType::Code, 8, kCodeNote, "", true, {"类别编码"}),
         field("货品类别名称", "GoodsType_name", FieldType::Name, 30, "必填", "手动工具", true, {"类别名称"}),
         field("上级类别", "Prevno", FieldType::TreeNode, 20,
               "上级类别的编码或名称路径（如 五金），可以是本文件前面的行；留空为顶层类别", "五金", false,
               {"上级类别编码", "上级类别名称"}),
         field("备注", "Remark", FieldType::Text, 50, "", "")},
        4};
}

// One definition for both partner kinds. The kind, title, table, rights column and examples
// differ, and the phone, fax and bank-name widths swap between 20 and 100. The column names
// (`Cust_No`, `Cust_Name`, …) are the same for both.
ImportKindDef partners(bool supplier) {
    const char* code = supplier ? "供应商编码" : "客户编码";
    const char* name = supplier ? "供应商名称" : "客户名称";
    // The supplier list is captioned like the customer list, so its export
    // comes back under the customer captions.
    const QStringList codeAliases = supplier ? QStringList{"客户编码"} : QStringList{};
    // Suppliers also accept the plain caption "名称".
    const QStringList nameAliases = supplier ? QStringList{"名称", "客户名称"} : QStringList{};
    return {supplier ? ImportKind::Suppliers : ImportKind::Customers,
            QString::fromUtf8(supplier ? "供应商" : "客户"),
            QString::fromUtf8(supplier ? "GongYing" : "Cust"),
            QString::fromUtf8(supplier ? "N65" : "N46"),
            {field(code, "Cust_No", FieldType::Code, 20, kCodeNote, supplier ? "G0001" : "K0001", true,
                   codeAliases),
             field(name, "Cust_Name", FieldType::Name, 100, "必填", supplier ? "华东五金厂" : "东方商贸公司",
                   true, nameAliases),
             field("所属区域", "Area_no", FieldType::TreeNode, 20,
                   "区域编码，或从顶层写起的区域名称路径（如 华东/上海），没有的区域自动新建", "华东/上海",
                   false, {"区域编码"}),
             field("联系人", "LianXR", FieldType::Text, 20, "", "张三"),
             field("电话", "TelNo", FieldType::Text, supplier ? 100 : 20, "", "021-12345678", false,
                   {"联系电话"}),
             field("手机", "ShouJiNo", FieldType::Text, 100, "", "13800000000"),
             field("传真", "ChuanZhen", FieldType::Text, supplier ? 20 : 100, "", ""),
             field("邮政编码", "PostNo", FieldType::Text, 20, "", "200000", false, {"邮编"}),
             field("地址", "AddRess", FieldType::Text, 100, "", "上海市中山路1号"),
             field("开户银行", "BankName", FieldType::Text, supplier ? 100 : 20, "", ""),
             field("银行帐号", "BankAccount", FieldType::Text, 100, "", ""),
             field("纳税号", "TaxNo", FieldType::Text, 100, "", ""),
             field("Email", "Email", FieldType::Text, 100, "", ""),
             field("网址", "Http", FieldType::Text, 100, "", ""),
             field("备注", "Remark", FieldType::Text, 100, "", "")},
            6};
}

// Customers besides: the price level their deliveries start from.
ImportKindDef customers() {
    // The price level goes last, after all partner columns, so the customer template ends with it.
    ImportKindDef d = partners(false);
    ImportField level =
        field("价格等级", "PriceLevel", FieldType::Text, 10, "零售价、批发价或会员价，可以留空", "批发价");
    // The allowed values come from `priceLevels()`' names, not from the note text. A blank cell is
    // allowed besides these.
    for (const PriceLevel& priceLevel : priceLevels())
        level.choices << priceLevel.name;
    d.fields << level;
    return d;
}

// Opening stock has no table, no Code field and a code length of 0, since its rows become receipt
// bills. `codeField()` returns -1 for this kind.
ImportKindDef openingStock() {
    return {ImportKind::OpeningStock,
            QStringLiteral("期初库存"),
            QString(),
            QStringLiteral("JIzhang"),
            {field("仓库", "Stock_no", FieldType::Warehouse, 20, "仓库的编码或名称，须是仓库资料中已有的",
                   "0001", true, {"仓库编码", "仓库名称"}),
             field("货品编码", "Goods_no", FieldType::ExistingGoods, 20, "须是货品资料中已有的货品", "010001",
                   true),
             field("数量", "Qty", FieldType::Quantity, 0, "数字，大于0", "50", true),
             field("成本价", "AvgPrice", FieldType::Number, 0, "单位成本，数字，不能为负", "18.6", true,
                   {"单位成本"}),
             field("备注", "Remark", FieldType::Text, 20, "", "")},
            0};
}

// A customer's own prices, keyed by customer and goods item: a pair already
// priced is updated or skipped as the window's choice says.
ImportKindDef custPrices() {
    // Keyed by the customer and goods pair rather than a code: no Code field, code length 0.
    return {ImportKind::CustPrices,
            QStringLiteral("客户价格"),
            QStringLiteral("CustPrice"),
            QStringLiteral("N46"),
            {field("客户编号", "Cust_No", FieldType::ExistingCust, 20, "须是客户档案中已有的客户", "K0001",
                   true, {"客户编码"}),
             field("商品编号", "Goods_no", FieldType::ExistingGoods, 20, "须是货品资料中已有的货品", "010001",
                   true, {"货品编码"}),
             field("专用价格", "Price", FieldType::Money, 0, "数字，不能为负，最多4位小数", "23.5", true)},
            0};
}

} // namespace

// The first Code-typed field; -1 for opening stock and customer prices.
int ImportKindDef::codeField() const {
    return fieldOf(FieldType::Code);
}

// The first field of the type, -1 when none. With goods, `fieldOf(Unit)` returns the base unit,
// not group 2's.
int ImportKindDef::fieldOf(FieldType type) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].type == type)
            return i;
    return -1;
}

// Unit-group columns repeat the base column names, so for goods this returns the base field.
int ImportKindDef::fieldOfColumn(const QString& column) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].column == column)
            return i;
    return -1;
}

// Group 0 matches the kind's own columns, so `fieldOfUnit(0, "BarCode")` finds the base barcode
// too.
int ImportKindDef::fieldOfUnit(int group, const QString& column) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].unitGroup == group && fields[i].column == column)
            return i;
    return -1;
}

// Built once on the first call and shared afterwards. Each `ImportKindDef` returned by
// `importKind` refers into this list.
const QList<ImportKindDef>& importKinds() {
    static const QList<ImportKindDef> kinds = {goods(),        goodsTypes(),   customers(),
                                               partners(true), openingStock(), custPrices()};
    return kinds;
}

// Every enumerator has an entry, so only a value outside the enumeration reaches the throw.
const ImportKindDef& importKind(ImportKind kind) {
    for (const ImportKindDef& d : importKinds())
        if (d.kind == kind)
            return d;
    throw std::invalid_argument("unknown import kind");
}

// Drops every whitespace character and U+3000 anywhere in the caption, not only at the ends. Then
// strips trailing colons and lowercases. Example: "E mail ：" → "Email：" → "Email" → "email".
QString captionKey(const QString& caption) {
    QString key;
    for (QChar c : caption)
        if (!c.isSpace() && c != QChar(0x3000))
            key += c;
    // A loop, so repeated colons all go: "编码::" → "编码". Both ASCII ':' and full-width U+FF1A
    // count.
    while (key.endsWith(u':') || key.endsWith(QChar(0xFF1A)))
        key.chop(1);
    return key.toLower();
}

} // namespace qv::import
