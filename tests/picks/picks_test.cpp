/*
 * Tests the pick layer without widgets: ScriptedPickUi answers each dialog with a chosen row, a
 * cancel or an OK on no row, and RecordingLines shows what Picks wrote. Other tests run the pick
 * statements, line fillers, category and area queries and filter queries against each engine on
 * seeded data. The last test checks buildCodeTree, which turns parent links into a tree and cuts
 * loops.
 */
#include "core/sql.h"
#include "pick_fixtures.h"
#include "picks/codetree.h"
#include "picks/linefillers.h"
#include "picks/pickqueries.h"

#include <QSqlField>

namespace qv::test {
namespace {

// ui is declared before picksPtr, so Picks is destroyed before the scripted UI it was built over.
class PicksTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedMasterData(db());
        picksPtr = std::make_unique<Picks>(data(), ui);
    }
    Picks& picks() { return *picksPtr; }

    // Runs the statement with its parameters and returns the named column as strings, in row
    // order.
    QStringList column(const SqlCondition& statement, const char* name) {
        QSqlQuery query = runSql(db(), statement.text, statement.params);
        QStringList values;
        while (query.next())
            values << query.value(name).toString();
        return values;
    }

    ScriptedPickUi ui;
    std::unique_ptr<Picks> picksPtr;
};

