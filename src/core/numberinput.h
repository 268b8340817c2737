#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace qv {

// The money columns are NUMERIC(19,4): 15 integer digits. Every amount the
// program writes, and every typed number an amount is made of, stays below
// this limit.
inline constexpr double kMoneyLimit = 1e15;

// Finite and within the money columns.
bool fitsMoneyColumn(double value);

// A value as a money column stores it: 4 decimals, halves away from zero as
// PostgreSQL's NUMERIC does, so that both engines hold the same figure.
double roundToColumnScale(double value);

// A number as a person types it into any box or cell of the program (or of a
// spreadsheet it imports). Full-width digits, signs and points of a Chinese
// input method count, as does the ideographic full stop; spaces around it are
// trimmed; thousands separators (",", "，") group the whole part by three.
// Only plain decimal notation is a number: "1e308", "inf", "0x10", "1 000",
// "1,5" are not.
struct TypedNumber {
    enum class Status { Ok, Empty, NotANumber, TooManyDecimals, TooLarge };
    Status status = Status::Empty;
    double value = 0;
    bool ok() const { return status == Status::Ok; }
};

// maxDecimals < 0 allows any number of decimals.
TypedNumber parseTypedNumber(const QString& text, int maxDecimals = -1);

// A date as a person types it: 2026-12-31, 2026/12/31, 2026.12.31 or
// 20261231, full-width digits counting. An empty text is an invalid QDate;
// nullopt when the text is no date.
std::optional<QDate> parseTypedDate(const QString& text);

// The message for a number that is too large, naming the field.
QString numberTooLargeText(const QString& fieldCaption);

// Text as it is stored: control characters (NUL and the like, which
// PostgreSQL refuses and no clerk means to type) removed; tabs and line
// breaks stay.
QString withoutControlCharacters(const QString& text);
bool hasControlCharacters(const QString& text);

} // namespace qv
