/*
 * Tests the money helpers: rounding to the cent with halves going to the even cent and no negative
 * zero, formatting with thousands separators, Chinese capital amounts in words, and the rounded
 * line amounts for bills.
 */
#include "core/money.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RoundMoney, HalvesGoToTheEvenCent) {
    const struct {
        // Each input must round to the even cent when it lies exactly on a half: 0.125 → 0.12 and
        // 0.375 → 0.38.
        double in, out;
    } cases[] = {
        {0.125, 0.12},     {0.375, 0.38},   {0.625, 0.62},
        {2.5 / 100, 0.02}, {1.005, 1.0}, // 1.005 is 1.00499.. as double
        {-0.125, -0.12},   {-0.375, -0.38}, {12.3449, 12.34},
        {12.3451, 12.35},  {0.0, 0.0},      {1e9 + 0.125, 1e9 + 0.12},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundMoney(c.in), c.out) << "input " << c.in;
}

TEST(RoundMoney, NeverGivesNegativeZero) {
    // −0.001 rounds to zero, and the result must carry no sign bit, so the text shows "0.00" and
    // not "-0.00".
    EXPECT_FALSE(std::signbit(roundMoney(-0.001)));
    EXPECT_EQ(formatMoney(-0.001), QStringLiteral("0.00"));
}

TEST(FormatMoney, ThousandsSeparatorsAndDecimals) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1234.5, 2, "1,234.50"},  {0, 2, "0.00"},
        {999.999, 2, "1,000.00"}, {-1234567.891, 2, "-1,234,567.89"},
        {12.5, 4, "12.5000"},     {1234567.12345, 4, "1,234,567.1235"},
        {100, 2, "100.00"},       {0.125, 2, "0.12"},
    };
    // Rounding happens before grouping, so 999.999 carries over into a new thousands group:
    // 1,000.00.
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(c.value, c.decimals), QString::fromUtf8(c.text)) << c.value;
}

TEST(AmountInWords, KnownAmounts) {
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "零圆整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {1, "壹圆整"},
        {10.5, "壹拾圆伍角整"},
        {10.01, "壹拾圆零壹分"},
        {10001, "壹万零壹圆整"},
        {20300.05, "贰万零叁佰圆零伍分"},
        {5000.4, "伍仟圆肆角整"},
        {1000000, "壹佰万圆整"},
        {100000000, "壹亿圆整"},
        {-5.2, "负伍圆贰角整"},
        {1234.56, "壹仟贰佰叁拾肆圆伍角陆分"},
        // zero compression across the 万 and 亿 sections
        {100010000, "壹亿零壹万圆整"},
        {1000001, "壹佰万零壹圆整"},
        {1001000.1, "壹佰万壹仟圆壹角整"},
        {105000000.01, "壹亿零伍佰万圆零壹分"},
        {0.07, "柒分"},
        {3.07, "叁圆零柒分"},
        {40.3, "肆拾圆叁角整"},
        {0.125, "壹角贰分"}, // rounded half to even first
        {0.375, "叁角捌分"},
    };
    // Amounts end in 整 when there are no fen; 零 marks skipped places, for example 10001 → 壹万零壹圆整.
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, TinyNegativeAmountHasNoSign) {
    // −0.004 rounds to zero before the sign is chosen, so no 负 appears.
    EXPECT_EQ(AmountInWords(-0.004), QStringLiteral("零圆整"));
}

TEST(AmountInWords, BeyondTheUnitSequenceIsEmpty) {
    // 1e18 is beyond the largest place unit, and the result is then an empty string.
    EXPECT_EQ(AmountInWords(1e18), QString());
}

TEST(LineAmounts, RoundedAsTheWindowsShowThem) {
    // 3 × 0.125 = 0.375 → 0.38, while 1 × 0.125 → 0.12: each line is rounded half to even after
    // multiplying.
    EXPECT_DOUBLE_EQ(tradeLineAmount(3, 0.125, 1), 0.38);
    EXPECT_DOUBLE_EQ(tradeLineAmount(1, 0.125, 1), 0.12);
    EXPECT_DOUBLE_EQ(tradeLineAmount(2, 10.5, 0.9), 18.9);
    EXPECT_DOUBLE_EQ(stockLineAmount(-3, 3.0), -9.0);
    // The expected 9.62 matches 100 − 3 × 30.125 = 9.625, which rounds half to even.
    EXPECT_DOUBLE_EQ(grossProfit(100.0, 3, 30.125), 9.62);
    EXPECT_TRUE(isTradeBillType("XT"));
    EXPECT_FALSE(isTradeBillType("PD"));
}

} // namespace
} // namespace qv
