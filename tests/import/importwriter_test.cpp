// Writing checked files: trees, updates, opening stock bills, cancel.

#include "import_fixture.h"

#include "core/dmdata.h"
#include "goodsbills/billstore.h"

namespace qv::test {
namespace {

using import::ImportKind;

// closure() reads a tree table's closure rows, so tests can check how new categories and areas
// were linked.
class ImportWriterTest : public ImportTest {
protected:
    // Returns each row as Indirect>Direct, sorted, so the comparisons do not depend on row order.
    // For example, GoodsTypeTree for 0005 gives 0000>0004, 0004>0004 and 0005>0005.
    QStringList closure(const QString& table, const QString& node) {
        QSqlQuery q = runSql(db(),
                             "SELECT Indirect_no, Direct_no FROM " + table +
                                 " WHERE Self_no = :node ORDER BY Indirect_no, Direct_no",
                             {{"node", node}});
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ">" + q.value(1).toString();
        return rows;
    }
};

TEST_P(ImportWriterTest, CategoryPathsCreateTheTreeAndTheGoodsShowUnderIt) {
    // The prices test rounding and a full-width comma: 12.345 is kept as is and 1，200 is read as
    // 1200. An empty unit is accepted.
    const QString file = xlsx("goods.xlsx", {"货品编码", "货品名称", "单位", "货品类别", "销售价"},
                              {{"G1", "扳手", "把", "五金/手动工具", "12.345"},
                               {"G2", "电钻", "个", "五金/电动工具", "1，200"},
                               {"G3", "水泥", "", "建材/水泥", ""},
                               {"G4", "砂浆", "", "建材/水泥", ""}});
    const import::ImportPlan p = plan(ImportKind::Goods, file);
    ASSERT_TRUE(p.canImport()) << problemsOf(p).join(';').toStdString();
    // 五金/手动工具 resolves to the existing 0002. The three new nodes are 电动工具 under 0001, 建材 at the
    // root and 水泥 under 建材, numbered 0003, 0004 and 0005 in the order they first appear.
    ASSERT_EQ(p.newNodes.size(), 3);

    const import::ImportResult r = write(p);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.nodesCreated, 3);
    EXPECT_EQ(text("SELECT GoodsType_no FROM goods WHERE Goods_no = 'G1'"), "0002");
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Price FROM goods WHERE Goods_no = 'G1'").toDouble(), 12.345)
        << "prices keep the money columns' 4 decimals";
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Price FROM goods WHERE Goods_no = 'G2'").toDouble(), 1200);
    EXPECT_EQ(text("SELECT GoodsType_name || '<' || Prevno FROM GoodsType WHERE GoodsType_no = '0003'"),
              "电动工具<0001");
    EXPECT_EQ(text("SELECT GoodsType_name || '<' || Prevno FROM GoodsType WHERE GoodsType_no = '0004'"),
              "建材<0000");
    EXPECT_EQ(text("SELECT GoodsType_name || '<' || Prevno FROM GoodsType WHERE GoodsType_no = '0005'"),
              "水泥<0004");
    // The closure rows: the goods window lists them under their top category.
    EXPECT_EQ(closure("GoodsTypeTree", "0005"), QStringList({"0000>0004", "0004>0004", "0005>0005"}));
    // The closure rows put G1 and G2 under the top category 0001, because their categories 0002
    // and 0003 both hang from it.
    EXPECT_EQ(count("goods g", "EXISTS (SELECT 1 FROM GoodsTypeTree t WHERE t.Indirect_no = '0001' "
                               "AND t.Self_no = g.GoodsType_no)"),
              2);
    // The lookups already show the new category and goods, without a reload in the test.
    EXPECT_EQ(data().lookups().GetGoodsTypeName("0004"), "建材");
    EXPECT_EQ(data().lookups().GetGoodsName("G3"), "水泥");
}

TEST_P(ImportWriterTest, CategoriesAndCustomersWithTheirAreas) {
    // The first two rows leave the code blank. 电器 gets 0003, and 灯具 names its parent 电器 by name;
    // 开关 gives its own code 0009 and its parent by code.
    const QString types = xlsx("types.xlsx", {"货品类别编码", "货品类别名称", "上级类别"},
                               {{"", "电器", ""}, {"", "灯具", "电器"}, {"0009", "开关", "0003"}}, {0});
    const import::ImportPlan t = plan(ImportKind::GoodsTypes, types);
    ASSERT_TRUE(t.canImport()) << problemsOf(t).join(';').toStdString();
    write(t);
    EXPECT_EQ(text("SELECT Prevno FROM GoodsType WHERE GoodsType_name = '灯具'"), "0003");
    EXPECT_EQ(text("SELECT Prevno FROM GoodsType WHERE GoodsType_no = '0009'"), "0003");
    EXPECT_EQ(closure("GoodsTypeTree", "0009"), QStringList({"0000>0003", "0003>0003", "0009>0009"}));

    // Area 0001 华东 is added so that customer paths and codes can collide with it.
    runSql(db(), "INSERT INTO Area (Area_no, Area_Name, Remark, Prevno) VALUES ('0001', '华东', '', '0000')");
    const QString cust = xlsx("cust.xlsx", {"客户编码", "客户名称", "所属区域", "电话"},
                              {{"K1", "东方商贸", "华东/上海", "021-1"},
                               {"0001", "撞区域码", "华东", ""},
                               {"K3", "无区域", "", ""}},
                              {0, 3});
    const import::ImportPlan c = plan(ImportKind::Customers, cust);
    // Row numbers count the header as row 1. Code 0001 is refused because it equals an area code,
    // and K3 is refused because it is new and has no area.
    EXPECT_EQ(problemsOf(c),
              QStringList({"第3行 客户编码：与区域编码相同", "第4行 所属区域：新客户必须填写所属区域"}));
    const QString good =
        xlsx("cust2.xlsx", {"客户编码", "客户名称", "所属区域"}, {{"K1", "东方商贸", "华东/上海"}});
    // The path 华东/上海 creates area 0002 under 0001 and links the customer to it.
    write(plan(ImportKind::Customers, good));
    EXPECT_EQ(text("SELECT Area_no FROM Cust WHERE Cust_No = 'K1'"), "0002");
    EXPECT_EQ(closure("AreaTree", "0002"), QStringList({"0000>0001", "0001>0001", "0002>0002"}));
    // The customer import writes nothing to GongYing.
    EXPECT_EQ(count("GongYing"), 0);
}

TEST_P(ImportWriterTest, UpdateKeepsWhatTheFileLeavesBlank) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, Remark) "
                 "VALUES ('G1', '旧名', '大号', '个', '0002', 5, '旧备注')");
    const QString file = xlsx("upd.xlsx", {"货品编码", "货品名称", "规格", "销售价", "备注"},
                              {{"G1", "新名", "", "7", "新备注"}, {"G2", "新货", "", "", ""}});
    const import::ImportPlan skip = plan(ImportKind::Goods, file);
    // G2 is new and has no category, so the plan reports an error for file row 3.
    EXPECT_EQ(problemsOf(skip), QStringList({"第3行 货品类别：新货品必须填写货品类别"}));

    const QString upd = xlsx("upd2.xlsx", {"货品编码", "货品名称", "规格", "销售价", "备注"},
                             {{"G1", "新名", "", "7", "新备注"}});
    // Without the update flag, a row whose code exists is skipped.
    EXPECT_EQ(plan(ImportKind::Goods, upd).rows[0].action, import::RowAction::Skip);
    // With the update flag, the blank 规格 keeps 大号, and columns missing from the file (unit,
    // category) keep their old values.
    write(plan(ImportKind::Goods, upd, true));
    EXPECT_EQ(
        text("SELECT Goods_name || '|' || UnitSpec || '|' || Unit_name || '|' || GoodsType_no || '|' || "
             "Remark FROM goods WHERE Goods_no = 'G1'"),
        "新名|大号|个|0002|新备注");
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Price FROM goods WHERE Goods_no = 'G1'").toDouble(), 7);
}

