#pragma once

#include "import/numberformat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qv::import {

// What the .xls reading library leaves out of a worksheet, read from the
// workbook stream itself: the results of formulas (it reads them as blank),
// error values (it reads them as 1), the number format of number cells and
// the date system.
struct BiffCell {
    enum class Kind { Number, Text, Boolean, Error, Empty };
    Kind kind = Kind::Empty;
    double number = 0; // Number; Boolean: 0 or 1
    QString text;      // Text; Error: "#N/A"
    int style = 0;
};

struct BiffSheet {
    bool date1904 = false;
    QList<NumberFormat> styles; // per cell style
    // Formula and error cells, and number cells whose format is not the
    // general one; by cellKey().
    QHash<quint64, BiffCell> cells;

    static quint64 cellKey(unsigned row, unsigned column) { return (quint64(row) << 16) | column; }
    const NumberFormat& format(int style) const;
};

// The named worksheet of a BIFF8 workbook (Excel 97 and later). Empty
// optional when the file is no such workbook or the sheet is not found.
std::optional<BiffSheet> readBiffSheet(const QString& path, const QString& sheetName);

} // namespace qv::import
