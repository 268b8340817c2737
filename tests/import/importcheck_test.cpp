// Checking a file's rows against the database before anything is written.

#include "import_fixture.h"

namespace qv::test {
namespace {

using import::ImportKind;
using import::RowAction;

class ImportCheckTest : public ImportTest {};

// This header has no 规格 or 备注 column, yet out[] indices in the tests follow the goods field order.
// For example, out[5] is 销售价 whatever the file's column order.
const QStringList kGoodsHeader = {"货品编码", "货品名称", "单位",    "货品类别",
                                  "销售价",   "最高库存", "最低库存"};

TEST_P(ImportCheckTest, EveryBadRowIsNamedWithItsColumnAndReason) {
    // Adds a second top-level category named 手动工具, so that name becomes ambiguous for row 12.
    runSql(db(), "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Remark, Prevno) VALUES "
                 "('0003', '手动工具', '', '0000')");
    // Sheet rows are numbered as in the trailing comments: row 2 is the only good row, and rows 3
    // to 14 each break one rule.
    const QString file = xlsx("bad.xlsx", kGoodsHeader,
                              {
                                  {"G001", "好的", "个", "0002", "1", "10", "1"},              // 2
                                  {"G0000000000000000000X", "长码", "个", "0002", "", "", ""}, // 3
                                  {"G001", "重复", "个", "0002", "", "", ""},                  // 4
                                  {"G004", "单位", "台", "0002", "", "", ""},                  // 5
                                  {"G005", "价格", "个", "0002", "十元", "", ""},              // 6
                                  {"G006", "负数", "个", "0002", "-1", "", ""},                // 7
                                  {"G007", "", "个", "0002", "", "", ""},                      // 8
                                  {"G008", "无类别", "个", "", "", "", ""},                    // 9
                                  {"0001", "类别码", "个", "0002", "", "", ""},                // 10
                                  {"G010", "上下限", "个", "0002", "", "5", "8"},              // 11
                                  {"G011", "同名类别", "个", "手动工具", "", "", ""},          // 12
                                  {"G012", "空路径", "个", "五金//锤", "", "", ""},            // 13
                                  {"G013", "数量", "个", "0002", "", "1e999", ""},             // 14
                              },
                              {0});
    // Row 11 fails because its minimum of 8 exceeds its maximum of 5. Row 14's 1e999 overflows a
    // double, so it is reported as not a number.
    const import::ImportPlan p = plan(ImportKind::Goods, file);
    EXPECT_EQ(problemsOf(p),
              QStringList({"第3行 货品编码：编码超过20个字符", "第4行 货品编码：编码与第2行重复",
                           "第5行 单位：计量单位“台”不存在，请先在计量单位资料中增加",
                           "第6行 销售价：不是有效的数字：“十元”", "第7行 销售价：不能为负数",
                           "第8行 货品名称：名称不能为空", "第9行 货品类别：新货品必须填写货品类别",
                           "第10行 货品编码：与货品类别编码相同", "第11行 最低库存：最低库存大于最高库存",
                           "第12行 货品类别：名称为“手动工具”的类别有2个，请写类别编码或从顶层写起的路径",
                           "第13行 货品类别：类别路径“五金//锤”中有空的名称",
                           "第14行 最高库存：不是有效的数字：“1e999”"}));
    EXPECT_EQ(p.added, 1);
    // Any error row blocks the whole import, so canImport() is false even though one row could be
    // added.
    EXPECT_EQ(p.errorRows, 12);
    EXPECT_FALSE(p.canImport());
}

// Both full-width and ASCII colons and inner spaces are dropped from captions. The full-width
// "９．５" is read as 9.5.
TEST_P(ImportCheckTest, ColumnsMatchByCaptionInAnyOrder) {
    // Captions as the window writes them, with colons and spaces; an unknown
    // column is listed and ignored.
    const QString file = xlsx("order.xlsx", {"销售价", "颜色", "货品类别：", "货品 名称", "货品编码:"},
                              {{"９．５", "红", "0002", "  锤子  ", " A'%1 "}}, {0});
    const import::ImportPlan p = plan(ImportKind::Goods, file);
    EXPECT_EQ(p.unknownColumns, QStringList{"颜色"});
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0].action, RowAction::Add) << problemsOf(p).join(';').toStdString();
    // Surrounding spaces are trimmed, but the quote and % are kept literally.
    EXPECT_EQ(p.rows[0].out[0].toString(), "A'%1"); // trimmed, quote and % kept
    EXPECT_EQ(p.rows[0].out[1].toString(), "锤子");
    EXPECT_DOUBLE_EQ(p.rows[0].out[5].toDouble(), 9.5);

