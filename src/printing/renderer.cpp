/*
 * Turns a layout template and its data into pages of placed items measured in millimetres, then
 * paints those pages onto a painter or paged device. PageBuilder does the layout in one pass. It
 * opens a page with its header and stacks the title, the detail rows and the summary down the
 * body. It moves to a new page, with footer and header, when a band does not fit or the row limit
 * is reached. It fills page-number patterns once the page count is known. formatValue gives field
 * text to the builder, paintPage scales millimetres to dots and draws each item, and paintDocument
 * and writePdf set up the paper and call paintPage for each page.
 */
#include "printing/renderer.h"

#include "core/errors.h"
#include "core/money.h"
#include "printing/barcodesymbol.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>

namespace qv::layout {

namespace {

// Rounding slack: a band that overshoots the body by less than this still fits.
constexpr double kFitTolerance = 0.05;
constexpr double kTextPadding = 0.6; // mm between a box and its text

// Keeps references to the layout and the data, so both must outlive the builder. header_, footer_
// and every PlacedItem::item point into the layout's bands. The returned pages are therefore
// usable only while that template is alive and its bands are left unchanged.
class PageBuilder {
public:
    PageBuilder(const LayoutTemplate& layout, const ReportData& data, const RenderOptions& options)
        : layout_(layout), data_(data), options_(options), header_(layout.band(BandKind::PageHeader)),
          footer_(layout.band(BandKind::PageFooter)) {}

    // Label sheets take their own path. Otherwise the first page is opened before the title so the
    // title sits under the header, and each detail row goes through place. The last page gets its
    // footer before numbering. startPage runs unconditionally, so even a template with no bands
    // yields one page.
    QList<Page> build() {
        if (layout_.labels.active())
            return buildLabels();
        startPage();
        if (const Band* title = layout_.band(BandKind::Title))
            place(*title, -1);
        if (const Band* detail = layout_.band(BandKind::Detail)) {
            // A source name missing from the data gives an empty DataSource, so no detail rows are
            // printed.
            const DataSource source = data_.sources.value(layout_.detailSource);
            for (int row = 0; row < source.rowCount(); ++row)
                place(*detail, row);
        }
        if (const Band* summary = layout_.band(BandKind::Summary))
            place(*summary, -1);
        finishPage();
        numberPages();
        return pages_;
    }

private:
    // A label per detail row, across the sheet and then down.
    QList<Page> buildLabels() {
        // Example: with 3 columns and 8 rows, perPage is 24, so new pages start at rows 0 and 24.
        // Row 28 gives cell 4, which is column 1, row 1 of the second page. Its position is x =
        // marginLeft + width + gapX and y = marginTop + height + gapY.
        const LabelSheet& sheet = layout_.labels;
        const Band* detail = layout_.band(BandKind::Detail);
        // Without a detail band the count is 0, so the loop never runs and detail is never
        // dereferenced.
        const int count = detail ? data_.sources.value(layout_.detailSource).rowCount() : 0;
        for (int row = 0; row < count; ++row) {
            const int cell = row % sheet.perPage();
            if (cell == 0)
                pages_ << Page{};
            // Item rects are offset from the label's top left, not from a band, and header, title,
            // summary and footer bands are never placed here.
            const double x = layout_.page.marginLeft + (cell % sheet.columns) * (sheet.width + sheet.gapX);
            const double y = layout_.page.marginTop + (cell / sheet.columns) * (sheet.height + sheet.gapY);
            for (const Item& item : detail->items)
                pages_.last().items << PlacedItem{&item, item.rect.translated(x, y),
                                                  textOf(item, BandKind::Detail, row)};
        }
        // A sheet with no rows still gives one blank page, like the ordinary path.
        if (pages_.isEmpty())
            pages_ << Page{};
        numberPages();
        return pages_;
    }

    // The body lies between the header and the footer; a missing header or footer takes no room.
    double bodyTop() const { return layout_.page.marginTop + (header_ ? header_->height : 0); }
    double bodyBottom() const {
        return layout_.page.height - layout_.page.marginBottom - (footer_ ? footer_->height : 0);
    }

    // The counters reset on each new page, so both the row limit and the no-band-yet rule in place
    // count per page.
    void startPage() {
        pages_ << Page{};
        rowsOnPage_ = 0;
        bandsOnPage_ = 0;
        if (header_)
            addItems(*header_, layout_.page.marginTop, -1);
        y_ = bodyTop();
    }

