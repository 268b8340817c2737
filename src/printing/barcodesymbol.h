#pragma once

#include "printing/layouttemplate.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv::layout {

// A barcode as drawn: its dark modules as rectangles in a box of `size`
// (the symbol's own units, quiet zones included) and the human-readable text
// of a one-dimensional code. Drawn as rectangles, so a PDF keeps it sharp at
// any zoom.
struct BarcodeSymbol {
    QList<QRectF> bars;
    QSizeF size;
    QString text;
    QString error; // why the data cannot be encoded; then nothing else is set
    bool valid() const { return error.isEmpty() && !size.isEmpty(); }
};

// Encodes data; an empty text gives an empty symbol without an error.
BarcodeSymbol encodeBarcode(BarcodeType type, const QString& data);

// Paints data as a barcode filling rect (device units): a one-dimensional
// code is stretched to the width, its text in font below the bars when
// withText; a QR code keeps its squares. Data that cannot be encoded is
// printed as a short notice instead, so a bad label is seen, not lost.
void paintBarcode(QPainter& painter, const QRectF& rect, BarcodeType type, const QString& data, bool withText,
                  const QFont& font);

} // namespace qv::layout
