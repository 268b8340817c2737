/*
 * Builds the statement layout in code from a StatementPrint. The page header holds fixed items and
 * caption/value pairs, followed by the column captions. The detail band holds one boxed cell per
 * column, and the summary puts a totals row under the columns that carry totals. The footer shows
 * the print date and page number. Column widths come from character counts, and one span table
 * shared by the detail cells and the totals row keeps both aligned.
 */
#include "printing/statementtemplate.h"

#include <QHash>
#include <algorithm>

namespace qv::layout {

namespace {

constexpr double kMargin = 10;
constexpr double kRow = 6.5;
constexpr double kLine = 6;
constexpr double kBodyFont = 9;
constexpr double kCellFont = 7.5;

const QString kMaster = QStringLiteral("DBPipelineM");
const QString kDetail = QStringLiteral("DBPipelineD");

// Small builders that set only what the statement needs and leave every other Item field at its
// default.
Item item(ItemKind kind, const QRectF& rect, double pointSize = kBodyFont, bool bold = false) {
    Item i;
    i.kind = kind;
    i.rect = rect;
    i.font.pointSize = pointSize;
    i.font.bold = bold;
    return i;
}

Item text(const QString& value, const QRectF& rect, HAlign align = HAlign::Left, double pointSize = kBodyFont,
          bool bold = false) {
    Item i = item(ItemKind::Text, rect, pointSize, bold);
    i.text = value;
    i.align = align;
    return i;
}

// These fields always read the master source; detail cells set their own source.
Item field(const QString& name, const QRectF& rect, HAlign align = HAlign::Left, double pointSize = kBodyFont,
           bool bold = false) {
    Item i = item(ItemKind::Field, rect, pointSize, bold);
    i.source = kMaster;
    i.field = name;
    i.align = align;
    return i;
}

// Two decimals with thousands separators, which formatNumber hands to formatMoney.
NumberFormat moneyFormat() {
    NumberFormat f;
    f.decimals = 2;
    f.thousands = true;
    return f;
}

Item moneyField(const QString& name, const QRectF& rect, HAlign align = HAlign::Left) {
    Item i = field(name, rect, align);
    i.format = moneyFormat();
    return i;
}

// A zero-height rect turns the Line item into a horizontal rule of the given width.
Item underline(double x, double y, double width) {
    Item i = item(ItemKind::Line, QRectF(x, y, width, 0));
    i.lineWidth = 0.2;
    return i;
}

} // namespace

LayoutTemplate statementLayout(const StatementPrint& print) {
    LayoutTemplate t;
    t.name = print.templateName;
    // A4 with 10 mm margins gives a content width of 190 mm and a half of 95 mm.
    t.page = PageSetup{210, 297, kMargin, kMargin, kMargin, kMargin};
    const double width = t.page.contentWidth();
    const double half = width / 2;

    // The header height starts at 0 and is set once the column captions are placed below the other
    // items.
    Band header{BandKind::PageHeader, 0, {}};
    header.items << field("CompanyName", QRectF(0, 0, width, 8), HAlign::Center, 13, true);
    header.items << text(print.title, QRectF(0, 8, width, 10), HAlign::Center, 16, true);
    header.items << field("CompanyAddressTel", QRectF(0, 18, width, 5), HAlign::Center);
    const double captionWidth = 20;
    // Places a caption 20 mm wide and moves the value item just to its right. Value items are
    // built with an empty rect and get their real rect here.
    auto pair = [&](double x, double y, const QString& caption, Item value, double valueWidth) {
        header.items << text(caption, QRectF(x, y, captionWidth, kLine));
        value.rect = QRectF(x + captionWidth, y, valueWidth, kLine);
        header.items << value;
    };
    // On A4, right = 95 + 20 = 115. The right-hand values are then 190 − 115 − 20 = 55 mm wide and
    // the left-hand ones 115 − 20 − 2 = 93 mm, leaving a 2 mm gap.
    const double right = half + 20;
    const double rightWidth = width - right - captionWidth;
    pair(0, 25, print.partnerCaption, field("Cust_Name", {}), right - captionWidth - 2);
    pair(right, 25, print.codeCaption, field("Cust_No", {}), rightWidth);
    pair(0, 31, QStringLiteral("地    址："), field("AddRess", {}), right - captionWidth - 2);
    pair(right, 31, QStringLiteral("电    话："), field("TelNo", {}), rightWidth);
    // DateFrom is 22 mm wide, so the separator sits at 42 mm and DateTo at 48 mm on the same row.
    pair(0, 37, QStringLiteral("对账期间："), field("DateFrom", {}), 22);
    header.items << text(QStringLiteral("至"), QRectF(captionWidth + 22, 37, 6, kLine), HAlign::Center);
    header.items << field("DateTo", QRectF(captionWidth + 28, 37, 22, kLine));
    pair(right, 37, QStringLiteral("期初余额："), moneyField("Opening", {}), rightWidth);

    // Every column counts at least one character, so a zero width still gets room. Example:
    // columns of 10, 20 and 8 characters share 190 mm at 5 mm per character, giving 50, 100 and 40
    // mm. With no columns perChar stays 0 and no cells are made.
    int chars = 0;
    for (const TableColumn& c : print.columns)
        chars += std::max(1, c.chars);
    const double perChar = chars > 0 ? width / chars : 0;
    // The captions start at 44 mm, just below the period row that ends at 37 + 6 = 43.
    const double captionsAt = 44;
    Band detail{BandKind::Detail, kRow, {}};
    QHash<QString, QPair<double, double>> spans; // field -> x, width
    double x = 0;
    for (const TableColumn& c : print.columns) {
        const double w = std::max(1, c.chars) * perChar;
        Item caption = text(c.caption, QRectF(x, captionsAt, w, kRow), HAlign::Center, kCellFont, true);
        caption.border = true;
        header.items << caption;
        Item cell = item(ItemKind::Field, QRectF(x, 0, w, kRow), kCellFont);
        cell.source = kDetail;
        cell.field = c.field;
        cell.border = true;
        // Numeric columns are right-aligned, Money columns get the money format, and only Text
        // columns wrap.
        if (isNumeric(c.format))
            cell.align = HAlign::Right;
        if (c.format == CellFormat::Money)
            cell.format = moneyFormat();
        // A long goods name takes a second line rather than being cut.
        cell.wordWrap = c.format == CellFormat::Text;
        detail.items << cell;
        // Spans are keyed in lower case so the totals fields below match their column regardless
        // of case.
        spans.insert(c.field.toLower(), {x, w});
        x += w;
    }
    // The captions belong to the page header, so the header is 44 + 6.5 = 50.5 mm high and the
    // captions repeat on every page.
    header.height = captionsAt + kRow;

    Band summary{BandKind::Summary, 0, {}};
    // The totals row: a caption up to the first column that carries a total.
    double firstTotal = width;
    for (const QString& f : {print.increaseField, print.decreaseField, print.balanceField})
        if (spans.contains(f.toLower()))
            firstTotal = std::min(firstTotal, spans.value(f.toLower()).first);
    if (firstTotal > 0) {
        Item caption = text(QStringLiteral("本 期 合 计"), QRectF(0, 0, firstTotal, kRow), HAlign::Center,
                            kCellFont, true);
        caption.border = true;
        summary.items << caption;
    }
    // Each totals field is shown as a master value (Increases, Decreases or Closing) under that
    // column's span. A field that names no column is skipped.
    const QList<QPair<QString, QString>> totals = {{print.increaseField, "Increases"},
                                                   {print.decreaseField, "Decreases"},
                                                   {print.balanceField, "Closing"}};
    for (const auto& [column, value] : totals) {
        if (!spans.contains(column.toLower()))
            continue;
        const auto [at, w] = spans.value(column.toLower());
        Item cell = moneyField(value, QRectF(at, 0, w, kRow), HAlign::Right);
        cell.font.pointSize = kCellFont;
        cell.font.bold = true;
        cell.border = true;
        summary.items << cell;
    }
    // Below the totals come the closing balance at 9.5 mm, the notice at 17.5 mm and the
    // confirmation row at 31.5 mm. Each underline sits at the bottom of its text row, and the band
    // ends at 31.5 + 6 + 2 = 39.5 mm.
    double y = kRow + 3;
    summary.items << text(QStringLiteral("期末余额："), QRectF(0, y, captionWidth, kLine), HAlign::Left,
                          kBodyFont, true);
    Item closing = moneyField("Closing", QRectF(captionWidth, y, 50, kLine));
    closing.font.bold = true;
    summary.items << closing;
    y += kLine + 2;
    summary.items << text(QStringLiteral("请核对以上内容，如有不符请于收到后七日内告知。"),
                          QRectF(0, y, width, kLine));
    y += kLine + 8;
    summary.items << text(QString::fromUtf8(kStatementConfirmation), QRectF(0, y, captionWidth, kLine));
    summary.items << underline(captionWidth, y + kLine, 45);
    summary.items << text(QStringLiteral("签名（盖章）："), QRectF(70, y, 26, kLine));
    summary.items << underline(96, y + kLine, 45);
    summary.items << text(QStringLiteral("日期："), QRectF(146, y, 12, kLine));
    // The date rule runs from 158 mm to the right edge, which is 32 mm on A4.
    summary.items << underline(158, y + kLine, width - 158);
    summary.height = y + kLine + 2;

    Band footer{BandKind::PageFooter, kLine, {}};
    footer.items << text(QStringLiteral("打印日期："), QRectF(0, 0, captionWidth, kLine));
    // Its text is whatever the report data's labels hold under PrintDate, and is empty when unset.
    Item date = item(ItemKind::Label, QRectF(captionWidth, 0, 40, kLine));
    date.name = QStringLiteral("PrintDate");
    footer.items << date;
    Item page = item(ItemKind::PageNumber, QRectF(half, 0, width - half, kLine));
    page.text = QStringLiteral("第 {page} 页 共 {pages} 页");
    page.align = HAlign::Right;
    footer.items << page;

    // The order here does not decide placement, because layoutPages looks each band up by kind.
    t.bands = {header, detail, summary, footer};
    return t;
}

} // namespace qv::layout
