// Showing a number the way the sheet's number format shows it.

#include "import/numberformat.h"

#include <QList>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

using import::NumberFormat;

// One case: the format, the value, the date system, and the text expected or nullptr.
struct Shown {
    NumberFormat format;
    double value;
    bool date1904;
    const char* expected; // nullptr: beyond what is understood, nothing guessed
};

TEST(NumberFormatTest, ShowsWhatTheSheetShows) {
    // This barcode has more digits than a double keeps. It is shown with 15 significant digits
    // padded with zeros, whether the format is "0" or none at all.
    const double barcode = 6222021234567890123.0;
    const QList<Shown> cases = {
        // Codes and numbers kept with a format of digits.
        {NumberFormat("000000"), 10001, false, "010001"},
        {NumberFormat("000-0000-0000"), 13800001234, false, "138-0000-1234"},
        {NumberFormat("0"), barcode, false, "6222021234567890000"},
        {NumberFormat(), barcode, false, "6222021234567890000"},
        {NumberFormat("General"), 0.1 + 0.2, false, "0.3"},
        {NumberFormat("#,##0.00"), 1234.5, false, "1,234.50"},
        {NumberFormat("#,##0"), -1234567, false, "-1,234,567"},
        {NumberFormat("0.00%"), 0.125, false, "12.50%"},
        {NumberFormat("0.##"), 12, false, "12."},
        {NumberFormat("\"¥\"#,##0.00;\"¥\"\\-#,##0.00"), -5, false, "¥-5.00"},
        {NumberFormat("0;-0;\"无\""), 0, false, "无"},
        {NumberFormat("@"), 123, false, "123"},
        {NumberFormat::builtIn(49), 42, false, "42"},
        // Dates and times, in both date systems.
        {NumberFormat("yyyy-mm-dd"), 45351, false, "2024-02-29"},
        {NumberFormat("yyyy-mm-dd"), 45351, true, "2028-03-01"},
        {NumberFormat::builtIn(14), 45351, false, "2024/2/29"},
        {NumberFormat::builtIn(31), 45351, false, "2024年2月29日"},
        {NumberFormat("m\"月\"d\"日\""), 45351, false, "2月29日"},
        {NumberFormat("[$-804]yyyy\"年\"m\"月\""), 45351, false, "2024年2月"},
        {NumberFormat("yy.mm.dd"), 45351, false, "24.02.29"},
        {NumberFormat("yyyy/m/d h:mm"), 45351.75, false, "2024/2/29 18:00"},
        {NumberFormat("h:mm AM/PM"), 0.75, false, "6:00 PM"},
        {NumberFormat::builtIn(34), 0.25, false, "上午6时00分"},
        {NumberFormat("yyyy-mm-dd"), 1, false, "1900-01-01"},
        {NumberFormat("yyyy-mm-dd"), 59, false, "1900-02-28"},
        {NumberFormat("yyyy-mm-dd"), 61, false, "1900-03-01"},
        {NumberFormat("yyyy-mm-dd"), 60, false, nullptr}, // the day the 1900 system invents
        {NumberFormat("yyyy-mm-dd"), -1, false, nullptr},
        // Not guessed: exponents, fractions, month names, Chinese numerals,
        // elapsed hours, a built-in number the program does not know.
        {NumberFormat("0.00E+00"), 12345, false, nullptr},
        {NumberFormat("# ?/?"), 1.5, false, nullptr},
        {NumberFormat("d-mmm-yy"), 45351, false, nullptr},
        {NumberFormat("[DBNum1]General"), 12, false, nullptr},
        {NumberFormat("[h]:mm:ss"), 1.5, false, nullptr},
        {NumberFormat::builtIn(41), 12, false, nullptr},
    };
    // A case with expected text must match it; a nullptr case must give no value at all.
    for (const Shown& c : cases) {
        const std::optional<QString> shown = c.format.show(c.value, c.date1904);
        if (c.expected)
            EXPECT_EQ(shown.value_or("(nothing)"), QString::fromUtf8(c.expected)) << c.value;
        else
            EXPECT_FALSE(shown.has_value()) << c.value << " shown as " << shown->toStdString();
    }
}

// Date letters count only outside quotes, _ escapes and bracketed sections, so "0\"d\"", "0_d" and
// "[Red]" stay plain numbers.
TEST(NumberFormatTest, OnlyDatePartsOutsideLiteralsMakeADate) {
    EXPECT_TRUE(NumberFormat("yyyy-mm-dd").isDate());
    EXPECT_TRUE(NumberFormat("[$-804]m\"月\"d\"日\"").isDate());
    EXPECT_TRUE(NumberFormat::builtIn(14).isDate());
    EXPECT_TRUE(NumberFormat::builtIn(20).isDate());
    EXPECT_FALSE(NumberFormat("000000").isDate());
    EXPECT_FALSE(NumberFormat("0\"d\"").isDate());
    EXPECT_FALSE(NumberFormat("#,##0 \"days\"").isDate());
    EXPECT_FALSE(NumberFormat("0_d").isDate());
    EXPECT_FALSE(NumberFormat("[Red]0.00").isDate());
    EXPECT_FALSE(NumberFormat::builtIn(41).isDate());
}

TEST(NumberFormatTest, GeneralNumbersKeepTheirDigits) {
    // Numbers are rounded to 15 significant digits and written out in full instead of with an
    // exponent. For example, 123456789012345678 becomes 123456789012346000.
    EXPECT_EQ(import::generalNumberText(1e15), "1000000000000000");
    EXPECT_EQ(import::generalNumberText(123456789012345678.0), "123456789012346000");
    EXPECT_EQ(import::generalNumberText(-6222021234567890123.0), "-6222021234567890000");
    EXPECT_EQ(import::generalNumberText(12.5), "12.5");
    // At 1e21 the text switches to exponent form.
    EXPECT_EQ(import::generalNumberText(1e21), "1e+21");
}

} // namespace
} // namespace qv::test