    // The footer's top is bodyBottom, so its height ends exactly at the bottom margin.
    void finishPage() {
        if (footer_)
            addItems(*footer_, bodyBottom(), -1);
    }

    // A band that does not fit goes to a new page, unless the page has no
    // band yet: a band taller than the body is printed cut rather than looping.
    void place(const Band& band, int detailRow) {
        const bool isDetail = band.kind == BandKind::Detail;
        // Example: with bodyBottom at 277 and y_ at 272, a band 5.04 high still fits (277.04 is
        // within 277.05), but one 5.1 high breaks to a new page. The row limit counts only detail
        // bands, so a title or summary never trips it.
        const bool full =
            (y_ + band.height > bodyBottom() + kFitTolerance) ||
            (isDetail && options_.maxDetailRowsPerPage > 0 && rowsOnPage_ >= options_.maxDetailRowsPerPage);
        // The bandsOnPage_ check means a band taller than the body, met on a fresh page, is placed
        // anyway and runs past the body instead of opening page after page.
        if (full && bandsOnPage_ > 0) {
            finishPage();
            startPage();
        }
        addItems(band, y_, detailRow);
        y_ += band.height;
        ++bandsOnPage_;
        if (isDetail)
            ++rowsOnPage_;
    }

    // Offsets every item by the left margin and the band's top. Non-detail bands pass detailRow
    // -1, which textOf only uses for detail-source fields in the detail band.
    void addItems(const Band& band, double top, int detailRow) {
        for (const Item& item : band.items) {
            PlacedItem placed;
            placed.item = &item;
            placed.rect = item.rect.translated(layout_.page.marginLeft, top);
            placed.text = textOf(item, band.kind, detailRow);
            pages_.last().items << placed;
        }
    }

    // A Label item gets the report's label text under its name, empty when unset. A Field item
    // with no source reads the detail source in the detail band and the master source elsewhere.
    // Any field outside the detail band, or from a source other than the detail source, reads row
    // 0. PageNumber items return their pattern, filled in later by numberPages.
    QString textOf(const Item& item, BandKind band, int detailRow) const {
        switch (item.kind) {
        case ItemKind::Text:
        case ItemKind::PageNumber:
            return item.text;
        case ItemKind::Label:
            return data_.labels.value(item.name);
        case ItemKind::Barcode:
            // A barcode without a field encodes its fixed text; with a field it reads the value
            // just as a Field item does.
            if (item.field.isEmpty())
                return item.text;
            [[fallthrough]];
        case ItemKind::Field: {
            QString source = item.source;
            if (source.isEmpty())
                source = band == BandKind::Detail ? layout_.detailSource : layout_.masterSource;
            const int row = (source == layout_.detailSource && band == BandKind::Detail) ? detailRow : 0;
            const QVariant value = data_.sources.value(source).value(row, item.field);
            // A barcode encodes the value itself, never a formatted number.
            return item.kind == ItemKind::Barcode ? value.toString() : formatValue(value, item.format);
        }
        case ItemKind::Line:
        case ItemKind::Box:
            return {};
        }
        return {};
    }

    // Runs only after every page exists, so {pages} is the final count; an empty PageNumber text
    // falls back to the default pattern. Example: on page 2 of 5 both placeholders are replaced,
    // giving 2 and 5.
    void numberPages() {
        const QString count = QString::number(pages_.size());
        for (qsizetype p = 0; p < pages_.size(); ++p)
            for (PlacedItem& placed : pages_[p].items)
                if (placed.item->kind == ItemKind::PageNumber) {
                    QString pattern =
                        placed.text.isEmpty() ? QStringLiteral("第 {page} 页 共 {pages} 页") : placed.text;
                    placed.text = pattern.replace(QStringLiteral("{page}"), QString::number(p + 1))
                                      .replace(QStringLiteral("{pages}"), count);
                }
    }

