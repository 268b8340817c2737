/*
 * Tests the parsing of numbers a clerk types, the limits and decimal scale of money columns, and,
 * on each engine, that control characters are stripped from typed text on its way into a table.
 */
#include "core/numberinput.h"
#include "core/sql.h"
#include "support/test_database.h"

namespace qv::test {
namespace {

using Status = TypedNumber::Status;

TEST(NumberInputTest, WhatAClerkTypesAndWhatIsRefused) {
    struct Case {
        const char* text;
        Status status;
        double value;
        // −1 means no limit on decimals; the last two cases pass 2.
        int maxDecimals = -1;
    };
    // Full-width digits, full-width comma, ideographic full stop and U+3000 spaces are accepted.
    // Commas must group exactly three digits. Exponents, hex, inf and nan are refused. Fifteen
    // integer digits is the largest accepted size.
    const Case cases[] = {
        {"12", Status::Ok, 12},
        {" 1,234.5 ", Status::Ok, 1234.5},
        {"１２，３４５。５", Status::Ok, 12345.5}, // full width, ideographic full stop
        {"1,234,567", Status::Ok, 1234567},
        {"\u3000７５\u3000", Status::Ok, 75},
        {"１ ２３４", Status::NotANumber, 0},
        {"1,5", Status::NotANumber, 0},
        {"12,", Status::NotANumber, 0},
        {"1,2345", Status::NotANumber, 0},
        {"1.000,5", Status::NotANumber, 0},
        {"－5", Status::Ok, -5},
        {"+5", Status::Ok, 5},
        {"-0", Status::Ok, 0},
        {".5", Status::Ok, 0.5},
        {"5.", Status::Ok, 5},
        {"000123", Status::Ok, 123},
        {"999999999999999", Status::Ok, 999999999999999},
        {"1000000000000000", Status::TooLarge, 0},
        {"-1000000000000000", Status::TooLarge, 0},
        {"", Status::Empty, 0},
        {"   ", Status::Empty, 0},
        {"1e308", Status::NotANumber, 0},
        {"1E5", Status::NotANumber, 0},
        {"inf", Status::NotANumber, 0},
        {"nan", Status::NotANumber, 0},
        {"0x10", Status::NotANumber, 0},
        {"1.2.3", Status::NotANumber, 0},
        {".", Status::NotANumber, 0},
        {"-", Status::NotANumber, 0},
        {"12元", Status::NotANumber, 0},
        {"12.345", Status::TooManyDecimals, 0, 2},
        {"12.34", Status::Ok, 12.34, 2},
    };
    for (const Case& c : cases) {
        const TypedNumber n = parseTypedNumber(QString::fromUtf8(c.text), c.maxDecimals);
        EXPECT_EQ(n.status, c.status) << c.text;
        // The value is compared only for accepted input; refused cases carry no meaningful value.
        if (c.status == Status::Ok) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
    }
}

TEST(NumberInputTest, MoneyColumnLimitAndScale) {
    // The largest column value is 15 nines; 1e15 and non-finite values do not fit.
    EXPECT_TRUE(fitsMoneyColumn(999999999999999.0));
    EXPECT_FALSE(fitsMoneyColumn(1e15));
    EXPECT_FALSE(fitsMoneyColumn(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(fitsMoneyColumn(std::nan("")));
    EXPECT_EQ(roundToColumnScale(0.0125), 0.0125);
    // Values are rounded to four decimals: 3.12345 → 3.1235.
    EXPECT_EQ(roundToColumnScale(3.12345), 3.1235);
    EXPECT_EQ(roundToColumnScale(-0.00001), 0.0);
}

class TypedTextTest : public EngineTest {};

// PostgreSQL refuses a NUL with a raw driver error; no engine should keep
// control characters a clerk never meant to type.
TEST_P(TypedTextTest, ControlCharactersNeverReachATable) {
    // Mixes NUL, 0x01, ESC and DEL, which must be removed, with tab and newline, which must be
    // kept.
    const QString typed = QStringLiteral("总仓") + QChar(0) + QStringLiteral("A\x01\x1b") + QChar(0x7f) +
                          QStringLiteral("\t备注\n第二行");
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name, Remark) VALUES ('01', :name, :remark)",
           {{"name", typed}, {"remark", typed}});
    EXPECT_EQ(sqlScalar(db(), "SELECT Stock_name FROM stockCode").toString(), "总仓A\t备注\n第二行");
    // The same cleaning applies to a bound WHERE parameter, so the raw typed text still finds the
    // cleaned row.
    EXPECT_EQ(
        sqlScalar(db(), "SELECT Stock_no FROM stockCode WHERE Stock_name = :n", {{"n", typed}}).toString(),
        "01");
}

QV_INSTANTIATE_FOR_ENGINES(TypedTextTest);

} // namespace
} // namespace qv::test
