#include "masterdata/masterlistprint.h"

namespace qv {

namespace {

using namespace layout;

constexpr double kMargin = 6.35;
constexpr double kRowHeight = 6.5;

Item textItem(ItemKind kind, const QRectF& rect, double pointSize = 9, bool bold = false) {
    Item i;
    i.kind = kind;
    i.rect = rect;
    i.font.pointSize = pointSize;
    i.font.bold = bold;
    return i;
}

bool isNumber(const MasterDef& def, const QString& column) {
    const MasterField* f = def.field(column);
    return f && (f->kind == FieldKind::Number || f->kind == FieldKind::Money);
}

} // namespace

LayoutTemplate defaultListTemplate(const MasterDef& def) {
    const ListPrint& print = *def.print;
    LayoutTemplate t;
    t.name = print.templateName;
    t.page = PageSetup{210, 297, kMargin, kMargin, kMargin, kMargin};
    const double width = t.page.contentWidth();

    int chars = 0;
    for (const PickColumn& c : print.columns)
        chars += c.chars;

    Band header{BandKind::PageHeader, 22, {}};
    Item title = textItem(ItemKind::Text, QRectF(0, 0, width, 11), 16, true);
    title.text = print.title;
    title.align = HAlign::Center;
    header.items << title;

    Band detail{BandKind::Detail, kRowHeight, {}};
    double x = 0;
    for (const PickColumn& c : print.columns) {
        const double w = width * c.chars / chars;
        Item caption = textItem(ItemKind::Text, QRectF(x, 14, w, kRowHeight + 1), 9, true);
        caption.text = c.caption;
        caption.align = HAlign::Center;
        caption.border = true;
        header.items << caption;

        Item cell = textItem(ItemKind::Field, QRectF(x, 0, w, kRowHeight));
        cell.source = t.detailSource;
        cell.field = c.field;
        cell.border = true;
        if (isNumber(def, c.field)) {
            cell.align = HAlign::Right;
            cell.format.decimals = 2;
            cell.format.thousands = true;
        }
        detail.items << cell;
        x += w;
    }

    Band footer{BandKind::PageFooter, 8, {}};
    Item date = textItem(ItemKind::Label, QRectF(0, 2, width / 2, 5), 8);
    date.name = QString::fromLatin1(kListPrintDateLabel);
    footer.items << date;
    Item page = textItem(ItemKind::PageNumber, QRectF(width / 2, 2, width / 2, 5), 8);
    page.align = HAlign::Right;
    footer.items << page;

    t.bands = {header, detail, footer};
    return t;
}

ReportData listPrintData(const MasterDataController& controller, const QDate& printed) {
    const MasterDef& def = controller.def();
    const MasterTable rows = controller.table(def.print ? def.print->columns : def.columns);
    QStringList fields;
    for (const PickColumn& c : rows.columns)
        fields << c.field;
    DataSource source(fields);
    for (const QVariantList& row : rows.rows)
        source.addRow(row);
    ReportData data;
    data.sources.insert(QStringLiteral("DBPipelineD"), source);
    data.labels.insert(QString::fromLatin1(kListPrintDateLabel),
                       QStringLiteral("打印日期：") + printed.toString(QStringLiteral("yyyy-MM-dd")));
    return data;
}

} // namespace qv
