#pragma once

#include <QList>
#include <QString>

class QSqlQueryModel;

namespace qv {

// Bill totals over the lines a window shows. The model is read whole (rows not
// fetched yet are fetched first); a QSqlTableModel's pending edits count as
// they stand, so a line being edited is part of the total without being saved
// first. A model without rows, or without the column, sums to 0.

// Sum of column "Amt", rounded to 2 decimals.
double SumAmt(QSqlQueryModel& lines);
// Sum of any column, rounded to 2 decimals.
double SumField(QSqlQueryModel& lines, const QString& column);
// Sum of column "Qty", not rounded.
double SumQty(QSqlQueryModel& lines);

// The bill total of line amounts held elsewhere: their sum, rounded.
double sumAmounts(const QList<double>& amounts);

} // namespace qv
