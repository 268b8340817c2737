// Importing customers' own prices: checked against the customers and goods,
// then written, all rows or none.

#include "import_fixture.h"

namespace qv::test {
namespace {

using import::ImportKind;
using import::RowAction;

class CustPriceImportTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // Seeds only when the base fixture has not skipped the test.
        if (IsSkipped())
            return;
        runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('A1', '甲', '0002'), "
                     "('A2', '乙', '0002')");
        runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K1', '华联'), ('K2', '百货')");
        // The one price already present: K1 with A1 at 3. It drives the skip and update cases
        // below.
        runSql(db(), "INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES ('K1', 'A1', 3)");
    }
    // The column captions the written template carries.
    const QStringList header = {"客户编号", "商品编号", "专用价格"};
};

TEST_P(CustPriceImportTest, EveryBadRowIsNamedAndNothingIsWrittenWhileOneIs) {
    // The trailing row comments are sheet row numbers; the header is row 1, so the first data row
    // is row 2.
    const QString file = xlsx("bad.xlsx", header,
                              {
                                  {"K1", "A2", "2.5"},  // 2
                                  {"K9", "A1", "1"},    // 3
                                  {"K2", "B9", "1"},    // 4
                                  {"K2", "A1", "十元"}, // 5
                                  {"K2", "A2", "-1"},   // 6
                                  {"K2", "A2", ""},     // 7
                                  {"K1", "A2", "2.6"},  // 8
                                  {"", "", "1"},        // 9
                              },
                              {0, 1});
    const import::ImportPlan p = plan(ImportKind::CustPrices, file);
    // Traced: row 7 is reported as a duplicate of row 6 even though row 6 is itself invalid, and
    // row 8 as a duplicate of row 2, the one clean row. A single row can produce several problems,
    // one per column, as rows 7 and 9 do.
    EXPECT_EQ(problemsOf(p), QStringList({
                                 "第3行 客户编号：客户编号“K9”不存在",
                                 "第4行 商品编号：商品编号“B9”不存在",
                                 "第5行 专用价格：不是有效的数字：“十元”",
                                 "第6行 专用价格：不能为负数",
                                 "第7行 商品编号：同一客户的商品与第6行重复",
                                 "第7行 专用价格：不能为空",
                                 "第8行 商品编号：同一客户的商品与第2行重复",
                                 "第9行 客户编号：客户编号不能为空",
                                 "第9行 商品编号：商品编号不能为空",
                             }));
    EXPECT_FALSE(p.canImport());
    const QStringList before = dump("CustPrice", "Cust_No, Goods_no");
    // Writing a plan that has problems throws, and the table keeps its rows.
    EXPECT_ANY_THROW(write(p));
    EXPECT_EQ(dump("CustPrice", "Cust_No, Goods_no"), before);
}

// Good rows are added; a pair priced already is skipped or updated as the
// window's choice says.
TEST_P(CustPriceImportTest, GoodRowsAreAddedAndPricedPairsSkippedOrUpdated) {
    // The captions differ from the template's header yet are accepted.
    const QString file = xlsx("good.xlsx", {"客户编码", "货品编码", "专用价格"}, // the program's own captions
                              {{"K1", "A1", "3.75"}, {"K1", "A2", "0"}, {"K2", "A1", "1,234.5"}}, {0, 1});
    const import::ImportPlan skip = plan(ImportKind::CustPrices, file);
    ASSERT_TRUE(problemsOf(skip).isEmpty()) << problemsOf(skip).join(" | ").toStdString();
    // K1/A1 is already priced at 3, so it is skipped. Only the other two rows are added, and its
    // price stays 3.
    EXPECT_EQ(skip.rows[0].action, RowAction::Skip);
    EXPECT_EQ(skip.added, 2);
    const import::ImportResult added = write(skip);
    EXPECT_EQ(added.added, 2);
    EXPECT_EQ(added.skipped, 1);
    EXPECT_EQ(dump("CustPrice", "Cust_No, Goods_no").size(), 3);
    EXPECT_DOUBLE_EQ(
        sqlScalar(db(), "SELECT Price FROM CustPrice WHERE Cust_No = 'K1' AND Goods_no = 'A1'").toDouble(),
        3);
    EXPECT_DOUBLE_EQ(
        sqlScalar(db(), "SELECT Price FROM CustPrice WHERE Cust_No = 'K2' AND Goods_no = 'A1'").toDouble(),
        1234.5);

    // A row of the preview whose pair another workstation deleted meanwhile
    // is still written.
    const import::ImportPlan update = plan(ImportKind::CustPrices, file, true);
    EXPECT_EQ(update.updated, 3);
    runSql(db(), "DELETE FROM CustPrice WHERE Cust_No = 'K1' AND Goods_no = 'A2'");
    const import::ImportResult updated = write(update);
    EXPECT_EQ(updated.updated, 3);
    // K1/A2 was deleted after planning, yet it is written again, bringing the count back to 3.
    EXPECT_EQ(count("CustPrice"), 3);
    EXPECT_DOUBLE_EQ(
        sqlScalar(db(), "SELECT Price FROM CustPrice WHERE Cust_No = 'K1' AND Goods_no = 'A1'").toDouble(),
        3.75);
}

TEST_P(CustPriceImportTest, TheTemplateReadsBackAsItsOwnColumns) {
    const QString path = files.filePath("template.xlsx");
    import::writeTemplate(path, ImportKind::CustPrices);
    const import::Sheet sheet = import::readSheet(path);
    EXPECT_EQ(sheet.header, header);
    // Its example row is a row of the kind: with the example codes present, it checks clean.
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('010001', '例', '0002')");
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K0001', '例')");
    const import::ImportPlan p = plan(ImportKind::CustPrices, path);
    EXPECT_TRUE(problemsOf(p).isEmpty()) << problemsOf(p).join(" | ").toStdString();
    EXPECT_EQ(p.added, 1);
}

// Each test above runs once for every engine this macro covers.
QV_INSTANTIATE_FOR_ENGINES(CustPriceImportTest);

} // namespace
} // namespace qv::test
