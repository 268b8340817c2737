/*
 * Tests the code-to-name cache that a data module's Lookups keeps for each master table. SetUp
 * seeds one row per table; the tests then check exact, case-sensitive matches and how often each
 * table is loaded. They also check when changes show: after markChanged, after a row is added by
 * another connection, and after other connections change names, which is detected through counters
 * read at most once a second under a fixed test clock. FillGoodsColumns and GetCompanyInfo are
 * checked against the same seeded database.
 */
#include "core/clock.h"
#include "core/lookups.h"
#include "core/sql.h"
#include "support/test_database.h"

#include <QSqlField>
#include <QSqlRecord>

namespace qv::test {
namespace {

class LookupsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When the engine for this parameter is not available the base SetUp skips the test, and
        // inserting rows would fail.
        if (IsSkipped())
            return;
        const char* rows[] = {
            "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')",
            "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('0001', '王小明')",
            "INSERT INTO Cust (Cust_No, Cust_Name, Area_no) VALUES ('K001', '东方商行', '0001')",
            "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES ('0001', '华东', '0000')",
            "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S001', '北方供应')",
            "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec) VALUES ('G001', '螺丝', '盒', "
            "'M6')",
            "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES ('0001', '五金', '0000')",
            "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('0001', '李工')",
            "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '现金')",
        };
        for (const char* sql : rows)
            runSql(db(), sql);
    }
    // Each test reaches the cache through the fixture's data module, so loads and counters belong
    // to that one module.
    Lookups& lookups() { return data().lookups(); }
};

TEST_P(LookupsTest, NamesByCode) {
    EXPECT_EQ(lookups().GetStockName("0001"), "成品库");
    EXPECT_EQ(lookups().GetSalesmanName("0001"), "王小明");
    EXPECT_EQ(lookups().GetCustName("K001"), "东方商行");
    EXPECT_EQ(lookups().GetAreaName("0001"), "华东");
    EXPECT_EQ(lookups().GetSupplierName("S001"), "北方供应");
    EXPECT_EQ(lookups().GetGoodsName("G001"), "螺丝");
    EXPECT_EQ(lookups().GetGoodsTypeName("0001"), "五金");
    EXPECT_EQ(lookups().GetEmployeeName("0001"), "李工");
    EXPECT_EQ(lookups().GetPayMethodName("0001"), "现金");
}

TEST_P(LookupsTest, EmptyUnknownOrDifferentlyCasedCodesGiveEmptyText) {
    // Matching is exact: no trimming and no case folding, and an unknown or empty code gives empty
    // text, not an error.
    for (const char* code : {"", "K999", "k001", " K001"})
        EXPECT_EQ(lookups().GetCustName(code), "") << code;
    EXPECT_EQ(lookups().GetStockName(""), "");
    EXPECT_EQ(lookups().GetGoodsName("g001"), "");
}

// 1000 lookups must load each table only once, proving the names are served from memory.
TEST_P(LookupsTest, ManyLookupsReadTheTableOnce) {
    for (int i = 0; i < 500; ++i) {
        lookups().GetCustName("K001");
        lookups().GetGoodsName("G001");
    }
    EXPECT_EQ(lookups().loadCount(LookupTable::Cust), 1);
    EXPECT_EQ(lookups().loadCount(LookupTable::Goods), 1);
}

TEST_P(LookupsTest, RenameShowsAfterTheMasterWindowMarkedItsTable) {
    EXPECT_EQ(lookups().GetCustName("K001"), "东方商行");
    // The UPDATE alone does not show; markChanged(Cust) is what makes the next lookup read the
    // table again.
    runSql(db(), "UPDATE Cust SET Cust_Name = '东方商贸' WHERE Cust_No = 'K001'");
    lookups().markChanged(LookupTable::Cust);
    EXPECT_EQ(lookups().GetCustName("K001"), "东方商贸");
}

TEST_P(LookupsTest, RowAddedElsewhereIsFoundOnItsFirstLookup) {
    // This miss loads the supplier table once. S003, added afterwards, is still found without
    // loadCount rising, so a later miss does not count as a second table load.
    EXPECT_EQ(lookups().GetSupplierName("S002"), "");
    lookups().GetSupplierName("S001");
    runSql(db(), "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S003', '南方供应')");
    EXPECT_EQ(lookups().GetSupplierName("S003"), "南方供应");
    EXPECT_EQ(lookups().loadCount(LookupTable::Supplier), 1);
}

