#pragma once

#include "core/schema.h"
#include "posting/preparedstatements.h"

#include <QString>
#include <QVariantList>

namespace qv::monthsums {

// The stored sums (see schema::SumSource) move with the ledger rows, in the
// transaction that writes them: the rows a statement is about to delete are
// first taken out of the sums, and the rows a posting inserts are added,
// summed per key beforehand.

const schema::SumSource& source(const QString& table);

// Takes the ledger rows that condition (" AND …", positional values)
// selects out of the table's sums; run it before deleting those rows.
void subtractRows(PreparedStatements& sql, const QString& sumsTable, const QString& condition,
                  const QVariantList& values);
// Whether the bill's lines count in stored sums once it is posted
// (schema::SumSource::postedBillTypes).
bool countsPostedBill(const QString& billNo);
// Adds (sign 1) or takes out (-1) a posted bill's lines in every stored sum
// that counts them: one statement per sums table.
void addPostedBill(PreparedStatements& sql, const QString& billNo, int sign);
// Rows of keys and values added, several per statement where that saves
// round trips to a server.
void addRows(PreparedStatements& sql, const QString& sumsTable, const QList<QVariantList>& rows);

// The month of a ledger row, as the reports read it from the bill number.
inline QString monthOf(const QString& billNo) {
    return billNo.mid(2, 6);
}
inline QString yearOf(const QString& billNo) {
    return billNo.mid(2, 4);
}

// The stored sums of a ledger's rows: "CKMXZ" is summed in StockMonthSum
// and StockYearSum.
QStringList tablesOf(const QString& ledger);
// How one of them finds a ledger row's period from its bill number: the
// month ("YM") or the year ("Y").
using Period = QString (*)(const QString& billNo);
Period periodOf(const QString& sumsTable);

} // namespace qv::monthsums
