// Browsing and editing, codes, the list under a tree, picks, the changed
// names and the list print of the master-data controller.
#include "core/sql.h"
#include "masterdata/masterlistprint.h"
#include "masterdata_fixtures.h"
#include "printing/renderer.h"

#include <algorithm>

namespace qv::test {
namespace {

using MasterControllerTest = MasterTest;

// Runs the same code-generation checks on five code tables. The first new code is 0001, and the
// next is one past the highest four-character code, so 0007 gives 0008 while the six-character
// 000123 is ignored.
TEST_P(MasterControllerTest, CodeTablesNumberNewRowsWithMakeCode4) {
    for (const char* key : {"TFrmUnit", "TFrmStock", "TFrmSFkCode", "TFrmYeWuYuan", "TFrmYuanGong"}) {
        SCOPED_TRACE(key);
        auto c = window(key);
        const MasterDef& def = c->def();
        // Each of these tables starts empty in the fixture.
        EXPECT_EQ(c->rowCount(), 0);

        c->add();
        EXPECT_EQ(c->value(def.codeColumn).toString(), "0001") << "the first code of an empty table";
        // The code box stays disabled, so the generated code cannot be typed over.
        EXPECT_FALSE(c->controlStates().codeBox) << "a generated code stands";
        c->setValue(def.nameColumn, "甲");
        ASSERT_TRUE(c->save());

        // Six-character codes do not count.
        runSql(db(), "INSERT INTO " + def.table + " (" + def.codeColumn + ", " + def.nameColumn +
                         ") VALUES ('0007', '乙'), ('000123', '丙')");
        c->add();
        EXPECT_EQ(c->value(def.codeColumn).toString(), "0008");
        c->setValue(def.nameColumn, "丁");
        c->setValue("Remark", "备注");
        ASSERT_TRUE(c->save());
        // Rows are sorted as text, which puts 000123 between 0001 and 0007.
        EXPECT_EQ(codes(*c), QStringList({"0001", "000123", "0007", "0008"})) << "reopened in code order";
        EXPECT_EQ(c->value(def.codeColumn).toString(), "0008") << "the saved row stays current";
        EXPECT_EQ(c->value("Remark").toString(), "备注");

        // Editing never changes the stored code.
        c->edit();
        // The typed 9999 is dropped: the row is still found under 0008 with its new name.
        c->setValue(def.codeColumn, "9999");
        c->setValue(def.nameColumn, "戊");
        ASSERT_TRUE(c->save());
        EXPECT_EQ(textOf(db(), "SELECT " + def.nameColumn + " FROM " + def.table + " WHERE " +
                                   def.codeColumn + " = '0008'"),
                  "戊");
        // No message was shown at any step for this table.
        EXPECT_EQ(shown(), QStringList());
    }
}

TEST_P(MasterControllerTest, AGeneratedCodeThatCannotBeMadeStopsTheNewRow) {
    // A four-character code that is not a number leaves no next code to make, so add() stays out
    // of editing and shows the error.
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('00A1', '乱码')");
    auto c = window("TFrmStock");
    c->add();
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(shown(), QStringList{"不能生成新的仓库编码，请检查已有的编码!"});
}

TEST_P(MasterControllerTest, BrowsingAndEditingEnableTheirControls) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addGoods(db(), "G01", "锤子", "0001");
    auto c = window("TFrmGoods");
    EXPECT_FALSE(c->isListOpen()) << "the goods window opens with the tree only";
    EXPECT_EQ(c->rowCount(), 0);
    // The category 0001, the tree's only node, is current when the window opens.
    EXPECT_EQ(c->currentNode(), "0001");

    MasterControlStates s = c->controlStates();
    EXPECT_TRUE(s.add && s.edit && s.remove && s.list && s.print && s.exportData && s.search);
    // While browsing, save, cancel and the edit boxes are off, and the goods window never offers
    // rebuild.
    EXPECT_FALSE(s.save || s.cancel || s.editBoxes || s.codeBox || s.rebuild);

