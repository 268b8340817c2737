/*
 * Turns text into barcode geometry with the zint library and paints it with QPainter.
 * encodeBarcode first checks EAN-13 and Code 128 data itself, then lets zint build a vector symbol
 * and copies its rectangles, size and readable text into a BarcodeSymbol; on any failure only the
 * error is set. paintBarcode encodes again on every call and draws a notice in place of an invalid
 * symbol. It scales a QR code uniformly into the centre of the rectangle, and stretches a
 * one-dimensional code to fill it with a strip kept below for the text.
 */
#include "printing/barcodesymbol.h"

#include "core/ean13.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <zint.h>

namespace qv::layout {

namespace {

// Lets the unique_ptr release the zint symbol on every return path of encodeBarcode, the error
// returns included.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

int zintSymbology(BarcodeType type) {
    switch (type) {
    case BarcodeType::Code128:
        return BARCODE_CODE128;
    case BarcodeType::Ean13:
        return BARCODE_EANX;
    case BarcodeType::QrCode:
        return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

// Checked before the library sees the data: it would pad a short number with
// zeros into another article's EAN-13 rather than refuse it.
QString dataProblem(BarcodeType type, const QString& data) {
    const bool digits = std::all_of(data.begin(), data.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    switch (type) {
    case BarcodeType::Ean13:
        // Twelve digits get their check digit appended when the text is built; thirteen must
        // already carry a correct one.
        if (!digits || (data.size() != 12 && data.size() != 13))
            return QStringLiteral("EAN-13 条码须是12位或13位数字");
        if (data.size() == 13 && !isValidEan13(data))
            return QStringLiteral("EAN-13 条码的校验位不对");
        return {};
    case BarcodeType::Code128:
        // Printable ASCII only: space (32) through tilde (126).
        for (QChar c : data)
            if (c.unicode() < 32 || c.unicode() > 126)
                return QStringLiteral("Code 128 条码只能含字母、数字和半角符号");
        return {};
    case BarcodeType::QrCode:
        return {};
    }
    return {};
}

} // namespace

BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data) {
    BarcodeSymbol result;
    if (data.isEmpty())
        return result;
    result.error = dataProblem(type, data);
    if (!result.error.isEmpty())
        return result;
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("内存不足，无法生成条码");
        return result;
    }
    symbol->symbology = zintSymbology(type);
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->show_hrt = 0; // the text is ours: the label's font, under the stretched bars
    if (type == BarcodeType::QrCode)
        symbol->option_1 = 2; // error correction level M: survives a smudge
    const QByteArray bytes = data.toUtf8();
    const int encoded = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    // Encoding and building the vector can each fail, and a success without a vector still leaves
    // nothing to draw. Every such case is reported as too much data for a QR code and as a general
    // failure for the other types.
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        result.error = type == BarcodeType::QrCode ? QStringLiteral("数据太长，二维码容纳不下")
                                                   : QStringLiteral("条码无法生成");
        return result;
    }
    result.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        result.bars << QRectF(r->x, r->y, r->width, r->height);
    // Twelve digits print as thirteen, ending in the computed check digit. A QR code gets no text,
    // so no text strip is ever drawn under it.
    if (type == BarcodeType::Ean13)
        result.text = data.size() == 12 ? data + QChar(u'0' + ean13CheckDigit(data)) : data;
    else if (type == BarcodeType::Code128)
        result.text = data;
    return result;
}

void paintBarcode(QPainter& painter, const QRectF& rect, BarcodeType type, const QString& data, bool withText,
                  const QFont& font) {
    const BarcodeSymbol symbol = encodeBarcode(type, data);
    // Encoding runs first, but empty data or an empty rectangle draws nothing, not even the
    // invalid notice.
    if (data.isEmpty() || rect.isEmpty())
        return;
    painter.save();
    if (!symbol.valid()) {
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码无效：%1").arg(data));
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (type == BarcodeType::QrCode) {
        // The smaller ratio keeps the modules square. A 25×25 symbol in a 50×40 rect scales by
        // 1.6, so it is drawn 40 wide and centred with 5 units spare on each side.
        const double scale =
            std::min(rect.width() / symbol.size.width(), rect.height() / symbol.size.height());
        const QPointF origin(rect.center().x() - symbol.size.width() * scale / 2,
                             rect.center().y() - symbol.size.height() * scale / 2);
        for (const QRectF& bar : symbol.bars)
            painter.drawRect(QRectF(origin + bar.topLeft() * scale, bar.size() * scale));
        painter.restore();
        return;
    }
    QRectF barsRect = rect;
    const bool text = withText && !symbol.text.isEmpty();
    // The text strip is one font line but never more than 40% of the height. With a 10-unit rect
    // and a 6-unit line it gets 4, leaving 6 for the bars.
    const double textHeight = text ? std::min(rect.height() * 0.4, QFontMetricsF(font).height()) : 0;
    barsRect.setHeight(rect.height() - textHeight);
    // Separate x and y factors stretch the bars over the whole strip, unlike the QR case.
    const double sx = barsRect.width() / symbol.size.width();
    const double sy = barsRect.height() / symbol.size.height();
    for (const QRectF& bar : symbol.bars)
        painter.drawRect(QRectF(barsRect.x() + bar.x() * sx, barsRect.y() + bar.y() * sy, bar.width() * sx,
                                bar.height() * sy));
    if (text) {
        painter.setPen(Qt::black);
        painter.setFont(font);
        painter.drawText(QRectF(rect.x(), barsRect.bottom(), rect.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, symbol.text);
    }
    painter.restore();
}

} // namespace qv::layout
