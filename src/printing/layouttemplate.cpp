/*
 * Looks up a template's bands by kind and gives the Chinese display names for band kinds, item
 * kinds and barcode symbologies. Each name function covers every enumerator and returns an empty
 * string for any value outside its enum.
 */
#include "printing/layouttemplate.h"

namespace qv::layout {

// Returns the first band of that kind, so a second band of the same kind is never found. It
// returns null when the template has no band of that kind.
Band* LayoutTemplate::band(BandKind kind) {
    for (Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Band* LayoutTemplate::band(BandKind kind) const {
    // Reuses the non-const lookup so there is one search, and hands the result back as a pointer
    // to const.
    return const_cast<LayoutTemplate*>(this)->band(kind);
}

QString bandKindName(BandKind kind) {
    switch (kind) {
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::Title:
        return QStringLiteral("标题");
    case BandKind::Detail:
        return QStringLiteral("明细");
    case BandKind::Summary:
        return QStringLiteral("汇总");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

QString itemKindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Text:
        return QStringLiteral("文字");
    case ItemKind::Field:
        return QStringLiteral("字段");
    case ItemKind::Label:
        return QStringLiteral("标签");
    case ItemKind::Line:
        return QStringLiteral("线条");
    case ItemKind::Box:
        return QStringLiteral("方框");
    case ItemKind::PageNumber:
        return QStringLiteral("页码");
    case ItemKind::Barcode:
        return QStringLiteral("条码");
    }
    return {};
}

QString barcodeTypeName(BarcodeType type) {
    switch (type) {
    case BarcodeType::Code128:
        return QStringLiteral("Code 128");
    case BarcodeType::Ean13:
        return QStringLiteral("EAN-13");
    case BarcodeType::QrCode:
        return QStringLiteral("QR 二维码");
    }
    return {};
}

} // namespace qv::layout
