/*
 * Tests bill numbering and the code helpers from posting/billnumbers. According to these cases,
 * MakeBillNo joins the type, the day as yyyyMMdd, the operator code and a four-digit serial one
 * past the highest matching number in the table, and returns empty when that fails. BillPeriod
 * turns a number's day into a ten-day period code, and MakeCode4 and MakeCode6 give the next
 * fixed-length master-data code. insertBillHeaderWithFreshNumber writes a header under a fresh
 * number, which the last test exercises from two connections at once.
 */
#include "core/connection.h"
#include "core/errors.h"
#include "core/sql.h"
#include "posting/billnumbers.h"
#include "posting_fixture.h"

#include <QSet>
#include <thread>

namespace qv::test {
namespace {

using BillNumberTest = PostingTest;

// Only the number is stored, because the numbering looks at nothing else of these rows.
void storeGoodsBill(const QSqlDatabase& db, const QString& billNo) {
    runSql(db, "INSERT INTO CRBillM (BillNo) VALUES (:no)", {{"no", billNo}});
}

TEST_P(BillNumberTest, SerialCountsPerTypeDayAndOperator) {
    struct Case {
        QStringList stored;
        QString type, operatorId;
        QDate day;
        QString expected;
    };
    const QDate d(2026, 3, 15);
    // Worked case: after FH2026031500010999 the prefix FH, 20260315, 0001 stays the same and the
    // serial 0999 becomes 1000. A stored FH202603150001010003 shares the prefix of operator 0001
    // but is two characters longer, so that operator still starts at 0001.
    const QList<Case> cases = {
        {{}, "FH", "0001", d, "FH2026031500010001"},
        {{"FH2026031500010001"}, "FH", "0001", d, "FH2026031500010002"},
        // other operators, types and days do not count
        {{"FH2026031500020007", "CG2026031500010005", "FH2026031400010009"},
         "FH",
         "0001",
         d,
         "FH2026031500010001"},
        {{"FH2026031500010009"}, "FH", "0001", d, "FH2026031500010010"},
        {{"FH2026031500010999"}, "FH", "0001", d, "FH2026031500011000"},
        // just after midnight the serial starts again
        {{"FH2026031500010004"}, "FH", "0001", d.addDays(1), "FH2026031600010001"},
        // operator codes of other lengths: the serial is the last four characters
        {{"FH202603150001010003", "FH2026031500010007"}, "FH", "000101", d, "FH202603150001010004"},
        {{"FH202603150001010003"}, "FH", "0001", d, "FH2026031500010001"},
        {{"FH20260315000101020305"}, "FH", "00010102", d, "FH20260315000101020306"},
        {{}, "FH", "0001010203", d, "FH2026031500010102030001"},
        // the day's numbers are used up
        {{"FH2026031500019999"}, "FH", "0001", d, ""},
        // a serial that is no number
        {{"FH202603150001ABCD"}, "FH", "0001", d, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString() + " after " + c.stored.join(',').toStdString());
        runSql(db(), "DELETE FROM CRBillM");
        for (const QString& no : c.stored)
            storeGoodsBill(db(), no);
        // The blank extra condition adds nothing; the day is passed explicitly so each case fixes
        // its own date.
        EXPECT_EQ(MakeBillNo(db(), "CRBillM", c.type, c.operatorId, "  ", c.day), c.expected);
    }
}

TEST_P(BillNumberTest, MoneyBillsAndTodayAndFailures) {
    runSql(db(), "INSERT INTO ShouFuKBill (BillNo) VALUES ('SK2026031500010001')");
    // With no day given, the number carries the fixture's today, which is 2026-03-15 in these
    // expectations.
    EXPECT_EQ(MakeBillNo(db(), "ShouFuKBill", "SK", "0001"), "SK2026031500010002") << "today from the clock";
    EXPECT_EQ(MakeBillNo(db(), "ShouFuKBill", "FK", "0001"), "FK2026031500010001");
    // The extra condition narrows the rows that count. The stored SK row has no PostFlag, so it is
    // left out and the serial starts again at 0001.
    EXPECT_EQ(MakeBillNo(db(), "ShouFuKBill", "SK", "0001", " AND PostFlag = '已记帐'"),
              "SK2026031500010001");
    // An unknown table or a broken condition is expected to give an empty number rather than
    // throw.
    EXPECT_EQ(MakeBillNo(db(), "NoSuchTable", "SK", "0001"), "");
    EXPECT_EQ(MakeBillNo(db(), "ShouFuKBill", "SK", "0001", " AND nonsense"), "");
}

// Days 1 to 10 map to AA, 11 to 20 to BB and 21 on to CC, after the yyyyMM of the number. Only the
// date part is read, so a shorter number still works, while a number too short for a day or with
// day 00 gives empty.
TEST(BillPeriodTest, TenDayPeriods) {
    const QList<std::pair<QString, QString>> cases = {
        {"FH2026030100010001", "202603AA"},
        {"FH2026031000010001", "202603AA"},
        {"FH2026031100010001", "202603BB"},
        {"FH2026032000010001", "202603BB"},
        {"FH2026032100010001", "202603CC"},
        {"FH2026123100010001", "202612CC"},
        {"FH20261231000101", "202612CC"},
        {"FH2026", ""},
        {"FH20260300", ""},
    };
    for (const auto& [billNo, period] : cases)
        EXPECT_EQ(BillPeriod(billNo), period) << billNo.toStdString();
}

TEST(CodeLengthTest, OperatorCodesOfFourToTenEvenCharacters) {
    for (const char* ok : {"0001", "000101", "00010102", "0001010203"})
        EXPECT_TRUE(IsValidCodeLength(ok)) << ok;
    // Odd lengths, lengths below four and lengths above ten are all refused.
    for (const char* bad : {"", "001", "00001", "0000001", "000000001", "00000000001"})
        EXPECT_FALSE(IsValidCodeLength(bad)) << bad;
}

// On an empty table the first codes are 0001 and 000001. After that, each helper goes one past the
// highest code of exactly its own length.
TEST_P(BillNumberTest, MasterDataCodes) {
    EXPECT_EQ(MakeCode4(db(), "stockCode", "Stock_no"), "0001");
    EXPECT_EQ(MakeCode6(db(), "goods", "Goods_no"), "000001");
    for (const char* code : {"0001", "0007", "000123", "00010001"})
        runSql(db(), "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES (:c, 'x', '0000')", {{"c", code}});
    // 0001 and 0007 are the four-digit codes, so the next is 0008; 000123 and 00010001 do not take
    // part in this count.
    EXPECT_EQ(MakeCode4(db(), "Area", "Area_no"), "0008") << "longer codes do not count";
    EXPECT_EQ(MakeCode6(db(), "Area", "Area_no"), "000124");
    // With the extra condition only 0001 remains, which gives 0002.
    EXPECT_EQ(MakeCode4(db(), "Area", "Area_no", " AND Area_no < '0005'"), "0002");

    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('9999', 'x')");
    EXPECT_EQ(MakeCode4(db(), "stockCode", "Stock_no"), "") << "a fifth digit does not fit";
    runSql(db(), "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('00A1', 'x')");
    EXPECT_EQ(MakeCode4(db(), "YuanGong", "YuanGong_No"), "") << "a code with letters";
    EXPECT_EQ(MakeCode4(db(), "NoSuchTable", "x"), "");
    // A name that is no table, including one carrying a second statement, gives empty.
    EXPECT_EQ(MakeCode4(db(), "goods; DROP TABLE goods", "x"), "");
}

TEST_P(BillNumberTest, HeaderGetsAFreshNumberAndItsColumns) {
    const QString first = insertBillHeaderWithFreshNumber(db(), "CRBillM", "FH", "0001", "张三",
                                                          {{"Stock_no", "W1"}, {"XKFlag", true}});
    EXPECT_EQ(first, "FH2026031500010001");
    const QString money = insertBillHeaderWithFreshNumber(db(), "ShouFuKBill", "SK", "000101", "李四",
                                                          {{"原始单据", "票1"}, {"Amt", 12.5}});
    EXPECT_EQ(money, "SK202603150001010001");

    QSqlQuery q =
        runSql(db(), "SELECT YYYYMMXX, MakeDate, MakeBill, Stock_no, XKFlag, PostFlag FROM CRBillM");
    ASSERT_TRUE(q.next());
    // The period follows from the number's day: the 15th falls in BB.
    EXPECT_EQ(q.value(0).toString(), "202603BB");
    EXPECT_EQ(q.value(1).toDate(), kToday);
    EXPECT_EQ(q.value(2).toString(), "张三");
    EXPECT_EQ(q.value(3).toString(), "W1");
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_EQ(q.value(5).toString(), "未记帐");
    EXPECT_EQ(sqlScalar(db(), "SELECT 原始单据 FROM ShouFuKBill").toString(), "票1");

    // Unknown columns and a table that does not take a bill header throw Error.
    EXPECT_THROW(insertBillHeaderWithFreshNumber(db(), "CRBillM", "FH", "0001", "x", {{"NoSuchColumn", 1}}),
                 Error);
    EXPECT_THROW(insertBillHeaderWithFreshNumber(db(), "goods", "FH", "0001", "x"), Error);
    // Only on Postgres is the overlong value expected to be rejected by the database itself and
    // passed on as DbError.
    if (isPostgres()) { // a failure that is not a taken number reaches the caller
        EXPECT_THROW(insertBillHeaderWithFreshNumber(db(), "CRBillM", "FH", "0001", "x",
                                                     {{"Remark", QString(300, 'x')}}),
                     DbError);
    }
    // With 9999 taken there is no serial left for the day, so insertion throws instead of
    // returning an empty number.
    runSql(db(), "INSERT INTO CRBillM (BillNo) VALUES ('FH2026031500019999')");
    EXPECT_THROW(insertBillHeaderWithFreshNumber(db(), "CRBillM", "FH", "0001", "x"), Error);
}

// Two windows of one operator creating bills at the same moment, each on its
// own connection: every header gets its own number.
TEST_P(BillNumberTest, TwoWindowsCreatingBillsAtOnceNeverShareANumber) {
    constexpr int kPerWindow = 40;
    const DataLink link = database().link();
    QStringList numbers[2];
    QString failures[2];
    // numbers[w] and failures[w] are each written by one thread only, and both are read only after
    // join.
    auto window = [&](int w) {
        const QString name = QStringLiteral("bill-window-%1").arg(w);
        try {
            // own lives inside the try block, so it is released before closeConnection removes the
            // connection by its name.
            const QSqlDatabase own = openConnection(link, name);
            for (int i = 0; i < kPerWindow; ++i)
                numbers[w] << insertBillHeaderWithFreshNumber(own, "CRBillM", "LL", "0001", "张三");
        } catch (const std::exception& e) {
            failures[w] = errorText(e);
        }
        closeConnection(name);
    };
    std::thread a(window, 0), b(window, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    const QSet<QString> distinct(numbers[0].begin(), numbers[0].end());
    // 80 distinct numbers mean there are no duplicates and no lost headers.
    EXPECT_EQ((distinct + QSet<QString>(numbers[1].begin(), numbers[1].end())).size(), 2 * kPerWindow);
    // With 80 distinct serials and none above 0080, the serials are exactly 0001 to 0080, so no
    // number was skipped.
    EXPECT_EQ(sqlScalar(db(), "SELECT max(BillNo) FROM CRBillM").toString(), "LL2026031500010080");
}

QV_INSTANTIATE_FOR_ENGINES(BillNumberTest);

} // namespace
} // namespace qv::test