TEST_P(PicksTest, EachPickShowsItsDialogAndWritesItsColumn) {
    struct Case {
        std::function<bool(PickTarget&, const QString&)> pick;
        QString caption;
        // Removing " WHERE 1 = 0" turns an empty partner or goods query into the full list, so
        // rowOf can find the row the dialog would show.
        QString sql; // where the dialog's row comes from
        QString key, code;
        QString written;
    };
    const QString goods = emptyGoodsQuery().text.replace(" WHERE 1 = 0", "");
    const QString custs = emptyPartnerQuery("Cust").text.replace(" WHERE 1 = 0", "");
    const QString suppliers = emptyPartnerQuery("GongYing").text.replace(" WHERE 1 = 0", "");
    // The unit case picks code 0002 but expects its name "把" written; every other case writes the
    // code it picked.
    const QList<Case> cases = {
        {[&](PickTarget& t, const QString& c) { return picks().PickGoods(t, c); }, "请选择货品", goods,
         "Goods_no", "L01", "L01"},
        {[&](PickTarget& t, const QString& c) { return picks().PickGoodsType(t, c); }, "请选择货品类别",
         pickDef(PickKind::GoodsType).sql, "GoodsType_no", "0002", "0002"},
        {[&](PickTarget& t, const QString& c) { return picks().PickStock(t, c); }, "请选择仓库",
         pickDef(PickKind::Stock).sql, "Stock_no", "0002", "0002"},
        {[&](PickTarget& t, const QString& c) { return picks().PickSalesman(t, c); }, "请选择业务员",
         pickDef(PickKind::Salesman).sql, "YeWuYuan_No", "0002", "0002"},
        {[&](PickTarget& t, const QString& c) { return picks().PickEmployee(t, c); }, "请选择员工",
         pickDef(PickKind::Employee).sql, "YuanGong_No", "0001", "0001"},
        {[&](PickTarget& t, const QString& c) { return picks().PickUnit(t, c); }, "请选择单位",
         pickDef(PickKind::Unit).sql, "Unit_no", "0002", "把"},
        {[&](PickTarget& t, const QString& c) { return picks().PickCust(t, c); }, "请选择客户", custs,
         "Cust_No", "K'04", "K'04"},
        {[&](PickTarget& t, const QString& c) { return picks().PickArea(t, c); }, "请选择区域",
         pickDef(PickKind::Area).sql, "Area_no", "0003", "0003"},
        {[&](PickTarget& t, const QString& c) { return picks().PickSupplier(t, c); }, "请选择供应商",
         suppliers, "Cust_No", "S002", "S002"},
        {[&](PickTarget& t, const QString& c) { return picks().PickPayMethod(t, c); }, "请选择收付款方式",
         pickDef(PickKind::PayMethod).sql, "ShouFu_No", "0002", "0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        RecordingLines target;
        // Queues one OK answer carrying the row whose key column holds the code.
        ui.ok(rowOf(db(), c.sql, c.key, c.code));
        EXPECT_TRUE(c.pick(target, "Some_Column"));
        // The UI records each dialog's caption, so the last one belongs to this pick.
        EXPECT_EQ(ui.captions.last(), c.caption);
        EXPECT_EQ(target.value("some_column").toString(), c.written);
        EXPECT_EQ(target.cancels, 0);

        // Cancel leaves the row alone; OK on an empty list drops it.
        ui.cancel();
        EXPECT_FALSE(c.pick(target, "Some_Column"));
        EXPECT_EQ(target.value("some_column").toString(), c.written);
        EXPECT_EQ(target.cancels, 0);
        // The same target is reused: the written value surviving the cancel proves cancel kept it,
        // and only OK with no row clears it.
        ui.okWithoutRow();
        EXPECT_FALSE(c.pick(target, "Some_Column"));
        EXPECT_EQ(target.cancels, 1);
        EXPECT_FALSE(target.value("some_column").isValid());
    }
}

TEST_P(PicksTest, GoodsWithPriceFillsTheLineAndAddsLinesInTurn) {
    const QString goods = emptyGoodsQuery().text.replace(" WHERE 1 = 0", "");
    RecordingLines lines;
    // The callback runs while the dialog is "open" and adds two rows to the bill before OK returns
    // L02.
    ScriptedPickUi::Answer answer{true, rowOf(db(), goods, "Goods_no", "L02"),
                                  [&](const PickRequest& request) {
                                      EXPECT_TRUE(request.def.withPrices);
                                      request.addToBill(rowOf(db(), goods, "Goods_no", "H01"));
                                      request.addToBill(rowOf(db(), goods, "Goods_no", "L01"));
                                  }};
    ui.answers.push_back(answer);
    EXPECT_TRUE(picks().PickGoodsWithPrice(lines, "Goods_no", "Price", "AvgPrice"));
    // Added rows fill and save lines in turn, H01 then L01, and the OK row fills the third line
    // without another append.
    ASSERT_EQ(lines.lines.size(), 3);
    EXPECT_EQ(lines.saved, 2);
    const QList<QVariantMap> expected = {
        {{"goods_no", "H01"}, {"price", 25.5}, {"avgprice", 18.25}},
        {{"goods_no", "L01"}, {"price", 12.0}, {"avgprice", 8.125}},
        {{"goods_no", "L02"}, {"price", 15.0}, {"avgprice", 9.5}},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines.lines[i].value("goods_no").toString(), expected[i].value("goods_no").toString());
        EXPECT_DOUBLE_EQ(lines.lines[i].value("price").toDouble(), expected[i].value("price").toDouble());
        EXPECT_DOUBLE_EQ(lines.lines[i].value("avgprice").toDouble(),
                         expected[i].value("avgprice").toDouble());
    }

    RecordingLines empty;
    // OK with no row on a fresh target drops its pending row once.
    ui.okWithoutRow();
    EXPECT_FALSE(picks().PickGoodsWithPrice(empty, "Goods_no", "Price", "AvgPrice"));
    EXPECT_EQ(empty.cancels, 1);
}

TEST_P(PicksTest, EveryListAndTreeStatementRunsAndComesInCodeOrder) {
    for (PickKind kind : {PickKind::Stock, PickKind::Salesman, PickKind::Employee, PickKind::Unit,
                          PickKind::PayMethod, PickKind::GoodsType, PickKind::Area}) {
        const PickDef& def = pickDef(kind);
        SCOPED_TRACE(def.caption.toStdString());
        QSqlQuery query = runSql(db(), def.sql);
        QStringList codes;
        while (query.next()) {
            codes << query.value(def.keyColumn).toString();
            // Every column the dialog shows must exist in the statement's result, checked on every
            // row.
            for (const PickColumn& c : def.columns)
                EXPECT_TRUE(query.record().contains(c.field)) << c.field.toStdString();
        }
        EXPECT_FALSE(codes.isEmpty());
        // Only list designs must come back sorted by key.
        if (def.design == PickDesign::List) {
            QStringList sorted = codes;
            sorted.sort();
            EXPECT_EQ(codes, sorted);
        }
    }
}

