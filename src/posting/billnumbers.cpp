/*
 * Draws the next bill numbers and numeric codes from the highest value already stored, and inserts
 * bill headers under a freshly drawn number. Table and column names are joined into the SQL text,
 * so they pass an identifier check first, while values are bound as parameters.
 * insertBillHeaderWithFreshNumber uses MakeBillNo and BillPeriod on each attempt. It retries as
 * long as a failed insert is explained by the number now being taken.
 */
#include "posting/billnumbers.h"

#include "core/billguard.h"
#include "core/errors.h"
#include "core/schema.h"
#include "posting/recordexists.h"

#include <QRegularExpression>
#include <exception>

namespace qv {

namespace {

constexpr int kSerialLength = 4;
constexpr int kMaxSerial = 9999;
// Type and date in front of the operator code.
constexpr int kOperatorStart = 11;
// Several windows may keep drawing the same number at once; each failed
// insert means that another header was stored, so this bound is never reached
// by honest contention.
constexpr int kMaxHeaderAttempts = 50;

// Accepts one or more word characters (letters of any script, digits, underscore) and nothing
// else; an empty name fails.
bool isIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\w+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

QString nextCode(const QSqlDatabase& db, const QString& table, const QString& column,
                 const QString& extraCondition, int length) {
    if (!isIdentifier(table) || !isIdentifier(column))
        return {};
    try {
        const QVariant max = sqlScalar(db,
                                       "SELECT max(" + column + ") AS maxid FROM " + table +
                                           " WHERE length(" + column + ") = :len " + extraCondition,
                                       {{"len", length}});
        const QString text = max.toString().trimmed();
        int next = 1;
        // When no code of that length is stored, the first code is 1; a stored value that is not a
        // number gives empty text.
        if (!max.isNull() && !text.isEmpty()) {
            bool ok = false;
            next = text.toInt(&ok) + 1;
            if (!ok || next < 1)
                return {};
        }
        // rightJustified pads but never cuts, so an overflow shows as a longer text. After "9999"
        // at length 4 the next is "10000", five characters, and the result is empty.
        const QString code = QString::number(next).rightJustified(length, u'0');
        return code.size() == length ? code : QString();
    } catch (const DbError&) {
        return {};
    }
}

// A case-insensitive lookup of the column in the program's schema description.
bool hasColumn(const QString& table, const QString& column) {
    for (const schema::Table& t : schema::tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const schema::Column& c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

} // namespace

QString MakeBillNo(const QSqlDatabase& db, const QString& table, const QString& billType,
                   const QString& operatorId, const QString& extraCondition, const QDate& today) {
    if (!isIdentifier(table) || billType.size() != 2 || operatorId.isEmpty() || !today.isValid())
        return {};
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    // Positions in SQL count from 1: the type is 1-2, the date 3-10 and the operator starts at 11.
    // For operator "0001" the serial starts at 15 and the whole number has 18 characters.
    const int serialStart = kOperatorStart + static_cast<int>(operatorId.size());
    try {
        const QVariant max = sqlScalar(
            db,
            "SELECT max(substr(BillNo, :serialStart, 4)) AS maxid FROM " + table +
                " WHERE (substr(BillNo,3,8) = :day) AND (substr(BillNo, 11, :operatorLength) = :operatorId)"
                " AND (length(BillNo) = :billLength) AND (substr(BillNo,1,2) = :billType)" +
                extraCondition,
            {{"serialStart", serialStart},
             {"day", day},
             {"operatorLength", static_cast<int>(operatorId.size())},
             {"operatorId", operatorId},
             {"billLength", serialStart - 1 + kSerialLength},
             {"billType", billType}});
        int serial = 1;
        const QString text = max.toString();
        if (!max.isNull() && !text.isEmpty()) {
            bool ok = false;
            serial = text.toInt(&ok) + 1;
            if (!ok || serial < 1)
                return {};
        }
        // A stored serial of 9999 gives 10000, which does not fit four digits, so the day's
        // numbers for that type and operator are used up.
        if (serial > kMaxSerial)
            return {};
        return billType + day + operatorId + QString::number(serial).rightJustified(kSerialLength, u'0');
    } catch (const DbError&) {
        return {};
    }
}

QString BillPeriod(const QString& billNo) {
    if (billNo.size() < 10)
        return {};
    bool ok = false;
    // Characters 9 and 10 of the number are the day of its date. For example, day 15 gives the
    // year and month followed by "BB".
    const int day = billNo.mid(8, 2).toInt(&ok);
    if (!ok || day < 1 || day > 31)
        return {};
    const QString suffix = day <= 10   ? QStringLiteral("AA")
                           : day <= 20 ? QStringLiteral("BB")
                                       : QStringLiteral("CC");
    return billNo.mid(2, 6) + suffix;
}

QString MakeCode4(const QSqlDatabase& db, const QString& table, const QString& column,
                  const QString& extraCondition) {
    return nextCode(db, table, column, extraCondition, 4);
}

QString MakeCode6(const QSqlDatabase& db, const QString& table, const QString& column,
                  const QString& extraCondition) {
    return nextCode(db, table, column, extraCondition, 6);
}

bool IsValidCodeLength(const QString& code) {
    const qsizetype n = code.size();
    return n == 4 || n == 6 || n == 8 || n == 10;
}

QString insertBillHeaderWithFreshNumber(const QSqlDatabase& db, const QString& table, const QString& billType,
                                        const QString& operatorId, const QString& operatorName,
                                        const SqlParams& columns, const QDate& today) {
    // Only the two header tables are accepted; any other table throws before any SQL runs.
    if (table != QLatin1String("CRBillM") && table != QLatin1String("ShouFuKBill"))
        throw Error(QStringLiteral("单据表“%1”不是单据头表").arg(table));
    QStringList names = {"BillNo", "YYYYMMXX", "MakeDate", "MakeBill"};
    QStringList placeholders = {":billNo", ":period", ":makeDate", ":makeBill"};
    SqlParams params = {{"makeDate", today}, {"makeBill", operatorName}};
    int n = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++n) {
        // Each further column must be a word, a column of the table and not yet listed (ignoring
        // case), so none repeats the four fixed columns. Values bind as :v0, :v1 and so on, in map
        // order.
        if (!isIdentifier(it.key()) || !hasColumn(table, it.key()) ||
            names.contains(it.key(), Qt::CaseInsensitive))
            throw Error(QStringLiteral("单据表“%1”没有可写的列“%2”").arg(table, it.key()));
        names << it.key();
        placeholders << QStringLiteral(":v%1").arg(n);
        params.insert(QStringLiteral("v%1").arg(n), it.value());
    }
    // The statement is built once; only billNo and period change between attempts.
    const QString sql =
        "INSERT INTO " + table + " (" + names.join(u',') + ") VALUES (" + placeholders.join(u',') + u')';

    for (int attempt = 0; attempt < kMaxHeaderAttempts; ++attempt) {
        const QString billNo = MakeBillNo(db, table, billType, operatorId, QStringLiteral("  "), today);
        if (billNo.isEmpty())
            throw Error(QStringLiteral("无法生成新的单据号：当天该类单据的编号已用完，或数据库无法读取。"));
        params.insert("billNo", billNo);
        params.insert("period", BillPeriod(billNo));
        std::exception_ptr failure;
        {
            // The closing date is checked with the insert, in one transaction.
            Transaction transaction(db);
            // Anything requireOpenPeriod throws is not caught here and ends the call.
            requireOpenPeriod(db, billNo);
            try {
                runSql(db, sql, params);
            } catch (const DbError&) {
                // Only a database error is held back; the transaction is closed before deciding
                // what that error meant.
                failure = std::current_exception();
            }
            if (!failure) {
                transaction.commit();
                return billNo;
            }
        }
        // Another window stored this number since it was drawn: draw again.
        // (Asked after the rollback: PostgreSQL answers nothing in a failed
        // transaction.)
        if (!recordExistsOrThrow(db, table, QStringLiteral("BillNo"), billNo))
            std::rethrow_exception(failure);
    }
    // Every attempt found its number already taken.
    throw Error(QStringLiteral("无法生成新的单据号：编号一再被其它窗口占用，请稍后再试。"));
}

} // namespace qv