    const LayoutTemplate& layout_;
    const ReportData& data_;
    RenderOptions options_;
    const Band* header_;
    const Band* footer_;
    QList<Page> pages_;
    double y_ = 0;
    int rowsOnPage_ = 0;
    int bandsOnPage_ = 0;
};

// blankZero overrides every other setting. decimals -1 prints up to 15 significant digits. With
// thousands set, the value and decimal count go to formatMoney. Two decimals without thousands are
// first rounded by roundMoney, while other decimal counts use QString's own rounding.
QString formatNumber(double value, const NumberFormat& format) {
    if (format.blankZero && value == 0)
        return {};
    if (format.decimals < 0)
        return QString::number(value, 'g', 15);
    if (format.thousands)
        return formatMoney(value, format.decimals);
    if (format.decimals == 2)
        value = roundMoney(value);
    return QString::number(value, 'f', format.decimals);
}

// Converts points to device pixels so text keeps its physical size. Example: 10 pt at 600 dpi
// (about 23.62 dots per mm) is 10 × 25.4 / 72 × 23.62 ≈ 83 pixels, and the size never drops below
// 1.
QFont fontFor(const FontSpec& spec, double dotsPerMm) {
    QFont font(spec.family);
    font.setPixelSize(std::max(1, qRound(spec.pointSize * 25.4 / 72.0 * dotsPerMm)));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    return font;
}

// Text is always centred vertically; wordWrap switches between wrapping and a single line.
int alignmentFlags(const Item& item) {
    int flags = Qt::AlignVCenter;
    flags |= item.align == HAlign::Right    ? Qt::AlignRight
             : item.align == HAlign::Center ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
    flags |= item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return flags;
}

} // namespace

QList<Page> layoutPages(const LayoutTemplate& layout, const ReportData& data, const RenderOptions& options) {
    return PageBuilder(layout, data, options).build();
}

// Null or invalid values print nothing. Dates use dateFormat, and a date-time prints only its date
// part. Booleans print yes or no in Chinese, and the listed numeric types go through formatNumber.
// Any other type falls through to its string form.
QString formatValue(const QVariant& value, const NumberFormat& format) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.dateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(format.dateFormat);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return formatNumber(value.toDouble(), format);
    default:
        break;
    }
    const QString text = value.toString();
    // SQLite hands dates back as text.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date.toString(format.dateFormat);
    }
    return text;
}

// Scales each item's millimetre rect by dotsPerMm and uses a pen at least 0.05 mm wide. Lines go
// corner to corner and skip everything else. Barcodes draw their optional border and then the
// symbol from the resolved text. Boxes and bordered items get their rectangle, and text is drawn
// inside the padding unless the item is a box or its text is empty. save and restore leave the
// caller's painter state as it was.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PlacedItem& placed : page.items) {
        const Item& item = *placed.item;
        const QRectF rect(placed.rect.x() * dotsPerMm, placed.rect.y() * dotsPerMm,
                          placed.rect.width() * dotsPerMm, placed.rect.height() * dotsPerMm);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(0.05, item.lineWidth) * dotsPerMm);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (item.kind == ItemKind::Line) {
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            continue;
        }
        if (item.kind == ItemKind::Barcode) {
            if (item.border)
                painter.drawRect(rect);
            paintBarcode(painter, rect, item.barcode, placed.text, item.barcodeText,
                         fontFor(item.font, dotsPerMm));
            continue;
        }
        if (item.kind == ItemKind::Box || item.border)
            painter.drawRect(rect);
        if (item.kind == ItemKind::Box || placed.text.isEmpty())
            continue;
        painter.setFont(fontFor(item.font, dotsPerMm));
        const double pad = kTextPadding * dotsPerMm;
        painter.drawText(rect.adjusted(pad, 0, -pad, 0), alignmentFlags(item), placed.text);
    }
    painter.restore();
}

// The paper size is given in portrait form with the orientation set separately, so a template 297
// wide and 210 high becomes 210 × 297 paper in landscape. Device margins are zero because placed
// rects already include the template's margins. newPage is called only between pages, never before
// the first.
void paintDocument(QPagedPaintDevice& device, const QList<Page>& pages, const PageSetup& setup) {
    const bool landscape = setup.width > setup.height;
    const QSizeF portrait(std::min(setup.width, setup.height), std::max(setup.width, setup.height));
    device.setPageLayout(
        QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("无法开始打印"));
    // Example: at 600 dpi this gives about 23.62 dots per millimetre.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, pages.at(i), dotsPerMm);
    }
    painter.end();
}

// The path is opened for writing once and closed before QPdfWriter takes it. An unwritable path
// therefore throws an Error with the file's own error text before any painting, and opening
// WriteOnly empties an existing file. The 600 dpi resolution sets the dots per millimetre that
// paintDocument uses.
void writePdf(const QString& path, const LayoutTemplate& layout, const QList<Page>& pages) {
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("无法写入 PDF 文件“%1”：%2")
                            .arg(QDir::toNativeSeparators(path), probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Quorvel进销存"));
    writer.setTitle(layout.name);
    writer.setResolution(600);
    paintDocument(writer, pages, layout.page);
}

} // namespace qv::layout
