/*
 * Reads one cell by row and case-insensitive field name; a bad row, unknown field or too-short row
 * gives an invalid value.
 */
#include "printing/reportdata.h"

namespace qv::layout {

QVariant DataSource::value(int row, const QString& field) const {
    if (row < 0 || row >= rows_.size())
        return {};
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i < rows_.at(row).size() ? rows_.at(row).at(i) : QVariant();
    return {};
}

} // namespace qv::layout
