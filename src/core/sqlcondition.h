#pragma once

#include "core/sql.h"

#include <QString>
#include <QVariantList>

namespace qv {

// A piece of SQL that narrows (and may order) a list, together with the
// values it binds:
//     text   " WHERE substr(BillNo,1,2) = :c1 AND Cust_No = :c2"
//     params {c1: "FH", c2: "K'01"}
// Whatever the operator typed or picked travels only as a bound value, so a
// quote or a '%' in a code or name is just a character.
//
// The caller owns the statement around it:
//     runSql(db, "SELECT * FROM CRBillM", condition, " ORDER BY BillNo")
// Bill filters, list searches and the report windows build their conditions
// this way; pieces built apart can be joined with append(), which renames
// their parameters so that no two clash.
struct SqlCondition {
    QString text;
    SqlParams params;

    bool isEmpty() const { return text.trimmed().isEmpty(); }

    // Appends a constant fragment of the program. Each "%1" ... "%9" in it
    // becomes a fresh placeholder bound to the value at that position:
    //     append(" AND Stock_no = %1", {code})
    SqlCondition& append(const QString& fragment, const QVariantList& values = {});

    // Appends " <prefix>lower(column) LIKE lower(:cN) ESCAPE '\'" that finds
    // rows whose column contains text anywhere, ignoring case like the
    // original file database did; %, _ and \ in text match themselves.
    SqlCondition& appendContains(const QString& prefix, const QString& column, const QString& text);

    // Appends another condition's text and values; its values take the next
    // free names, so conditions built apart never clash.
    SqlCondition& append(const SqlCondition& other);

    // Binds a value under a name not used yet and returns its placeholder
    // (":c3"). Placeholder names are ASCII, as both drivers need.
    QString bind(const QVariant& value);

    // select + text + order.
    QString sql(const QString& select, const QString& order = {}) const { return select + text + order; }
};

// The LIKE pattern for "contains text": "%" + text with \, % and _ escaped
// by a backslash + "%".
QString likeContainsPattern(const QString& text);

// runSql over select + condition + order, with the condition's values.
QSqlQuery runSql(const QSqlDatabase& db, const QString& select, const SqlCondition& condition,
                 const QString& order = {});
// The same for a QSqlQueryModel.
QSqlQuery runScrollableSql(const QSqlDatabase& db, const QString& select, const SqlCondition& condition,
                           const QString& order = {});

} // namespace qv
