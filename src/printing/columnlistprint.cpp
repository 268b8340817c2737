/*
 * Builds the built-in list layout from a ColumnListPrint and the report data that fills it from a
 * DataTable. columnListTemplate stacks the bands in print order: a page header (title, filter
 * lines flowing three to a row, lines of their own, then the boxed column captions), a detail band
 * with one field per column, an optional summary band of total labels, and a footer.
 * columnListData puts the rows under "DBPipelineD" and fills the labels the template names. Both
 * functions build the total labels with totalLabel(field) and the date label with kPrintDateLabel,
 * so those names must stay the same in both.
 */
#include "printing/columnlistprint.h"

namespace qv::layout {

namespace {

constexpr double kMargin = 6.35;
constexpr double kRowHeight = 6.5;
constexpr double kHeaderLine = 6;
constexpr int kLabelsPerLine = 3;

// Sets only kind, rect and font; each caller fills the text, name or field itself.
Item textItem(ItemKind kind, const QRectF& rect, double pointSize = 9, bool bold = false) {
    Item i;
    i.kind = kind;
    i.rect = rect;
    i.font.pointSize = pointSize;
    i.font.bold = bold;
    return i;
}

// Non-numeric formats keep the default alignment. Numeric ones align right, and Money also gets
// two decimals with thousands separators.
void formatFor(Item& cell, CellFormat format) {
    if (!isNumeric(format))
        return;
    cell.align = HAlign::Right;
    if (format == CellFormat::Money) {
        cell.format.decimals = 2;
        cell.format.thousands = true;
    }
}

} // namespace

// The A4 side across the page less both side margins, e.g. 210 − 2 × 6.35 = 197.3 mm in portrait.
double contentWidth(bool landscape) {
    return (landscape ? 297 : 210) - 2 * kMargin;
}

QString totalLabel(const QString& field) {
    return QStringLiteral("Total_") + field;
}

LayoutTemplate columnListTemplate(const ColumnListPrint& print) {
    LayoutTemplate t;
    t.name = print.templateName;
    // Sizes and margins are in mm. The width below comes from this page, so the columns fill
    // exactly the space between the margins.
    t.page = print.landscape ? PageSetup{297, 210, kMargin, kMargin, kMargin, kMargin}
                             : PageSetup{210, 297, kMargin, kMargin, kMargin, kMargin};
    const double width = t.page.contentWidth();

    // Each column gets a share of the width in proportion to its chars, e.g. 10 and 30 chars on
    // 197.3 mm give 49.3 and 148.0 mm.
    int chars = 0;
    for (const TableColumn& c : print.columns)
        chars += c.chars;

    Band header{BandKind::PageHeader, 0, {}};
    Item title = textItem(ItemKind::Text, QRectF(0, 0, width, 11), 16, true);
    title.text = print.title;
    title.align = HAlign::Center;
    header.items << title;

    // The filter lines start 2 mm under the 11 mm title.
    double y = 13;
    const double slot = width / kLabelsPerLine;
    // The lines flow three to a row; a line with an empty caption continues
    // the one before it on the same row (the "到" of a date range).
    int at = 0;
    double x = 0;
    for (int i = 0; i < print.headerLabels.size(); ++i) {
        const HeaderLabel& h = print.headerLabels[i];
        if (h.wholeLine)
            continue;
        // A continuing line is only joined to an earlier slot if one exists; as the first placed
        // line it opens a slot of its own.
        const bool continues = h.continues && at > 0;
        const bool continued = i + 1 < print.headerLabels.size() && print.headerLabels[i + 1].continues;
        if (!continues) {
            x = slot * (at % kLabelsPerLine);
            ++at;
        }
        // at is the number of slots opened so far, so (at − 1) / 3 is the current row; the fourth
        // slot lands on row 1, 6 mm lower.
        const double lineY = y + kHeaderLine * ((at - 1) / kLabelsPerLine);
        const double captionWidth = continues ? 6 : 22;
        Item caption = textItem(ItemKind::Text, QRectF(x, lineY, captionWidth, kHeaderLine));
        caption.text = h.caption;
        caption.align = continues ? HAlign::Center : HAlign::Right;
        // A line sharing its slot gets a 20 mm value. A lone line fills the slot after its 22 mm
        // caption, less 2 mm, e.g. 65.77 − 24 = 41.77 mm in portrait.
        const double valueWidth = continues || continued ? 20 : slot - 24;
        Item value = textItem(ItemKind::Label, QRectF(x + captionWidth, lineY, valueWidth, kHeaderLine));
        value.name = h.name;
        header.items << caption << value;
        x += captionWidth + valueWidth;
    }
    // Rows are rounded up, so four slots take two rows: 12 mm plus a 1 mm gap.
    if (at > 0)
        y += kHeaderLine * ((at + kLabelsPerLine - 1) / kLabelsPerLine) + 1;
    bool wholeLines = false;
    for (const HeaderLabel& h : print.headerLabels) {
        if (!h.wholeLine)
            continue;
        Item caption = textItem(ItemKind::Text, QRectF(0, y, 22, kHeaderLine));
        caption.text = h.caption;
        caption.align = HAlign::Right;
        Item value = textItem(ItemKind::Label, QRectF(22, y, width - 22, kHeaderLine));
        value.name = h.name;
        header.items << caption << value;
        y += kHeaderLine;
        wholeLines = true;
    }
    if (wholeLines)
        y += 1;

    // A scale outside (0, 1) counts as 1, so the list can only shrink; 0.8 gives 5.2 mm rows and
    // 7.2-point text.
    const double scale = print.scale > 0 && print.scale < 1 ? print.scale : 1;
    const double rowHeight = kRowHeight * scale;
    const double cellPoints = 9 * scale;
    Band detail{BandKind::Detail, rowHeight, {}};
    Band summary{BandKind::Summary, rowHeight + 1, {}};
    x = 0;
    for (const TableColumn& c : print.columns) {
        // With no character counts, each column takes the full width.
        const double w = chars > 0 ? width * c.chars / chars : width;
        Item caption = textItem(ItemKind::Text, QRectF(x, y, w, rowHeight + 1), cellPoints, true);
        caption.text = c.caption;
        caption.align = HAlign::Center;
        caption.border = true;
        header.items << caption;

        // The y is 0 because detail items sit relative to the band, which repeats once per row.
        Item cell = textItem(ItemKind::Field, QRectF(x, 0, w, rowHeight), cellPoints);
        cell.source = t.detailSource;
        cell.field = c.field;
        cell.border = true;
        formatFor(cell, c.format);
        detail.items << cell;

        // The summary has one label per column. It is bold and 1 mm taller, like the captions, and
        // columnListData fills it from the table's totals.
        Item total = textItem(ItemKind::Label, QRectF(x, 0, w, rowHeight + 1), cellPoints, true);
        total.name = totalLabel(c.field);
        total.border = true;
        total.align = isNumeric(c.format) ? HAlign::Right : HAlign::Left;
        summary.items << total;
        x += w;
    }
    // The header ends at the bottom of the caption row.
    header.height = y + rowHeight + 1;

    Band footer{BandKind::PageFooter, 8, {}};
    Item date = textItem(ItemKind::Label, QRectF(0, 2, width / 2, 5), 8);
    date.name = QString::fromLatin1(kPrintDateLabel);
    footer.items << date;
    Item page = textItem(ItemKind::PageNumber, QRectF(width / 2, 2, width / 2, 5), 8);
    page.align = HAlign::Right;
    footer.items << page;

    t.bands = {header, detail};
    if (print.totalsRow)
        t.bands << summary;
    t.bands << footer;
    return t;
}

ReportData columnListData(const DataTable& rows, const QString& printDate,
                          const QHash<QString, QString>& labels) {
    QStringList fields;
    for (const TableColumn& c : rows.columns)
        fields << c.field;
    DataSource source(fields);
    // Prices print as the grid shows them (20.00, 0.125).
    QList<int> prices;
    // The Price column indices are collected once, so each row only touches those cells.
    for (int c = 0; c < rows.columns.size(); ++c)
        if (rows.columns[c].format == CellFormat::Price)
            prices << c;
    // The row is taken by value, so formatting its prices leaves the table unchanged.
    for (QVariantList row : rows.rows) {
        for (int c : prices)
            row[c] = formatCell(row.value(c), CellFormat::Price);
        source.addRow(row);
    }
    ReportData data;
    data.sources.insert(QStringLiteral("DBPipelineD"), source);
    data.labels = labels;
    // Only columns that have a totals entry get a label; a column without one leaves its label
    // unset.
    for (int c = 0; c < rows.columns.size() && c < rows.totals.size(); ++c)
        data.labels.insert(totalLabel(rows.columns[c].field), rows.totals[c]);
    // The date is inserted last, so it replaces a same-named entry passed in labels, just as the
    // totals do.
    data.labels.insert(QString::fromLatin1(kPrintDateLabel), printDate);
    return data;
}

} // namespace qv::layout