// Another workstation renames: its own data module on its own connection.
// The change shows once the counters are read again (at most a second later),
// and only the changed table is read again.
TEST_P(LookupsTest, NamesChangedAtAnotherWorkstationShowWithinASecond) {
    // A fixed clock makes the once-a-second counter check deterministic.
    const QDateTime start(QDate(2026, 12, 1), QTime(9, 0));
    setFixedDateTimeForTests(start);
    // The destructor restores the real clock when the test ends, even after a failed EXPECT.
    struct ClockReset {
        ~ClockReset() { setFixedDateTimeForTests({}); }
    } reset;
    // Primes the stock, customer and goods caches so each loadCount starts at 1.
    for (LookupTable t : {LookupTable::Stock, LookupTable::Cust, LookupTable::Goods})
        lookups().name(t, t == LookupTable::Cust ? "K001" : t == LookupTable::Goods ? "G001" : "0001");

    // A second data module on its own connection stands in for the other workstation.
    std::unique_ptr<DmData> other = database().open();
    runSql(other->cntRemote(), "UPDATE stockCode SET Stock_name = '原料库'");
    runSql(other->cntRemote(), "UPDATE Cust SET Cust_Name = '东方商贸' WHERE Cust_No = 'K001'");
    // A posting moves stock and cost, never a name: no reason to read goods again.
    runSql(other->cntRemote(), "UPDATE goods SET StockSum = 5, AvgPrice = 2 WHERE Goods_no = 'G001'");

    // The clock has not moved, so the counters are not read yet and the stale name is still
    // served.
    EXPECT_EQ(lookups().GetStockName("0001"), "成品库") << "counters are read at most once a second";
    // 1.1 s later the counters are read: stock and customer changed and are reloaded (count 2);
    // goods, touched only in stock and cost columns, keeps count 1.
    setFixedDateTimeForTests(start.addMSecs(1100));
    EXPECT_EQ(lookups().GetStockName("0001"), "原料库");
    EXPECT_EQ(lookups().GetCustName("K001"), "东方商贸");
    EXPECT_EQ(lookups().GetGoodsName("G001"), "螺丝");
    EXPECT_EQ(lookups().loadCount(LookupTable::Stock), 2);
    EXPECT_EQ(lookups().loadCount(LookupTable::Cust), 2);
    EXPECT_EQ(lookups().loadCount(LookupTable::Goods), 1);

    // Nothing changed: a later check reads no table again.
    setFixedDateTimeForTests(start.addMSecs(2300));
    EXPECT_EQ(lookups().GetCustName("K001"), "东方商贸");
    EXPECT_EQ(lookups().loadCount(LookupTable::Cust), 2);

    // A goods item renamed and one deleted elsewhere.
    runSql(other->cntRemote(), "UPDATE goods SET Goods_name = '螺栓' WHERE Goods_no = 'G001'");
    // The first salesman lookup here loads that table; the DELETE then shows only after the next
    // counter check at 4.7 s.
    setFixedDateTimeForTests(start.addMSecs(3500));
    EXPECT_EQ(lookups().GetGoodsName("G001"), "螺栓");
    EXPECT_EQ(lookups().GetSalesmanName("0001"), "王小明");
    runSql(other->cntRemote(), "DELETE FROM YeWuYuan");
    EXPECT_EQ(lookups().GetSalesmanName("0001"), "王小明");
    setFixedDateTimeForTests(start.addMSecs(4700));
    EXPECT_EQ(lookups().GetSalesmanName("0001"), "");
}

TEST_P(LookupsTest, FillGoodsColumnsWritesOnlyKnownGoods) {
    // Builds a record with only string fields; only the columns the lookup knows are filled.
    QSqlRecord line;
    for (const char* name : {"Goods_no", "goods_name", "Unit_name", "UnitSpec", "Qty"})
        line.append(QSqlField(name, QMetaType(QMetaType::QString)));
    line.setValue("Goods_no", "G001");
    lookups().FillGoodsColumns(line);
    EXPECT_EQ(line.value("goods_name").toString(), "螺丝");
    EXPECT_EQ(line.value("Unit_name").toString(), "盒");
    EXPECT_EQ(line.value("UnitSpec").toString(), "M6");

    // An unknown goods code leaves the earlier values in place rather than clearing them.
    line.setValue("Goods_no", "NOPE");
    lookups().FillGoodsColumns(line);
    EXPECT_EQ(line.value("goods_name").toString(), "螺丝");
}

TEST_P(LookupsTest, CompanyInfo) {
    // Fills the four DanWei columns that the cDeptID, cDeptName, cGroupID and cGroupName keys map
    // to.
    runSql(db(),
           "UPDATE DanWei SET 单位名称 = '青禾贸易', 地址电话 = '杭州 0571-1234', 税务登记号 = '91330', "
           "开户银行及帐号 = '工行 6222'");
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "青禾贸易");
    EXPECT_EQ(data().GetCompanyInfo("cDeptName"), "杭州 0571-1234");
    EXPECT_EQ(data().GetCompanyInfo("cGroupID"), "91330");
    EXPECT_EQ(data().GetCompanyInfo("cGroupName"), "工行 6222");
    // Keys are case-sensitive: a wrongly cased or unknown key gives two spaces, not empty text.
    EXPECT_EQ(data().GetCompanyInfo("cDeptid"), "  ");
    EXPECT_EQ(data().GetCompanyInfo("other"), "  ");

    // With no DanWei row even a known key gives empty text.
    runSql(db(), "DELETE FROM DanWei");
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "");
}

QV_INSTANTIATE_FOR_ENGINES(LookupsTest);

} // namespace
} // namespace qv::test