    c->add();
    s = c->controlStates();
    EXPECT_TRUE(c->isNewRow());
    EXPECT_TRUE(s.save && s.cancel && s.editBoxes && s.codeBox);
    // Editing reverses the browse state: every browse command turns off.
    EXPECT_FALSE(s.add || s.edit || s.remove || s.list || s.print || s.exportData || s.search);
    EXPECT_EQ(c->value("GoodsType_no").toString(), "0001") << "a new goods item joins the chosen category";
    c->setValue("Goods_no", "G02");
    // Cancel drops the typed G02 without writing anything.
    c->cancel();
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(textOf(db(), "SELECT count(*) FROM goods"), "1")
        << "a cancelled row never reaches the database";

    auto types = window("TFrmGoodsType");
    // The category window offers rebuild and no search, the opposite of the goods window.
    EXPECT_TRUE(types->controlStates().rebuild);
    EXPECT_FALSE(types->controlStates().search);
    types->edit();
    EXPECT_TRUE(types->isEditing());
    EXPECT_FALSE(types->controlStates().codeBox) << "the code of a stored row is never edited";
    EXPECT_FALSE(types->controlStates().rebuild);
}

TEST_P(MasterControllerTest, TypedCodesAndNumbersAreCheckedOnSave) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    auto c = window("TFrmGoods");
    // Each case fills a new row with one bad value. save() must fail with exactly that one message
    // and leave the row in editing, and cancel() clears it for the next case.
    struct Case {
        const char* code;
        const char* field;
        QString text;
        const char* message;
    };
    // A code of only spaces counts as empty, and 1e308 gets the not-a-number message. Sixteen
    // integer digits exceed the 15-digit limit, the name allows 100 characters and the spec 20.
    const Case cases[] = {
        {"", "Goods_name", "锤子", "货品编码不能为空!"},
        {"   ", "Goods_name", "锤子", "货品编码不能为空!"},
        {"G01", "Price", "abc", "销售价必须是数字!"},
        {"G01", "StockMax", "12x", "最高库存必须是数字!"},
        {"G01", "Price", "1e308", "销售价必须是数字!"},
        {"G01", "StockMax", "1234567890123456", "“最高库存”的数值太大：金额最多15位整数！"},
        {"G01", "Goods_name", QString(101, u'长'), "货品名称不能超过100个字符!"},
        {"G01", "UnitSpec", QString(21, u'x'), "规格不能超过20个字符!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        c->add();
        c->setValue("Goods_no", QString::fromUtf8(k.code));
        c->setValue(QString::fromUtf8(k.field), k.text);
        EXPECT_FALSE(c->save());
        EXPECT_EQ(shown(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_TRUE(c->isEditing());
        c->cancel();
    }

    c->add();
    // Spaces around the code are trimmed, thousands separators are accepted, and an empty quantity
    // is stored as 0.
    c->setValue("Goods_no", "  G05 ");
    c->setValue("Goods_name", "扳手");
    c->setValue("Price", "1,234.567");
    c->setValue("StockMax", " 20.125 ");
    c->setValue("StockMin", "");
    ASSERT_TRUE(c->save());
    const QSqlRecord stored = storedRow(db(), "goods", "Goods_no", "G05");
    EXPECT_EQ(stored.value("Goods_no").toString(), "G05") << "the code is stored without its spaces";
    EXPECT_DOUBLE_EQ(stored.value("Price").toDouble(), 1234.567) << "a price keeps the column's 4 decimals";
    EXPECT_DOUBLE_EQ(stored.value("StockMax").toDouble(), 20.125) << "quantities are not rounded";
    EXPECT_DOUBLE_EQ(stored.value("StockMin").toDouble(), 0);
    // The edit text drops the separator while the grid cell shows it: 1234.567 against 1,234.567.
    EXPECT_EQ(c->displayText("Price"), "1234.567");
    EXPECT_EQ(c->cellText(c->currentRow(), "Price"), "1,234.567");
    EXPECT_EQ(c->displayText("StockMax"), "20.125");

    // Selling prices below the cent stay as typed (to the column's 4 decimals).
    for (const auto& [typed, kept, shownText] :
         {std::tuple{"0.0125", 0.0125, "0.0125"}, std::tuple{"3.125", 3.125, "3.125"},
          std::tuple{"３.５", 3.5, "3.50"}, std::tuple{"2.123456", 2.1235, "2.1235"}}) {
        SCOPED_TRACE(typed);
        c->edit();
        c->setValue("Price", QString::fromUtf8(typed));
        ASSERT_TRUE(c->save());
        EXPECT_DOUBLE_EQ(storedRow(db(), "goods", "Goods_no", "G05").value("Price").toDouble(), kept);
        EXPECT_EQ(c->displayText("Price"), QString::fromUtf8(shownText));
    }
}

TEST_P(MasterControllerTest, GoodsShowUnderACategoryOnlyAfterTheTreeRebuild) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addNode(db(), "GoodsType", "0002", "螺丝", "0001");
    addNode(db(), "GoodsType", "0003", "电器", "0000");
    addGoods(db(), "L01", "平头螺丝", "0002");
    addGoods(db(), "H01", "锤子", "0001");
    addGoods(db(), "D01", "插座", "0003");
    auto goods = window("TFrmGoods");
    goods->selectNode("0001");
    EXPECT_TRUE(goods->isListOpen());
    // Before any rebuild there are no closure rows, so even goods filed directly under 0001 are
    // not listed.
    EXPECT_EQ(codes(*goods), QStringList()) << "no closure rows yet";

    auto types = window("TFrmGoodsType");
    types->rebuildTree();
    EXPECT_EQ(shown(), QStringList{"树型结构维护成功"});
    goods->selectNode("0001");
    // After the rebuild, 0001 lists its own H01 and L01 from child 0002, in code order; D01 under
    // 0003 stays out.
    EXPECT_EQ(codes(*goods), QStringList({"H01", "L01"})) << "the category and every one below it";
    goods->selectNode("0002");
    EXPECT_EQ(codes(*goods), QStringList({"L01"}));
    EXPECT_EQ(goods->cellText(0, "GoodsType_Name"), "螺丝");

    // 查找 lists across categories until a node is clicked again.
    ui.search(QStringList{"", "螺丝"});
    goods->search();
    EXPECT_TRUE(goods->isSearchResult());
    EXPECT_EQ(codes(*goods), QStringList({"L01"}));
    // The code 0 matches D01, H01 and L01 alike, so the code box matches anywhere in the code, not
    // only at its start.
    ui.search(QStringList{"0"});
    goods->search();
    EXPECT_EQ(codes(*goods), QStringList({"D01", "H01", "L01"}));
    // nullopt acts as a cancelled search dialog.
    ui.search(std::nullopt);
    goods->search();
    EXPECT_EQ(codes(*goods), QStringList({"D01", "H01", "L01"})) << "a cancelled search keeps the list";
    // Clicking a node leaves search mode and lists only that node's goods again.
    goods->selectNode("0003");
    EXPECT_FALSE(goods->isSearchResult());
    EXPECT_EQ(codes(*goods), QStringList({"D01"}));

    // A new item joins the list at its end, whatever its category; the
    // list is not read again.
    goods->add();
    goods->setValue("Goods_no", "A01");
    goods->setValue("Goods_name", "电线");
    ASSERT_TRUE(goods->save());
    EXPECT_EQ(codes(*goods), QStringList({"D01", "A01"}));
    EXPECT_EQ(goods->currentRow(), 1);
    // The new item took 0003, the node selected when it was added.
    EXPECT_EQ(textOf(db(), "SELECT GoodsType_no FROM goods WHERE Goods_no = 'A01'"), "0003");
}

// A customer and a supplier share code K01 in area 0002. After the area tree rebuild, each is
// found from the parent area 0001 in its own window.
TEST_P(MasterControllerTest, PartnersShowUnderTheirAreas) {
    addNode(db(), "Area", "0001", "华东", "0000");
    addNode(db(), "Area", "0002", "杭州", "0001");
    addPartner(db(), "Cust", "K01", "杭州百货", "0002");
    addPartner(db(), "GongYing", "K01", "杭州五金厂", "0002");
    window("TFrmArea")->rebuildTree();
    for (const char* key : {"TFrmCust", "TFrmGongYing"}) {
        SCOPED_TRACE(key);
        auto c = window(key);
        c->selectNode("0001");
        EXPECT_EQ(codes(*c), QStringList({"K01"}));
        EXPECT_EQ(c->cellText(0, "Area_name"), "杭州");
        ui.search(QStringList{"", "", "0571"}); // the telephone box
        c->search();
        EXPECT_EQ(codes(*c), QStringList({"K01"}));
    }
}

TEST_P(MasterControllerTest, PickButtonsWriteIntoTheRowBeingEdited) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addNode(db(), "GoodsType", "0002", "螺丝", "0001");
    runSql(db(), "INSERT INTO unit (Unit_no, Unit_name) VALUES ('0001', '盒')");
    auto c = window("TFrmGoods");
    EXPECT_FALSE(c->pick("Unit_name")) << "picks work only while editing";
    c->add();
    c->setValue("Goods_no", "L01");
    c->setValue("Goods_name", "螺丝");
    // ui.ok queues the row that the next pick dialog returns, and pick copies the unit's name into
    // Unit_name.
    ui.ok(storedRow(db(), "unit", "Unit_no", "0001"));
    EXPECT_TRUE(c->pick("Unit_name"));
    EXPECT_EQ(c->value("Unit_name").toString(), "盒") << "goods keep the unit's name";
    ui.ok(storedRow(db(), "GoodsType", "GoodsType_no", "0002"));
    EXPECT_TRUE(c->pick("GoodsType_no"));
    EXPECT_EQ(c->value("GoodsType_no").toString(), "0002");
    // The stored value is the category code, while the shown text is that category's name.
    EXPECT_EQ(c->displayText("GoodsType_no"), "螺丝");

    // An empty list confirmed takes back only that box.
    ui.okWithoutRow();
    EXPECT_FALSE(c->pick("GoodsType_no"));
    EXPECT_EQ(c->value("GoodsType_no").toString(), "0002");
    EXPECT_EQ(c->value("Goods_name").toString(), "螺丝");
    // Each pick opens one dialog with its caption, so the failed category pick adds a second
    // category caption.
    EXPECT_EQ(ui.captions, QStringList({"请选择单位", "请选择货品类别", "请选择货品类别"}));
    ASSERT_TRUE(c->save());
    EXPECT_EQ(textOf(db(), "SELECT Unit_name FROM goods WHERE Goods_no = 'L01'"), "盒");

    auto areas = window("TFrmArea");
    areas->add();
    EXPECT_EQ(areas->value("Prevno").toString(), "") << "an area starts without a parent";
    auto types = window("TFrmGoodsType");
    types->add();
    EXPECT_EQ(types->value("Prevno").toString(), "0000") << "a category starts at the top";
    // A new category starts under 0000 and takes the next code after the existing 0001 and 0002.
    EXPECT_EQ(types->value("GoodsType_no").toString(), "0003");
    EXPECT_TRUE(types->controlStates().codeBox) << "the operator may type over a category code";
}

// For each master window, renaming a row and saving must change the name read from
// data().lookups(). The test reads the name from the same object before and after the save.
TEST_P(MasterControllerTest, SavedNamesShowAtOnceInOtherWindows) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addNode(db(), "Area", "0001", "华东", "0000");
    addGoods(db(), "G01", "锤子", "0001");
    addPartner(db(), "Cust", "K01", "百货", "0001");
    addPartner(db(), "GongYing", "S01", "工厂", "0001");
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '一号库')");
    runSql(db(), "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('0001', '王五')");
    runSql(db(), "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('0001', '钱七')");
    runSql(db(), "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '现金')");
    struct Case {
        const char* window;
        LookupTable table;
        const char* code;
    };
    const Case cases[] = {
        {"TFrmGoods", LookupTable::Goods, "G01"},        {"TFrmGoodsType", LookupTable::GoodsType, "0001"},
        {"TFrmArea", LookupTable::Area, "0001"},         {"TFrmCust", LookupTable::Cust, "K01"},
        {"TFrmGongYing", LookupTable::Supplier, "S01"},  {"TFrmStock", LookupTable::Stock, "0001"},
        {"TFrmYeWuYuan", LookupTable::Salesman, "0001"}, {"TFrmYuanGong", LookupTable::Employee, "0001"},
        {"TFrmSFkCode", LookupTable::PayMethod, "0001"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.window);
        Lookups& names = data().lookups();
        const QString before = names.name(k.table, QString::fromUtf8(k.code));
        ASSERT_FALSE(before.isEmpty());
        auto c = window(k.window);
        // A list-under-tree window opens with an empty list, so a code search puts the row in the
        // list before it is chosen.
        if (c->def().family == MasterFamily::ListUnderTree) {
            ui.search(QStringList{QString::fromUtf8(k.code)});
            c->search();
        }
        c->setCurrentRow(c->indexOfCode(QString::fromUtf8(k.code)));
        c->edit();
        c->setValue(c->def().nameColumn, before + "新");
        ASSERT_TRUE(c->save());
        EXPECT_EQ(names.name(k.table, QString::fromUtf8(k.code)), before + "新");
    }
}

