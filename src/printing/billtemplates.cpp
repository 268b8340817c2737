/*
 * Builds the built-in print layout of each bill type in code. A goods bill gets a page header with
 * title, captions and names, and a detail band with one boxed cell per column bound to
 * DBPipelineD. It also gets a page footer with totals, company labels, signatures and a page
 * counter. SK and FK get a single header band bound to DBPipelineM. Fields and labels are bound by
 * the same source and label names that billprint fills, so the two files must agree.
 */
#include "printing/billtemplates.h"

#include "core/billtypes.h"
#include "core/money.h"
#include "printing/billprint.h"

#include <QHash>

namespace qv::layout {

namespace {

// Page margin, detail row height and body point size, in the template's own units.
constexpr double kMargin = 6.35;
constexpr double kRow = 6.9;
constexpr double kBodyFont = 9;

struct GoodsLayout {
    const char* title;
    const char* stockLabel;   // empty: none
    const char* partnerLabel; // empty: none
};

// Title and the captions of the stock and partner fields, per type code.
const QHash<QString, GoodsLayout>& goodsLayouts() {
    static const QHash<QString, GoodsLayout> layouts = {
        {"CG", {"采 购 进 货 单", "收货仓库：", "供 应 商："}},
        {"CT", {"采 购 退 货 单", "出货仓库：", "供 应 商："}},
        {"FH", {"销 售 发 货 单", "出货仓库：", "客户名称："}},
        {"XT", {"销 售 退 货 单", "退入仓库：", "客户名称："}},
        {"LL", {"领  料  单", "领料仓库：", "领料人："}},
        {"TL", {"退  料  单", "退料仓库：", "退料人："}},
        {"RK", {"产 品 进 仓 单", "仓    库：", ""}},
        {"DB", {"仓 库 调 拨 单", "调出仓库：", "调入仓库："}},
        {"PD", {"仓 库 盘 点 单", "盘点仓库：", ""}},
        {"TJ", {"货 品 调 价 单", "", ""}},
        {"CD", {"采 购 订 单", "收货仓库：", "供 应 商："}},
        {"XD", {"销 售 订 单", "出货仓库：", "客户名称："}},
    };
    return layouts;
}

FontSpec font(double size, bool bold = false) {
    FontSpec f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// Every factory starts from a Text item in the body font. Fields and labels keep its rectangle,
// alignment and font and change only their kind and binding.
Item text(const QString& value, double x, double y, double w, double h, HAlign align = HAlign::Left,
          FontSpec f = font(kBodyFont)) {
    Item i;
    i.kind = ItemKind::Text;
    i.text = value;
    i.rect = QRectF(x, y, w, h);
    i.align = align;
    i.font = f;
    return i;
}

Item field(const QString& source, const QString& name, double x, double y, double w, double h,
           HAlign align = HAlign::Left) {
    Item i = text({}, x, y, w, h, align);
    i.kind = ItemKind::Field;
    i.source = source;
    i.field = name;
    return i;
}

Item label(const QString& name, double x, double y, double w, double h, HAlign align = HAlign::Left) {
    Item i = text({}, x, y, w, h, align);
    i.kind = ItemKind::Label;
    i.name = name;
    return i;
}

Item boxed(Item i) {
    i.border = true;
    return i;
}

NumberFormat money() {
    NumberFormat f;
    f.decimals = 2;
    f.thousands = true;
    return f;
}

struct Column {
    QString title;
    QString field;
    double width;
    bool number;
};

// Both layouts share the seven widths index by index, and goodsBillTemplate puts its totals under
// columns 5 and 6. For TJ the column after AvgPrice is bound to Qty, which billprint treats as a
// cost for that type.
QList<Column> goodsColumns(const QString& type, bool atCost) {
    const double widths[] = {25, 58, 24, 14, 24, 24, 28.3};
    // atCost is true for bill types that are not trade types: they print the line's average cost
    // in the entered unit instead of its price.
    const QString price = atCost ? QStringLiteral("成本价") : QStringLiteral("单价");
    // In the unit each line was entered in.
    const QString priceField = atCost ? QStringLiteral("LineAvgPrice") : QStringLiteral("LinePrice");
    if (type == u"TJ")
        return {{"货品编码", "Goods_no", widths[0], false}, {"货品名称", "Goods_name", widths[1], false},
                {"规格", "UnitSpec", widths[2], false},     {"单位", "Unit_name", widths[3], false},
                {"原加权价", "AvgPrice", widths[4], true},  {"新加权价", "Qty", widths[5], true},
                {"备注", "Remark", widths[6], false}};
    return {{"货品编码", "Goods_no", widths[0], false},
            {"货品名称", "Goods_name", widths[1], false},
            {"规格", "UnitSpec", widths[2], false},
            {"单位", "LineUnit", widths[3], false},
            {price, priceField, widths[4], true},
            {type == u"PD" ? QStringLiteral("盈亏数量") : QStringLiteral("数量"), "LineQty", widths[5], true},
            {"金额", "Amt", widths[6], true}};
}

LayoutTemplate goodsBillTemplate(const QString& type, const GoodsLayout& spec) {
    const QString M = QStringLiteral("DBPipelineM");
    const QString D = QStringLiteral("DBPipelineD");
    LayoutTemplate t;
    t.name = billTemplateName(type);
    t.page = PageSetup{210, 127, kMargin, kMargin, kMargin, 6.5};
    const double width = t.page.contentWidth();

    // The header band is 35.8 high, and its last kRow holds the column titles at 35.8 - kRow =
    // 28.9, so they sit right on top of the detail rows.
    Band header{BandKind::PageHeader, 35.8, {}};
    header.items << text(QString::fromUtf8(spec.title), 0, 0, width, 10, HAlign::Center, font(22, true));
    header.items << text("开单日期：", 0, 12, 18, 6) << field(M, "MakeDate", 18, 12, 32, 6);
    header.items << text("单 据 号：", 52, 12, 18, 6) << field(M, "BillNo", 70, 12, 50, 6);
    // An empty caption fails this test on its first character, so the whole caption and field pair
    // is left out: TJ has neither pair, and RK and PD have no partner pair.
    if (*spec.stockLabel)
        header.items << text(QString::fromUtf8(spec.stockLabel), 122, 12, 20, 6)
                     << field(M, "Stock_name", 142, 12, width - 142, 6);
    if (*spec.partnerLabel)
        header.items << text(QString::fromUtf8(spec.partnerLabel), 0, 19, 18, 6)
                     << field(M, "Cust_Name", 18, 19, 80, 6);
    // Only FH shows the delivery address and, at the top right beside the title, the XSFHLX field
    // that goodsBillPrintData computes only for FH.
    if (type == u"FH") {
        header.items << text("送货地址：", 100, 19, 18, 6) << field(M, "SHAddress", 118, 19, width - 118, 6);
        header.items << text("销售类型：", 150, 2, 18, 6) << field(M, "XSFHLX", 168, 2, width - 168, 6);
    }

    Band detail{BandKind::Detail, kRow, {}};
    double x = 0;
    const QList<Column> columns = goodsColumns(type, !isTradeBillType(type));
    for (const Column& c : columns) {
        header.items << boxed(text(c.title, x, 35.8 - kRow, c.width, kRow, HAlign::Center));
        // Each title and its cell share x and width, so the title sits exactly over its column;
        // numeric cells are right-aligned.
        Item cell = boxed(field(D, c.field, x, 0, c.width, kRow, c.number ? HAlign::Right : HAlign::Left));
        // Amt and every field ending in Price get two decimals with thousands separators, and so
        // does TJ's Qty.
        if (c.field == u"Amt" || c.field.endsWith(u"Price"))
            cell.format = money();
        if (c.field == u"Qty" && type == u"TJ")
            cell.format = money();
        detail.items << cell;
        x += c.width;
    }

    // Totals sit under the quantity and amount columns.
    const double qtyX =
        columns[0].width + columns[1].width + columns[2].width + columns[3].width + columns[4].width;
    Band footer{BandKind::PageFooter, 30, {}};
    footer.items << boxed(text("合   计", 0, 0, qtyX, kRow, HAlign::Center));
    // TJ totals only its Qty column, leaves an empty box under Remark, and prints no amount in
    // words.
    if (type == u"TJ") {
        footer.items << boxed(label(kLabelQtyTotal, qtyX, 0, columns[5].width, kRow, HAlign::Right));
        footer.items << boxed(text({}, qtyX + columns[5].width, 0, columns[6].width, kRow));
    } else {
        footer.items << boxed(label(kLabelQtyTotal, qtyX, 0, columns[5].width, kRow, HAlign::Right));
        footer.items << boxed(
            label(kLabelAmountTotal, qtyX + columns[5].width, 0, columns[6].width, kRow, HAlign::Right));
        footer.items << text("金额大写", 0, 8, 16, 6) << label(kLabelAmountInWords, 16, 8, 100, 6);
    }
    footer.items << text("备   注", 118, 8, 14, 6) << field(M, "Remark", 132, 8, width - 132, 6);
    footer.items << text("单位名称", 0, 14.5, 16, 6) << label(kLabelCompanyName, 16, 14.5, 82, 6);
    footer.items << text("地址电话", 100, 14.5, 16, 6)
                 << label(kLabelCompanyAddressTel, 116, 14.5, width - 116, 6);
    footer.items << text("用户签名：", 0, 22, 18, 6) << text("仓管：", 45, 22, 12, 6);
    footer.items << text("业务员：", 75, 22, 14, 6) << field(M, "YeWuYuan_Name", 89, 22, 26, 6);
    footer.items << text("开单：", 117, 22, 11, 6) << field(M, "MakeBill", 128, 22, 26, 6);
    Item page = text({}, 155, 22, width - 155, 6, HAlign::Right);
    page.kind = ItemKind::PageNumber;
    page.text = QStringLiteral("第 {page} 页 共 {pages} 页");
    footer.items << page;

    t.bands = {header, detail, footer};
    return t;
}

LayoutTemplate moneyBillTemplate(const QString& type) {
    const QString M = QStringLiteral("DBPipelineM");
    const bool receipt = type == u"SK";
    LayoutTemplate t;
    t.name = billTemplateName(type);
    // A shorter slip with one band, whose height is the page's whole content height.
    t.page = PageSetup{210, 80, kMargin, kMargin, kMargin, kMargin};
    const double width = t.page.contentWidth();
    const double half = width / 2;
    // Each value starts right after its caption, inside its half of the page.
    const double captionWidth = 27; // "开户银行及帐号" in 9 point

    Band header{BandKind::PageHeader, t.page.contentHeight(), {}};
    header.items << text(receipt ? "销 售 收 款 单" : "采 购 付 款 单", 0, 0, width, 10, HAlign::Center,
                         font(18, true));
    // Places a caption and value in the left half and, when a right caption is given, another pair
    // starting at half.
    auto row = [&](double y, const QString& leftCaption, Item leftValue, const QString& rightCaption,
                   Item rightValue) {
        header.items << text(leftCaption, 0, y, captionWidth, 6) << leftValue;
        if (!rightCaption.isEmpty())
            header.items << text(rightCaption, half, y, captionWidth, 6) << rightValue;
    };
    // Built before the rows because the last row passes it by value; it is the only item here with
    // money formatting.
    Item amount = field(M, "Amt", half + captionWidth, 47, half - captionWidth, 6);
    amount.format = money();
    row(12, "制单日期", field(M, "MakeDate", captionWidth, 12, half - captionWidth, 6), "单 据 号",
        field(M, "BillNo", half + captionWidth, 12, half - captionWidth, 6));
    row(19, receipt ? "客户名称" : "供 应 商",
        field(M, "Cust_Name", captionWidth, 19, half - captionWidth, 6), receipt ? "收款方式" : "付款方式",
        field(M, "ShouFu_Name", half + captionWidth, 19, half - captionWidth, 6));
    row(26, "票    号", field(M, "原始单据", captionWidth, 26, half - captionWidth, 6), "制    单",
        field(M, "MakeBill", half + captionWidth, 26, half - captionWidth, 6));
    row(33, "单位名称", label(kLabelCompanyName, captionWidth, 33, half - captionWidth, 6), "地址电话",
        label(kLabelCompanyAddressTel, half + captionWidth, 33, half - captionWidth, 6));
    row(40, "税务登记号", label(kLabelCompanyTaxNo, captionWidth, 40, half - captionWidth, 6),
        "开户银行及帐号", label(kLabelCompanyBankAccount, half + captionWidth, 40, half - captionWidth, 6));
    row(47, "金额大写", field(M, "RMBDX", captionWidth, 47, half - captionWidth, 6), "金额小写", amount);
    row(54, "备    注", field(M, "Remark", captionWidth, 54, width - captionWidth, 6), {}, {});
    t.bands = {header};
    return t;
}

} // namespace

LayoutTemplate defaultBillTemplate(const QString& typeCode) {
    // Any code other than SK or FK is laid out as a goods bill, looked up by its type code.
    if (typeCode == u"SK" || typeCode == u"FK")
        return moneyBillTemplate(typeCode);
    return goodsBillTemplate(typeCode, goodsLayouts().value(typeCode));
}

QStringList billTemplateTypes() {
    QStringList types;
    // Follows the order of billTypeFacts and skips types without a template name.
    for (const BillTypeFacts& facts : billTypeFacts())
        if (!facts.templateName.isEmpty())
            types << facts.prefix;
    return types;
}

} // namespace qv::layout
