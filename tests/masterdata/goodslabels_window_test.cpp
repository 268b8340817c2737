// The goods window's 生成条码 and 打印标签 on the offscreen platform.
#include "core/logincontext.h"
#include "core/sql.h"
#include "masterdata/masterdef.h"
#include "masterdata/treemaintenance.h"
#include "masterdata/ui/masterwindow.h"
#include "masterdata_fixtures.h"
#include "printing/ui/labeldialog.h"
#include "support/modal.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace qv::test {
namespace {

class GoodsLabelWindowTest : public MasterWindowFixture {
protected:
    // G1 has no barcode but has a second unit 箱, and G2 already has its own barcode. Selecting
    // both goods therefore leaves two codes to generate: G1 and G1's box.
    void SetUp() override {
        MasterWindowFixture::SetUp();
        if (IsSkipped())
            return;
        addNode(db(), "GoodsType", "0001", "饮料", "0000");
        MakeTreeRows(db(), {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});
        addGoods(db(), "G1", "啤酒", "0001");
        addGoods(db(), "G2", "可乐", "0001");
        runSql(db(), "UPDATE goods SET BarCode = '6901234567892', Unit_name = '瓶' WHERE Goods_no = 'G2'");
        runSql(db(), "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor) VALUES ('G1', '箱', 24)");
    }

    // Returns the messages recorded since the last call and clears them, so each check sees only
    // what the latest action showed.
    QStringList shown() {
        QStringList texts = dialogs.texts();
        dialogs.clear();
        return texts;
    }

    // Clicks the centre of the category's row on the tree viewport, as a real mouse click, so the
    // window lists that category's two goods.
    void showCategory(MasterWindow& window) {
        window.show();
        const auto node = window.tree()->findItems("0001", Qt::MatchExactly | Qt::MatchRecursive, 0);
        ASSERT_EQ(node.size(), 1);
        QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {},
                          window.tree()->visualItemRect(node.first()).center());
        ASSERT_EQ(window.list()->model()->rowCount(), 2);
    }
};

TEST_P(GoodsLabelWindowTest, GenerateBarcodesGivesTheChosenGoodsAndUnitsWithoutOneANumber) {
    MasterWindow goods(*context, masterDef("TFrmGoods"));
    showCategory(goods);
    auto* generate = goods.findChild<QAction*>("generateBarcodes");
    ASSERT_NE(generate, nullptr);

    // All goods are selected, and the "yes" answer is recorded before the trigger so that the
    // confirmation is accepted.
    goods.list()->selectAll();
    dialogs.answer(true);
    generate->trigger();
    EXPECT_EQ(shown(),
              QStringList({"为选中的 2 个货品中还没有条码的货品和单位生成店内条码（20开头的EAN-13）吗？",
                           "已生成 2 个条码：\nG1：2000000000015\nG1（箱）：2000000000022"}));
    EXPECT_EQ(textOf(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'G1'"), "2000000000015");
    EXPECT_EQ(textOf(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'G2'"), "6901234567892");

    // A second run finds nothing left without a barcode, so it changes nothing and says so.
    dialogs.answer(true);
    generate->trigger();
    EXPECT_EQ(shown().last(), "选中的货品和单位都已有条码，没有改变。");

    // Generating is disabled while a goods row is in editing and enabled again after cancel.
    goods.action("edit")->trigger();
    EXPECT_FALSE(generate->isEnabled()) << "not while a goods item is being edited";
    goods.action("cancel")->trigger();
    EXPECT_TRUE(generate->isEnabled());
}

TEST_P(GoodsLabelWindowTest, PrintLabelsAsksForANumberPerGoodsAndUnit) {
    MasterWindow goods(*context, masterDef("TFrmGoods"));
    showCategory(goods);
    goods.list()->selectAll();
    layout::ReportData printed;
    // The label dialog runs modally, so its checks run in this callback when it opens. The dialog
    // lists one row per goods item and unit: G1, G1 with 箱, and G2.
    onNextModal([&](QDialog& dialog) {
        auto* labels = qobject_cast<layout::LabelDialog*>(&dialog);
        ASSERT_NE(labels, nullptr);
        ASSERT_EQ(labels->table()->rowCount(), 3);
        EXPECT_EQ(labels->table()->item(1, 2)->text(), "箱");
        EXPECT_EQ(labels->countBox(0)->value(), 1);
        EXPECT_EQ(labels->countBox(1)->value(), 0) << "a further unit only when asked for";
        // With every count set to zero, preview is refused with a message and nothing is handed to
        // the previewer.
        labels->countBox(0)->setValue(0);
        labels->countBox(2)->setValue(0);
        // The previewer is replaced by a capture, so a preview only stores its report data in
        // printed.
        labels->setPreviewer([&](const layout::LayoutTemplate&, const layout::ReportData& data) { printed = data; });
        labels->findChild<QPushButton*>("preview")->click();
        EXPECT_EQ(dialogs.texts(), QStringList({"请至少为一个货品填写要打印的标签张数！"}));
        // Two box labels for G1 and one for G2 give three data rows, one per label copy, after
        // preview.
        labels->countBox(1)->setValue(2);
        labels->countBox(2)->setValue(1);
        labels->findChild<QPushButton*>("preview")->click();
        dialog.reject();
    });
    goods.findChild<QAction*>("printLabels")->trigger();
    // The label rows are read from the captured data source named DBPipelineD. Rows 0 and 1 are
    // the two 箱 copies, and row 2 carries G2's existing barcode.
    const layout::DataSource rows = printed.sources.value("DBPipelineD");
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(0, "Unit_name").toString(), "箱");
    EXPECT_EQ(rows.value(2, "LabelCode").toString(), "6901234567892");
}

QV_INSTANTIATE_FOR_ENGINES(GoodsLabelWindowTest);

} // namespace
} // namespace qv::test
