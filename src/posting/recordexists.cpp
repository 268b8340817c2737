/*
 * Answers whether a row matches a column value, in one form raising DbError on failure and in the
 * other turning any DbError into false. Table and column names are pasted into the SQL text, so
 * both are checked first.
 */
#include "posting/recordexists.h"

#include "core/errors.h"
#include "core/sql.h"

#include <QRegularExpression>

namespace qv {

namespace {

// \w with Unicode properties accepts letters, digits and underscore of any script, so a name like
// 自动编号 passes but a space, dot or quote fails.
bool isIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[\\w]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

} // namespace

bool recordExistsOrThrow(const QSqlDatabase& db, const QString& table, const QString& column,
                         const QString& value, const QString& extraCondition) {
    if (!isIdentifier(table) || !isIdentifier(column))
        throw DbError(QStringLiteral("无效的表名或列名：%1.%2").arg(table, column));
    QSqlQuery query =
        runSql(db, "SELECT * FROM " + table + " WHERE (" + column + " = :value) " + extraCondition,
               {{"value", value}});
    if (!query.next())
        return false;
    const QVariant first = query.value(0);
    // Only the first matching row is read; if its first column is NULL or empty text, the answer
    // is false.
    return !first.isNull() && !first.toString().isEmpty();
}

bool RecordExists(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value,
                  const QString& extraCondition) {
    try {
        return recordExistsOrThrow(db, table, column, value, extraCondition);
    } catch (const DbError&) {
        return false;
    }
}

} // namespace qv