TEST_P(ImportWriterTest, OpeningStockMakesOneUnpostedStockInBillPerWarehouse) {
    runSql(db(),
           "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no, Price) VALUES ('A1', '甲', '0002', 9), "
           "('A2', '乙', '0002', 3)");
    // Warehouses are given by code or by name. Two of the three rows name the same warehouse, so
    // the first bill carries two lines and the other bill one.
    const QString file = xlsx(
        "stock.xlsx", {"仓库", "货品编码", "数量", "成本价", "备注"},
        {{"0001", "A1", "5", "2.5", "盘点"}, {"门市", "A1", "1", "2"}, {"主仓库", "A2", "3", "0"}}, {0, 1});
    const import::ImportResult r = write(plan(ImportKind::OpeningStock, file));
    ASSERT_EQ(r.bills, QStringList({"RK2026030500010001", "RK2026030500010002"}));
    EXPECT_EQ(count("CRBillM", "PostFlag = '未记帐' AND Remark = '期初库存导入' AND YYYYMMXX = '202603AA'"),
              2);
    EXPECT_EQ(text("SELECT Stock_no FROM CRBillM WHERE BillNo = 'RK2026030500010001'"), "0001");
    const QList<QSqlRecord> lines = billstore::readLines(db(), "RK2026030500010001");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("Goods_no").toString(), "A1");
    EXPECT_DOUBLE_EQ(lines[0].value("Qty").toDouble(), 5);
    EXPECT_DOUBLE_EQ(lines[0].value("AvgPrice").toDouble(), 2.5);
    // The line's Price is the goods' stored price 9, while the file's cost price goes to AvgPrice.
    EXPECT_DOUBLE_EQ(lines[0].value("Price").toDouble(), 9);
    EXPECT_EQ(lines[0].value("Remark").toString(), "盘点");
    // Nothing is posted: the stock ledger waits for the operator.
    EXPECT_EQ(count("CKMXZ"), 0);
    // Stock on hand stays 0, because the bills are written unposted.
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT StockSum FROM goods WHERE Goods_no = 'A1'").toDouble(), 0);
}

