#pragma once

#include "core/billguard.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace qv::billstore {

// Reading and writing the rows of one goods bill (CRBillM and its lines in
// CRBillD) on a bill window's own connection. Every write is a transaction of
// its own that first locks the bill and checks that it is still unposted
// (writeUnpostedBill): a bill posted at another workstation is never changed,
// the write throws BillWriteRefused instead. Deleting a bill takes its lines
// along.

// Records with the columns of the two tables and no values, for a new bill
// and a new line.
QSqlRecord emptyHeader(const QSqlDatabase& db);
QSqlRecord emptyLine(const QSqlDatabase& db);

std::optional<QSqlRecord> readHeader(const QSqlDatabase& db, const QString& billNo);
// In goods-code order; lines of one goods item in the order they were entered.
QList<QSqlRecord> readLines(const QSqlDatabase& db, const QString& billNo);

// The header columns the window edits: Stock_no, Cust_No, YeWuYuan_No,
// SHAddress, XKFlag, Remark, DueDate.
const QStringList& editableHeaderColumns();
void updateHeader(const QSqlDatabase& db, const QSqlRecord& header);

// An order's 交货日期 becomes `to`, and its lines due on `from` with it, in
// one write: a line given a date of its own keeps it, and no line loses its
// date when the header's is cleared.
void moveDueDate(const QSqlDatabase& db, const QString& billNo, const QDate& from, const QDate& to);

// Inserts the line and returns its Line_ID.
qlonglong insertLine(const QSqlDatabase& db, const QSqlRecord& line);
// Several lines of one bill, all of them or none.
void insertLines(const QSqlDatabase& db, const QString& billNo, const QList<QSqlRecord>& lines);
void updateLine(const QSqlDatabase& db, const QSqlRecord& line);
void deleteLine(const QSqlDatabase& db, const QString& billNo, qlonglong lineId);

// Deletes an unposted bill with its lines; false (and nothing deleted) when
// the bill is posted meanwhile or gone. A bill of the closed period throws
// BillWriteRefused.
bool deleteUnpostedBill(const QSqlDatabase& db, const QString& billNo);

// The stored PostFlag; empty when the bill does not exist.
QString postFlag(const QSqlDatabase& db, const QString& billNo);

} // namespace qv::billstore
