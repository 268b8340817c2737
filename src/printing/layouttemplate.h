#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace qv::layout {

// A layout template: the page, its bands and the items on them. All lengths
// are millimetres; item positions are relative to the top left of their band.
// Saved as JSON in Report/*.rtm (see templatefile.h).

enum class BandKind {
    PageHeader, // top of every page
    Title,      // once, before the first detail row
    Detail,     // once per row of the detail source
    Summary,    // once, after the last detail row
    PageFooter, // bottom of every page
};

enum class ItemKind {
    Text,       // fixed text
    Field,      // a field of a data source
    Label,      // a named text the program sets before printing ("Label14")
    Line,       // from the top left to the bottom right of its rectangle
    Box,        // the rectangle's border
    PageNumber, // "第 {page} 页 共 {pages} 页"
    Barcode,    // a barcode of a field's value, or of the fixed text when no field is named
};

enum class BarcodeType { Code128, Ean13, QrCode };

enum class HAlign { Left, Center, Right };

struct FontSpec {
    QString family = QStringLiteral("WenQuanYi Zen Hei");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

struct NumberFormat {
    int decimals = -1;      // -1: as the value comes
    bool thousands = false; // 1,234.50
    bool blankZero = false; // print nothing for 0
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    bool operator==(const NumberFormat&) const = default;
};

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;   // labels: the name the program sets; other kinds: free
    QRectF rect;    // mm, relative to the band
    QString text;   // Text: the text; PageNumber: the pattern
    QString source; // Field: data source name ("DBPipelineM", "DBPipelineD")
    QString field;  // Field: field name
    FontSpec font;
    HAlign align = HAlign::Left;
    bool border = false; // a box around a text, field or label
    bool wordWrap = false;
    double lineWidth = 0.2; // mm, lines, boxes and borders
    NumberFormat format;
    BarcodeType barcode = BarcodeType::Code128; // Barcode: the symbology
    bool barcodeText = true;                    // Barcode: the digits under a one-dimensional code
    bool operator==(const Item&) const = default;
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 10;
    QList<Item> items;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    double width = 210;
    double height = 297;
    double marginTop = 10;
    double marginLeft = 10;
    double marginRight = 10;
    double marginBottom = 10;
    double contentWidth() const { return width - marginLeft - marginRight; }
    double contentHeight() const { return height - marginTop - marginBottom; }
    bool operator==(const PageSetup&) const = default;
};

// A sheet of labels: the detail band is one label, repeated across the
// sheet from the top left page margin, row by row; the other bands are not
// printed. A label size of 0 makes an ordinary layout.
struct LabelSheet {
    double width = 0; // mm
    double height = 0;
    int columns = 1;
    int rows = 1;
    double gapX = 0; // mm between two labels side by side
    double gapY = 0; // mm between two rows of labels
    bool active() const { return width > 0 && height > 0; }
    int perPage() const { return columns * rows; }
    bool operator==(const LabelSheet&) const = default;
};

struct LayoutTemplate {
    static constexpr int kFormatVersion = 1;

    QString name; // e.g. "FrmXSFHBill"
    PageSetup page;
    QString masterSource = QStringLiteral("DBPipelineM");
    QString detailSource = QStringLiteral("DBPipelineD");
    QList<Band> bands;
    LabelSheet labels;

    Band* band(BandKind kind);
    const Band* band(BandKind kind) const;
    bool operator==(const LayoutTemplate&) const = default;
};

QString bandKindName(BandKind kind);
QString itemKindName(ItemKind kind);
QString barcodeTypeName(BarcodeType type);

} // namespace qv::layout
