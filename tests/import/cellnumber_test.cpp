/*
 * Pins what parseCellNumber accepts and what it refuses. Accepted are full-width digits, spaces
 * and separators, grouped thousands, a sign, an exponent and leading zeros. Refused are misplaced
 * or European-style separators, inf and nan, out-of-range exponents, hex, space grouping and
 * over-long values.
 */
#include "import/cellnumber.h"

#include <gtest/gtest.h>

namespace qv::import {
namespace {

TEST(CellNumber, ReadsWhatPeopleType) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12},
        {" 12.5 ", 12.5},
        {"\u3000７５\u3000", 75},   // full-width digits and spaces
        {"１，２３４．５", 1234.5}, // full-width separator and point
        {"1,234,567.25", 1234567.25},
        {"-3", -3},
        {"+4", 4},
        {"1e3", 1000},
        {"0000000000000001", 1}, // leading zeros are not digits of the value
        {"999999999999999", 999999999999999.0},
    };
    for (const auto& c : cases) {
        const auto value = parseCellNumber(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
}

// The length limit, traced: 999999999999999 (15 digits) passes, while 1000000000000000 and
// 1234567890123456.5 (16 digits before any point) fail. The 16-character 0000000000000001 passes
// in the test above because its leading zeros are not counted.
TEST(CellNumber, RefusesWhatIsNoNumber) {
    for (const char* text : {"", "   ", "abc", "12a", "1,2", ",12", "12,", "1.000,5", "inf", "nan", "-inf",
                             "1e400", "0x10", "1 000", "1000000000000000", "1234567890123456.5", "12..5"}) {
        EXPECT_FALSE(parseCellNumber(QString::fromUtf8(text)).has_value()) << text;
    }
}

} // namespace
} // namespace qv::import
