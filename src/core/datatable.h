#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// How a column's values are shown, exported and printed.
enum class CellFormat {
    Text,
    Date,     // yyyy-MM-dd
    Number,   // as it comes, at most 4 decimals (discounts)
    Price,    // at least 2 and at most 4 decimals: 20.00, 0.125
    Quantity, // the same; what reports total as quantities
    Money,    // 2 decimals with thousands separators: 12,345.60
};

// What a column's figures tell about the business, where that is not for
// every operator: security/columnrights.h decides who may see which.
enum class ColumnMeaning {
    Plain,
    Cost,          // average cost, an amount at cost
    Profit,        // gross profit, profit rate
    PurchasePrice, // price or amount of a purchase
};

// A column of a list: the field it shows, its caption, a width in characters
// of the digit '0' (a view widens a column whose caption needs more), its
// format and its meaning.
struct TableColumn {
    QString field;
    QString caption;
    int chars = 10;
    CellFormat format = CellFormat::Text;
    ColumnMeaning meaning = ColumnMeaning::Plain;
};

// The one shape in which every list leaves its window: a grid model shows it,
// the .xlsx writer writes it, the column-list print lays it out. Rows hold the
// values in column order (numbers as numbers, dates as QDate); totals, when
// not empty, holds per column the text of the footer row.
struct DataTable {
    QList<TableColumn> columns;
    QList<QVariantList> rows;
    QStringList totals;

    int columnIndex(const QString& field) const; // -1 when absent; case ignored
    QVariant value(int row, const QString& field) const;
    QString total(const QString& field) const;
    // The same rows in other columns (export and print lists), by field name.
    DataTable select(const QList<TableColumn>& wanted) const;
};

bool isNumeric(CellFormat format);

// The text a cell shows: money with separators and 2 decimals, numbers
// without trailing zeros, dates as yyyy-MM-dd; texts (a total) as they are;
// null values show nothing.
QString formatCell(const QVariant& value, CellFormat format);

} // namespace qv
