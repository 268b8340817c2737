/*
 * Sums a numeric column over every row of a query model, rounding money totals but not quantities.
 */
#include "posting/billsums.h"

#include "core/money.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

namespace qv {

namespace {

double columnSum(QSqlQueryModel& model, const QString& column) {
    const int col = model.record().indexOf(column);
    if (col < 0)
        return 0.0;
    // rowCount counts only the rows fetched so far, so all remaining rows are fetched first;
    // without this, a long list would be summed only in part.
    while (model.canFetchMore())
        model.fetchMore();
    double sum = 0.0;
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row)
        sum += model.data(model.index(row, col)).toDouble();
    return sum;
}

} // namespace

double SumAmt(QSqlQueryModel& lines) {
    return SumField(lines, QStringLiteral("Amt"));
}

double SumField(QSqlQueryModel& lines, const QString& column) {
    return roundMoney(columnSum(lines, column));
}

double SumQty(QSqlQueryModel& lines) {
    return columnSum(lines, QStringLiteral("Qty"));
}

double sumAmounts(const QList<double>& amounts) {
    double sum = 0.0;
    for (double amount : amounts)
        sum += amount;
    return roundMoney(sum);
}

} // namespace qv
