/*
 * Test helpers that write and read Users rows directly. addOperator inserts an operator with a
 * stored password form taken as given, and with each rights column set true unless listed in
 * withoutRights. storedPassword and setStoredPassword read and overwrite the PSWord column by
 * UserId.
 */
#pragma once

#include "core/schema.h"
#include "core/sql.h"

#include <QSet>

namespace qv::test {

// Writes an operator row: every right granted except those named, the
// password column as given (already in its stored form).
inline void addOperator(const QSqlDatabase& db, const QString& id, const QString& name, const QString& psword,
                        const QStringList& withoutRights = {}) {
    // Columns, placeholders and parameters are grown in step, one entry per rights column.
    QStringList columns = {"UserId", "User_name", "PSWord"};
    QStringList values = {":id", ":name", ":password"};
    SqlParams params = {{"id", id}, {"name", name}, {"password", psword}};
    const QSet<QString> without(withoutRights.begin(), withoutRights.end());
    for (const QString& right : schema::rightsColumns()) {
        columns << right;
        // Each right binds under its lowercased name as the placeholder; the value is false only
        // for rights in withoutRights.
        values << u':' + right.toLower();
        params.insert(right.toLower(), !without.contains(right));
    }
    runSql(db, "INSERT INTO Users (" + columns.join(u',') + ") VALUES (" + values.join(u',') + u')', params);
}

inline QString storedPassword(const QSqlDatabase& db, const QString& id) {
    return sqlScalar(db, "SELECT PSWord FROM Users WHERE UserId = :id", {{"id", id}}).toString();
}

inline void setStoredPassword(const QSqlDatabase& db, const QString& id, const QString& psword) {
    runSql(db, "UPDATE Users SET PSWord = :password WHERE UserId = :id", {{"password", psword}, {"id", id}});
}

} // namespace qv::test
