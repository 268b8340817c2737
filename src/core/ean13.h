#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace qv {

// EAN-13 numbers and the shop's own numbers in the restricted range: "20"
// and a ten-digit sequence, then the check digit. A scanner reads them like
// any maker's barcode, and they never clash with a maker's number.
inline const QString kInStorePrefix = QStringLiteral("20");

// The check digit of twelve digits; -1 when the text is not twelve digits.
int ean13CheckDigit(const QString& twelveDigits);
// Thirteen digits whose last one is their check digit.
bool isValidEan13(const QString& code);

// `count` in-store numbers that nothing uses: after the highest in-store
// number in use, or, once the sequence is exhausted, the gaps from the start.
// Empty entries are missing when even the gaps ran out.
QStringList nextInStoreNumbers(const QSet<QString>& inUse, int count, const QString& prefix = kInStorePrefix);
// The in-store numbers the database uses (the prefix's thirteen-digit codes).
QSet<QString> inStoreNumbersInUse(const QSqlDatabase& db, const QString& prefix = kInStorePrefix);

struct AssignedBarcode {
    QString goodsNo;
    QString unitName; // empty: the goods item's own (base unit) barcode
    QString barcode;
};

// Gives every goods item of the list without a barcode, and each of its
// further units without one, a new in-store number; in one transaction.
// Returns what was written, empty when everything had a barcode.
QList<AssignedBarcode> assignInStoreBarcodes(const QSqlDatabase& db, const QStringList& goodsNos);

} // namespace qv