    // Without the required columns, plan() throws instead of returning a plan. The message names
    // both missing captions.
    const QString missing = xlsx("missing.xlsx", {"货品类别", "单位"}, {{"0002", "个"}});
    try {
        plan(ImportKind::Goods, missing);
        FAIL() << "a file without the required columns was accepted";
    } catch (const import::ImportError& e) {
        EXPECT_EQ(e.message(), "文件缺少必需的列：货品编码、货品名称。请按模板的列标题填写第一行。");
    }
}

TEST_P(ImportCheckTest, ExistingCodesAreUpdatedOrSkippedAndBlankCodesFollowTheRules) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('000007', '旧', '0002')");
    const QString file = xlsx(
        "codes.xlsx", {"货品编码", "货品名称", "货品类别"},
        {{"000007", "新名", "0002"}, {"", "甲", "0002"}, {"000008", "乙", "0002"}, {"", "丙", "0002"}}, {0});
    const import::ImportPlan skip = plan(ImportKind::Goods, file);
    QStringList codes;
    QList<RowAction> actions;
    for (const import::PreviewRow& r : skip.rows) {
        codes << r.values[0];
        actions << r.action;
    }
    // A code typed further down is not handed out to a blank row.
    EXPECT_EQ(codes, QStringList({"000007", "000009", "000008", "000010"}));
    // Without updateExisting, the existing code is skipped and not counted as an error.
    EXPECT_EQ(actions, QList<RowAction>({RowAction::Skip, RowAction::Add, RowAction::Add, RowAction::Add}));
    EXPECT_EQ(skip.skipped, 1);

    // With updating on, the same row becomes an update and the other three stay adds.
    const import::ImportPlan update = plan(ImportKind::Goods, file, true);
    EXPECT_EQ(update.rows[0].action, RowAction::Update);
    EXPECT_EQ(update.updated, 1);
    EXPECT_EQ(update.added, 3);
}

TEST_P(ImportCheckTest, OpeningStockChecksWarehouseGoodsAndQuantity) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('A1', '甲', '0002'), "
                 "('A2', '乙', '0002')");
    const QString file = xlsx("stock.xlsx", {"仓库", "货品编码", "数量", "成本价"},
                              {{"主仓库", "A1", "5", "2"},
                               {"0002", "A1", "1,000", "2.5"},
                               {"后仓", "A1", "1", "1"},
                               {"0001", "B9", "1", "1"},
                               {"0001", "A2", "0", "1"},
                               {"主仓库", "A1", "2", "1"}},
                              {0, 1});
    const import::ImportPlan p = plan(ImportKind::OpeningStock, file);
    // The warehouse is matched by name or code. Row 7 duplicates row 2 (主仓库, A1), while row 3's
    // 0002 is a different warehouse.
    EXPECT_EQ(problemsOf(p),
              QStringList({"第4行 仓库：仓库“后仓”不存在", "第5行 货品编码：货品编码“B9”不存在",
                           "第6行 数量：必须大于0", "第7行 货品编码：同一仓库的货品与第2行重复"}));
    // out[0] holds the resolved warehouse code, and "1,000" parses with its thousands separator to
    // 1000.
    EXPECT_EQ(p.rows[1].out[0].toString(), "0002");
    EXPECT_DOUBLE_EQ(p.rows[1].out[2].toDouble(), 1000);
}

TEST_P(ImportCheckTest, AnErrorValueMattersOnlyWhereItWouldBeWritten) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('G1', '甲', '0002')");
    // A CSV file written as raw bytes is read through the same readSheet path as a workbook.
    const QString file = textFile("errors.csv", "货品编码,货品名称,货品类别,销售价,颜色\n"
                                                "G1,甲,0002,#N/A,红\n"  // skipped: not written
                                                "G2,乙,0002,5,#REF!\n"  // an ignored column
                                                "#N/A,丙,0002,5,蓝\n"); // the code itself
    const import::ImportPlan skip = plan(ImportKind::Goods, file);
    // An error value counts only in a column that would be written. Row 2 is skipped, and #REF!
    // sits in the unknown 颜色 column, so only row 4's code is reported.
    EXPECT_EQ(problemsOf(skip), QStringList({"第4行 货品编码：公式错误 #N/A"}));
    EXPECT_EQ(skip.skipped, 1);
    EXPECT_EQ(skip.added, 1);
    // Updated, the row would write the price.
    EXPECT_EQ(problemsOf(plan(ImportKind::Goods, file, true)),
              QStringList({"第2行 销售价：公式错误 #N/A", "第4行 货品编码：公式错误 #N/A"}));
}

QV_INSTANTIATE_FOR_ENGINES(ImportCheckTest);

} // namespace
} // namespace qv::test
