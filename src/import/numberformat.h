#pragma once

#include <QString>
#include <optional>

namespace qv::import {

// A spreadsheet cell's number format, enough of it to show a number the way
// the sheet shows it: digit placeholders with fixed literals ("000000",
// "000-0000"), decimals, thousands, percent, and dates and times. What lies
// beyond that (fractions, exponents, month names, Chinese numerals,
// conditions) is not guessed: show() then gives nothing.
class NumberFormat {
public:
    explicit NumberFormat(const QString& code = QString());
    // A built-in format by its number, as a Chinese-language spreadsheet
    // program shows it; formatCode, when the file names one, wins.
    static NumberFormat builtIn(int id, const QString& formatCode = QString());

    bool isDate() const { return date_; }
    bool isGeneral() const;
    std::optional<QString> show(double value, bool date1904) const;

private:
    QString code_;
    bool date_ = false;
};

// A number as the general format shows it: at most 15 significant digits, a
// whole number with all its digits and never in exponent form (a 19-digit
// barcode reads "6222021234567890000", not "6.22202123456789e+18").
QString generalNumberText(double value);

// The day of a date serial (the 1900 or 1904 system) as "yyyy-MM-dd"; empty
// when the serial is no day the sheet can show.
QString serialDateText(double serial, bool date1904);

} // namespace qv::import
