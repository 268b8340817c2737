#pragma once

#include <QSqlDatabase>
#include <QString>

namespace qv {

// True when table (a table or view) has a row whose column equals value and
// whose first column is not empty. extraCondition is appended to the WHERE
// clause as written by the caller (a constant of the program, never input).
// Table and column must be plain identifiers. Any database error gives false.
bool RecordExists(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value,
                  const QString& extraCondition = QStringLiteral("  "));

// The same, but a database error is raised as DbError instead of answering
// false, for checks where "not found" would let a wrong save or delete pass.
bool recordExistsOrThrow(const QSqlDatabase& db, const QString& table, const QString& column,
                         const QString& value, const QString& extraCondition = QStringLiteral("  "));

} // namespace qv