TEST_P(MasterControllerTest, TheGoodsListPrintsItsRowsOnTheDefaultLayout) {
    addNode(db(), "GoodsType", "0001", "五金", "0000");
    addGoods(db(), "G01", "锤子", "0001");
    addGoods(db(), "G02", "扳手", "0001");
    auto c = window("TFrmGoods");
    ui.search(QStringList{"G"});
    // Searching for G lists both goods, so the print has rows.
    c->search();
    const layout::LayoutTemplate layout = defaultListTemplate(c->def());
    // The layout is named after the window key without its leading T: FrmGoods for TFrmGoods.
    EXPECT_EQ(layout.name, "FrmGoods");
    // The print date is passed in, so the footer text is fixed and can be compared.
    const layout::ReportData data = listPrintData(*c, QDate(2024, 3, 5));
    const QList<layout::Page> pages = layout::layoutPages(layout, data);
    ASSERT_EQ(pages.size(), 1);
    QStringList texts;
    for (const layout::PlacedItem& item : pages.first().items)
        texts << item.text;
    // The page must hold the title, headers, row cells, the category name and both footer texts,
    // all on one page.
    for (const char* expected : {"货品编码表", "货品编码", "货品类别", "单价", "G01", "扳手", "五金", "10.00",
                                 "打印日期：2024-03-05", "第 1 页 共 1 页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

// A customer's credit limit is one of its fields; suppliers have none.
TEST_P(MasterControllerTest, ACustomerKeepsItsCreditLimit) {
    addNode(db(), "Area", "0001", "华东", "0000");
    auto c = window("TFrmCust");
    c->selectNode("0001");
    c->add();
    c->setValue("Cust_No", "K01");
    c->setValue("Cust_Name", "杭州百货");
    c->setValue("CreditLimit", "5000");
    ASSERT_TRUE(c->save()) << shown().join(" ").toStdString();
    // CreditLimit is written as a number and read back as 5000.
    EXPECT_EQ(textOf(db(), "SELECT CreditLimit FROM Cust WHERE Cust_No = 'K01'").toDouble(), 5000);
    // Checks only the field list of a window definition, not the database columns.
    const auto hasLimit = [](const MasterDef& def) {
        return std::any_of(def.fields.begin(), def.fields.end(),
                           [](const MasterField& f) { return f.column == "CreditLimit"; });
    };
    EXPECT_TRUE(hasLimit(masterDef("TFrmCust")));
    EXPECT_FALSE(hasLimit(masterDef("TFrmGongYing")));
}

// Instantiates every TEST_P in this file once per database engine.
QV_INSTANTIATE_FOR_ENGINES(MasterControllerTest);

} // namespace
} // namespace qv::test
