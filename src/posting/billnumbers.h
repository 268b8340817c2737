#pragma once

#include "core/clock.h"
#include "core/sql.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qv {

// Bill numbers: two letters of bill type, the creation date "YYYYMMDD", the
// creating operator's code and a four-digit serial. Operator codes have 4, 6,
// 8 or 10 characters; the serial is always the last four characters and the
// operator code is what stands between the date and the serial, so bills of
// operator "0001" and of operator "000101" never share a serial sequence.

// The next free number of the type for the day and the operator in table
// ("CRBillM" or "ShouFuKBill"): the highest serial of that type, day and
// operator plus one, "0001" for the first. extraCondition is appended to the
// WHERE clause as written by the caller (a constant of the program, never
// input). Empty text when the query fails, when the stored serial is not a
// number, or when the day's 9999 numbers are used up.
QString MakeBillNo(const QSqlDatabase& db, const QString& table, const QString& billType,
                   const QString& operatorId, const QString& extraCondition = QStringLiteral("  "),
                   const QDate& today = currentDate());

// The ten-day period of a bill number: its year and month followed by "AA"
// (days 1-10), "BB" (11-20) or "CC" (21-31). Empty for a text that is no bill
// number.
QString BillPeriod(const QString& billNo);

// The next 4- (6-) digit code of column in table: the highest code of exactly
// that length plus one, "0001" ("000001") for the first. Codes of other
// lengths do not count. Empty text on a database error, on a stored code that
// is not a number, and when the next code would not fit the length.
QString MakeCode4(const QSqlDatabase& db, const QString& table, const QString& column,
                  const QString& extraCondition = QStringLiteral(" "));
QString MakeCode6(const QSqlDatabase& db, const QString& table, const QString& column,
                  const QString& extraCondition = QStringLiteral(" "));

// Operator codes may have 4, 6, 8 or 10 characters.
bool IsValidCodeLength(const QString& code);

// Creating a bill header with a number nobody else holds.
//
// MakeBillNo derives the number from what is stored, so two windows of one
// operator that create a bill of the same type at the same moment draw the
// same number. The bill windows therefore write a new header through this
// function: it draws a number, inserts the header row with it (BillNo,
// YYYYMMXX, MakeDate = today, MakeBill = operatorName and the given further
// columns) and, when the insert fails because another window has meanwhile
// stored a header with that number, draws again. It returns the number the
// header got, which may be later than one the window showed before (a window
// that shows MakeBillNo's number at "新增" shows the returned one after the
// header was written).
//
// table is "CRBillM" (goods bills) or "ShouFuKBill" (money bills). columns maps
// further column names of that table to their values, e.g.
// {{"Stock_no", "0001"}, {"XKFlag", false}}; names are checked against the
// table, values are bound. The insert runs on db outside any transaction of
// the caller (it commits on its own). Throws Error when no number can be
// drawn, BillWriteRefused (Closed) when today is in the closed period, and
// DbError for any other failure of the insert.
QString insertBillHeaderWithFreshNumber(const QSqlDatabase& db, const QString& table, const QString& billType,
                                        const QString& operatorId, const QString& operatorName,
                                        const SqlParams& columns = {}, const QDate& today = currentDate());

} // namespace qv