TEST_P(ImportWriterTest, CancelAndErrorsLeaveNothing) {
    QList<QStringList> rows;
    // 1000 rows share one new path, so the write creates categories as well as goods.
    for (int i = 0; i < 1000; ++i)
        rows << QStringList{QString("N%1").arg(i), "名", "新类/子类"};
    const QString file = xlsx("many.xlsx", {"货品编码", "货品名称", "货品类别"}, rows);
    const import::ImportPlan p = plan(ImportKind::Goods, file);
    const QStringList before =
        dump("GoodsType", "GoodsType_no") + dump("GoodsTypeTree", "Self_no, Indirect_no");
    int calls = 0;
    // The progress callback returns false on its third call, and the write throws ImportCancelled.
    // Neither goods nor the categories created on the way survive.
    EXPECT_THROW(write(p, [&calls](qint64, qint64) { return ++calls < 3; }), import::ImportCancelled);
    EXPECT_EQ(count("goods"), 0);
    EXPECT_EQ(dump("GoodsType", "GoodsType_no") + dump("GoodsTypeTree", "Self_no, Indirect_no"), before);

    // A cancel at the very end, after the tree was rebuilt, still takes it all back.
    const qint64 total = p.rows.size();
    // This callback refuses only once done reaches the row count.
    EXPECT_THROW(write(p, [total](qint64 done, qint64) { return done < total; }), import::ImportCancelled);
    EXPECT_EQ(count("goods"), 0);

    const QString bad =
        xlsx("bad.xlsx", {"货品编码", "货品名称", "货品类别"}, {{"X", "", "0002"}, {"Y", "好", "0002"}});
    try {
        write(plan(ImportKind::Goods, bad));
        FAIL() << "a plan with errors was written";
    } catch (const import::ImportError& e) {
        EXPECT_EQ(e.message(), "还有1行有错误，请改正文件后重新选择文件，再导入。");
    }
    EXPECT_EQ(count("goods"), 0);

    // The same plan is still usable after two cancels and writes all 1000 rows.
    write(p);
    EXPECT_EQ(count("goods"), 1000);
}

TEST_P(ImportWriterTest, UpdateOfACodeDeletedSinceTheCheckRefusesTheWholeImport) {
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('G1', '甲', '0002'), "
                 "('G2', '乙', '0002'), ('G3', '丙', '0002')");
    const QString file =
        xlsx("upd.xlsx", {"货品编码", "货品名称", "货品类别"},
             {{"G1", "新甲", "0002"}, {"G2", "新乙", "0002"}, {"G3", "新丙", "0002"}, {"G4", "丁", "0002"}});
    // G1 to G3 are updates and G4 is an addition.
    const import::ImportPlan p = plan(ImportKind::Goods, file, true);
    ASSERT_EQ(p.updated, 3);
    // Another workstation deletes two of the codes after the preview.
    runSql(db(), "DELETE FROM goods WHERE Goods_no IN ('G2', 'G3')");
    const QStringList before = dump("goods", "Goods_no");
    try {
        write(p);
        FAIL() << "rows whose code vanished were counted as updated";
    } catch (const import::ImportError& e) {
        // The message names file rows 3 and 4, which hold G2 and G3.
        EXPECT_EQ(e.message(), "以下要更新的货品档案已不存在（可能已被其他工作站删除）：第3行 G2、第4行 G3。"
                               "导入没有进行，没有写入任何数据；请重新选择文件，检查后再导入。");
    }
    // Nothing at all changed: G1 was not updated and G4 was not added.
    EXPECT_EQ(dump("goods", "Goods_no"), before);
}

TEST_P(ImportWriterTest, OpeningStockIsRefusedWhileTheBillsOfAnEarlierImportAreThere) {
    runSql(db(),
           "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no, Price) VALUES ('A1', '甲', '0002', 9)");
    const QString file = xlsx("stock.xlsx", {"仓库", "货品编码", "数量", "成本价"},
                              {{"0001", "A1", "5", "2"}, {"0002", "A1", "1", "2"}}, {0, 1});
    const import::ImportPlan p = plan(ImportKind::OpeningStock, file);
    // Two warehouses give two bills.
    ASSERT_EQ(write(p).bills.size(), 2);
    const QStringList bills = dump("CRBillM", "BillNo") + dump("CRBillD", "BillNo, Goods_no");

    try {
        write(p);
        FAIL() << "opening stock was imported twice";
    } catch (const import::ImportError& e) {
        EXPECT_EQ(e.message(), "期初库存已经导入过：产品进仓单RK2026030500010001、RK2026030500010002还在，"
                               "再导入一次会重复入库。要重新导入，请先删除这些单据（已记帐的先取消记帐）。"
                               "没有写入任何数据。");
    }
    EXPECT_EQ(dump("CRBillM", "BillNo") + dump("CRBillD", "BillNo, Goods_no"), bills);

    // Once the operator has deleted them, the stock can be imported again.
    runSql(db(), "DELETE FROM CRBillD");
    runSql(db(), "DELETE FROM CRBillM");
    EXPECT_EQ(write(p).bills.size(), 2);
}

QV_INSTANTIATE_FOR_ENGINES(ImportWriterTest);

} // namespace
} // namespace qv::test
