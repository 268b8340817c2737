/*
 * Keeps the scratch record's values in a map keyed by the listed spelling of each column, and
 * rejects any column outside the fixed list of four.
 */
#include "picks/picktarget.h"

#include <stdexcept>

namespace qv {

const QStringList& ScratchRecord::columns() {
    static const QStringList names = {"stock_no", "Cust_No", "YeWuYuan_No", "ShouFu_No"};
    return names;
}

// A case-insensitive linear search; returning the listed spelling lets "STOCK_NO" and "stock_no"
// share one map entry.
QString ScratchRecord::keyOf(const QString& column) {
    for (const QString& name : columns())
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return name;
    throw std::invalid_argument("CKSYSTEM has no column " + column.toStdString());
}

void ScratchRecord::setValue(const QString& column, const QVariant& value) {
    values_.insert(keyOf(column), value);
}

QVariant ScratchRecord::value(const QString& column) const {
    return values_.value(keyOf(column));
}

} // namespace qv