TEST_P(PicksTest, FillGoodsPricesDiscardsALineWithAnUnknownCode) {
    RecordingLines line;
    EXPECT_TRUE(FillGoodsPrices(db(), line, "L01", "Price", "AvgPrice"));
    EXPECT_DOUBLE_EQ(line.value("Price").toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(line.value("AvgPrice").toDouble(), 8.125);
    EXPECT_EQ(line.cancels, 0);
    // A shorter code, a code in another case, an empty code and a code with quotes all fail to
    // match a goods row; each failure drops the pending line once.
    for (const char* unknown : {"L0", "l01", "", "L01' OR '1'='1"}) {
        RecordingLines other;
        EXPECT_FALSE(FillGoodsPrices(db(), other, unknown, "Price", "AvgPrice")) << unknown;
        EXPECT_EQ(other.cancels, 1);
    }
}

TEST_P(PicksTest, FillStockQtyAndAvgPriceReadsTheBalanceRow) {
    const QString row =
        "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty) VALUES (:b, :g, :s, 0, :q)";
    // The balance row for L01 in 0001 holds 12.5 as the closing quantity; the movement row in 0002
    // holds 99.
    runSql(db(), row, {{"b", "当前余额"}, {"g", "L01"}, {"s", "0001"}, {"q", 12.5}});
    runSql(db(), row, {{"b", "CG20260105A0010001"}, {"g", "L01"}, {"s", "0002"}, {"q", 99}});
    RecordingLines line;
    EXPECT_TRUE(FillStockQtyAndAvgPrice(db(), line, "L01", "0001", "AvgPrice", "ZhangMianQty"));
    EXPECT_DOUBLE_EQ(line.value("ZhangMianQty").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(line.value("AvgPrice").toDouble(), 8.125);
    EXPECT_EQ(line.cancels, 0);

    // Never posted in this warehouse (only a movement row): the line goes.
    RecordingLines never;
    EXPECT_FALSE(FillStockQtyAndAvgPrice(db(), never, "L01", "0002", "AvgPrice", "ZhangMianQty"));
    EXPECT_EQ(never.cancels, 1);
}

TEST_P(PicksTest, CategoryAndAreaListsReachEverythingBelow) {
    // 0001 reaches the goods of 0002 and 0003 below it, 0003 only its own, and an unknown category
    // nothing.
    EXPECT_EQ(column(goodsOfCategoryQuery("0001"), "Goods_no"), QStringList({"H01", "L01", "L02"}));
    EXPECT_EQ(column(goodsOfCategoryQuery("0002"), "Goods_no"), QStringList({"L01", "L02"}));
    EXPECT_EQ(column(goodsOfCategoryQuery("0003"), "Goods_no"), QStringList({"L02"}));
    EXPECT_EQ(column(goodsOfCategoryQuery("9999"), "Goods_no"), QStringList());
    // A closure pair stored twice lists its goods once.
    runSql(db(),
           "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES ('0001', '0002', '0003')");
    // The duplicate closure row does not repeat any goods.
    EXPECT_EQ(column(goodsOfCategoryQuery("0001"), "Goods_no"), QStringList({"H01", "L01", "L02"}));

    EXPECT_EQ(column(partnersOfAreaQuery("Cust", "0001"), "Cust_No"), QStringList({"K001", "K002"}));
    // Area_Name is each customer's own area, which need not be the area asked for.
    EXPECT_EQ(column(partnersOfAreaQuery("Cust", "0001"), "Area_Name"), QStringList({"上海", "华东"}));
    EXPECT_EQ(column(partnersOfAreaQuery("GongYing", "0003"), "Cust_No"), QStringList({"S002"}));
    EXPECT_EQ(column(emptyGoodsQuery(), "Goods_no"), QStringList());
}

TEST_P(PicksTest, FiltersOfTheGoodsAndPartnerPicks) {
    // Both boxes filled: the code decides.
    EXPECT_EQ(column(*goodsFilterQuery("螺丝", "0"), "Goods_no"), QStringList({"D01", "H01", "L01", "L02"}));
    EXPECT_EQ(column(*goodsFilterQuery("螺丝", "L0"), "Goods_no"), QStringList({"L01", "L02"}));
    // A code of only a space counts as empty, so the name decides.
    EXPECT_EQ(column(*goodsFilterQuery("螺丝", " "), "Goods_no"), QStringList({"L01", "L02", "X9L"}));
    // With both boxes blank there is no query at all.
    EXPECT_FALSE(goodsFilterQuery(" ", "").has_value());
    // Code and telephone filled: the telephone decides, whatever the code.
    EXPECT_EQ(column(*partnerFilterQuery("Cust", "K001", "", "010"), "Cust_No"),
              QStringList({"K'04", "K003"}));
    // Code and name filled: the code decides, so K'04 is left out.
    EXPECT_EQ(column(*partnerFilterQuery("Cust", "K00", "商行", ""), "Cust_No"),
              QStringList({"K001", "K002", "K003"}));
    // The code match ignores case: "s00" finds S001 and S002.
    EXPECT_EQ(column(*partnerFilterQuery("GongYing", "s00", "", ""), "Cust_No"),
              QStringList({"S001", "S002"}));
    EXPECT_FALSE(partnerFilterQuery("Cust", "", " ", "").has_value());
}

QV_INSTANTIATE_FOR_ENGINES(PicksTest);

// Builds a record with string fields "code" and "Prevno", the shape buildCodeTree reads.
QSqlRecord node(const QString& code, const QString& parent) {
    QSqlRecord r;
    r.append(QSqlField("code", QMetaType(QMetaType::QString)));
    r.append(QSqlField("Prevno", QMetaType(QMetaType::QString)));
    r.setValue("code", code);
    r.setValue("Prevno", parent);
    return r;
}

// The tree as text: "code(child,child)" for each top-level node.
QString shape(const CodeTree& tree) {
    // Lists children in the order the tree stores them, recursing depth-first; a leaf shows as its
    // bare code.
    std::function<QString(int)> show = [&](int n) {
        QString text = tree.nodes[n].code;
        QStringList children;
        for (int child : tree.nodes[n].children)
            children << show(child);
        return children.isEmpty() ? text : text + '(' + children.join(',') + ')';
    };
    QStringList roots;
    for (int root : tree.roots)
        roots << show(root);
    return roots.join(' ');
}

TEST(CodeTreeTest, ParentLinksBecomeATreeAndLoopsAreCut) {
    struct Case {
        QList<QSqlRecord> rows;
        QString expected;
    };
    // The first case gives 0002 before 0003 though 0003 comes first in the rows; 0000 is unknown,
    // so 0001 stands at the top.
    const QList<Case> cases = {
        {{node("0003", "0001"), node("0001", "0000"), node("0002", "0001"), node("0004", "0002")},
         "0001(0002(0004),0003)"},
        // Unknown and empty parents stand at the top.
        {{node("0001", "0000"), node("0002", "0009"), node("0003", "")}, "0001 0002 0003"},
        // A node that is its own parent.
        {{node("0001", "0001"), node("0002", "0001")}, "0001(0002)"},
        // A loop of two with a branch hanging on it, and a loop of three.
        {{node("0001", "0002"), node("0002", "0001"), node("0003", "0002"), node("0005", "0007"),
          node("0006", "0005"), node("0007", "0006"), node("0008", "0000")},
         "0001(0002(0003)) 0005(0006(0007)) 0008"},
    };
    for (const Case& c : cases) {
        const CodeTree tree = buildCodeTree(c.rows, "code", "Prevno");
        EXPECT_EQ(shape(tree), c.expected);
        // No node is dropped, even when its parent link is cut.
        EXPECT_EQ(tree.nodes.size(), c.rows.size());
    }
}

} // namespace
} // namespace qv::test
