#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv {

// What a scanned code stands for: a goods item in one of its units.
struct BarcodeOwner {
    QString goodsNo;
    QString unitName;  // a further unit's name; empty: the base unit
    double factor = 1; // base units in one of that unit
};

// The goods item and unit a code scans as: a base unit's barcode
// (goods.BarCode), a further unit's barcode (GoodsUnit.BarCode), else a goods
// code in its base unit. One query on the three unique indexes; nullopt when
// nothing holds the code.
std::optional<BarcodeOwner> barcodeOwner(const QSqlDatabase& db, const QString& code);

// Whether a code may be given to a barcode: no goods item holds it as base
// barcode, further unit's barcode or goods code. The goods item exceptGoodsNo
// is left out (its own barcodes are being replaced by the caller, which
// checks them among themselves).
bool isBarcodeFree(const QSqlDatabase& db, const QString& code, const QString& exceptGoodsNo = {});

} // namespace qv
