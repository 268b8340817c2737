/*
 * Looks up and reshapes the grid data every list passes around, and turns cell values into the
 * text views show. Columns are found by field name with case ignored; value, total and select
 * answer an unknown field or a row out of range with a null value or an empty text instead of
 * failing.
 */
#include "core/datatable.h"

#include "core/money.h"

#include <QDate>

namespace qv {

int DataTable::columnIndex(const QString& field) const {
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant DataTable::value(int row, const QString& field) const {
    const int c = columnIndex(field);
    return c < 0 || row < 0 || row >= rows.size() ? QVariant() : rows[row].value(c);
}

QString DataTable::total(const QString& field) const {
    const int c = columnIndex(field);
    return c < 0 ? QString() : totals.value(c);
}

// Columns missing here still appear in the result, with null cells and empty totals, so every row
// keeps the length of wanted. Totals are copied only when this table has any.
DataTable DataTable::select(const QList<TableColumn>& wanted) const {
    DataTable out;
    out.columns = wanted;
    QList<int> from;
    for (const TableColumn& column : wanted)
        from << columnIndex(column.field);
    for (const QVariantList& row : rows) {
        QVariantList cells;
        for (int c : from)
            cells << (c < 0 ? QVariant() : row.value(c));
        out.rows << cells;
    }
    if (!totals.isEmpty())
        for (int c : from)
            out.totals << (c < 0 ? QString() : totals.value(c));
    return out;
}

bool isNumeric(CellFormat format) {
    return format == CellFormat::Number || format == CellFormat::Quantity || format == CellFormat::Money ||
           format == CellFormat::Price;
}

QString formatCell(const QVariant& value, CellFormat format) {
    if (value.isNull() || !value.isValid())
        return {};
    // Tested before the format, so a total stored as text passes unchanged even in a numeric
    // column.
    if (value.typeId() == QMetaType::QString) // already a text, such as a total
        return value.toString();
    switch (format) {
    case CellFormat::Money:
        return formatMoney(value.toDouble());
    case CellFormat::Number:
    case CellFormat::Quantity:
    case CellFormat::Price: {
        // Trailing zeros are chopped while more than keep decimals remain: Quantity 12.5 gives
        // "12.5000", then "12.5"; 20 gives "20." and then "20"; Price 20 stops at "20.00", and
        // 0.125 gives "0.125". A tiny negative value rounds to "-0.0000", which ends as "-0" and
        // is shown as "0".
        QString text = QString::number(value.toDouble(), 'f', 4);
        const int keep = format == CellFormat::Price ? 2 : 0;
        while (text.endsWith(u'0') && text.size() - text.indexOf(u'.') - 1 > keep)
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    case CellFormat::Date: {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        // A value that gives no valid date is shown as its plain text.
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    case CellFormat::Text:
        break;
    }
    return value.toString();
}

} // namespace qv
