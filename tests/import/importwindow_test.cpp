// The import window on the offscreen platform: template, preview with a bad
// row, correction, import; the goods list exported and imported back; rights.
#include "import/ui/importwindow.h"

#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "core/ui/xlsxexport.h"
#include "import_fixture.h"
#include "masterdata/mastercontroller.h"
#include "masterdata/masterdef.h"
#include "security/operator_rows.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;
using import::ImportKind;
using import::ImportWindow;

// Each test runs as an administrator, with an AppContext built over the fixture's database, the
// login and the recording dialogs.
class ImportWindowTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // When the base fixture skips this engine, nothing is set up and the test body does not
        // run.
        if (IsSkipped())
            return;
        login.SetLoginContext("0001", "系统管理员", "", "", "", "", "");
        // Members are destroyed in reverse order, so context goes before login and dialogs. The
        // rights test changes login after this line and expects the window to see the new
        // operator.
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
    }
    // By default the window offers all five kinds. It is shown before it is returned so that
    // findChild and the actions work on the offscreen platform.
    std::unique_ptr<ImportWindow> window(QList<ImportKind> kinds = {
                                             ImportKind::Goods, ImportKind::GoodsTypes, ImportKind::Customers,
                                             ImportKind::Suppliers, ImportKind::OpeningStock}) {
        auto w = std::make_unique<ImportWindow>(*context, kinds);
        w->show();
        return w;
    }
    // The ASSERTs leave only this helper when they fail, so the calling test carries on and its
    // later checks show what happened.
    static void trigger(QWidget& w, const char* name) {
        QAction* action = w.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // Reads the display text of the preview grid, which must exist; findChild finding nothing here
    // would not be checked.
    static QString cell(QWidget& w, int row, int column) {
        auto* grid = w.findChild<QTableView*>("preview");
        return grid->model()->index(row, column).data().toString();
    }
    static QString counts(QWidget& w) { return w.findChild<QLabel*>("counts")->text(); }

    RecordingDialogs dialogs;
    LoginContext login;
    std::unique_ptr<AppContext> context;
};

// The whole path: the template loads as valid, a file with a bad row is refused, and the corrected
// file is written once.
TEST_P(ImportWindowTest, TemplateBadRowRefusedThenCorrectedAndImported) {
    auto w = window();
    w->setKind(ImportKind::Goods);
    const QString templ = files.filePath("goods-template.xlsx");
    ASSERT_TRUE(w->saveTemplate(templ));
    // The template itself is a valid file: its example row would be added.
    const import::Sheet sheet = import::readSheet(templ);
    EXPECT_EQ(sheet.header, QStringList({"货品编码", "货品名称", "规格",   "单位",     "货品类别", "销售价",
                                         "零售价",   "批发价",   "会员价", "最高库存", "最低库存", "备注",
                                         "条码",     "单位2",    "换算2",  "条码2",    "进价2",    "售价2",
                                         "单位3",    "换算3",    "条码3",  "进价3",    "售价3"}));
    ASSERT_TRUE(w->loadFile(templ));
    // The goods table starts empty, so the template's example row counts as one addition.
    EXPECT_EQ(w->plan()->added, 1);

    const QStringList header = {"货品编码", "货品名称", "单位", "货品类别", "销售价"};
    const QString bad =
        xlsx("bad.xlsx", header,
             {{"W1", "扳手", "把", "五金/手动工具", "12"}, {"W2", "卷尺", "盒", "五金/手动工具", "6"}});
    ASSERT_TRUE(w->loadFile(bad));
    EXPECT_EQ(counts(*w), "共 2 行：新增 1，更新 0，跳过 0，错误 1。有错误的行改正后才能导入。");
    // Preview row 1 is file row 3, because the header is row 1. The file's columns come after the
    // row number, the status and the message, so 单位 lands in column 5.
    EXPECT_EQ(cell(*w, 1, 0), "3");
    EXPECT_EQ(cell(*w, 1, 1), "错误");
    EXPECT_EQ(cell(*w, 1, 2), "单位：计量单位“盒”不存在，请先在计量单位资料中增加");
    EXPECT_EQ(cell(*w, 1, 5), "盒");
    // The action is enabled even with errors; the refusal shows up as a warning and no goods are
    // written.
    trigger(*w, "import");
    EXPECT_EQ(dialogs.texts(Kind::Warning), QStringList{"还有1行有错误，请改正文件后重新选择文件，再导入。"});
    EXPECT_EQ(count("goods"), 0);

    // Clearing the dialogs means the next texts() call sees only the completion message.
    dialogs.clear();
    const QString fixed =
        xlsx("fixed.xlsx", header,
             {{"W1", "扳手", "把", "五金/手动工具", "12"}, {"W2", "卷尺", "个", "五金/手动工具", "6"}});
    ASSERT_TRUE(w->loadFile(fixed));
    EXPECT_EQ(counts(*w), "共 2 行：新增 2，更新 0，跳过 0，错误 0");
    trigger(*w, "import");
    EXPECT_EQ(dialogs.texts(), QStringList{"导入完成：新增 2 条，更新 0 条，跳过 0 条。"});
    // The path 五金/手动工具 resolves to the fixture's existing category 0002, so both rows land there.
    EXPECT_EQ(count("goods", "GoodsType_no = '0002'"), 2);
    // The preview is spent: pressing 导入 again cannot double the rows.
    EXPECT_FALSE(w->findChild<QAction*>("import")->isEnabled());
}

// A goods list exported from the master-data window is read back as updates that change nothing.
TEST_P(ImportWindowTest, ExportedGoodsListComesBackUnchanged) {
    // The rows carry a quote and a percent sign in a code, an empty unit, a large price and
    // fractional stock limits.
    runSql(db(),
           "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockMax, "
           "StockMin, Remark) VALUES ('010001', '羊角锤', '500g', '把', '0002', 25.5, 100, 10, '备'), "
           "('A''%2', '扳手', '', '个', '0001', 0.1, 0, 0, ''), ('000123', '钳子', '大', '', '0002', "
           "1234567.89, "
           "3.25, 1.5, '')");
    // The category table is part of the snapshot, so the round trip must not create any categories
    // either.
    const QStringList before = dump("goods", "Goods_no") + dump("GoodsType", "GoodsType_no");

    MasterDataController list(masterDef("TFrmGoods"), data(), dialogs);
    list.open();
    // Selecting 0001 lists all three goods, the ones under 0001 and those under its subcategory
    // 0002.
    list.selectNode("0001");
    ASSERT_EQ(list.rowCount(), 3);
    const QString exported = files.filePath("goods-list.xlsx");
    writeXlsx(exported, "货品", list.table());

    auto w = window();
    // Without this option, rows whose codes already exist are skipped instead of updated.
    w->findChild<QWidget*>("updateExisting")->setProperty("checked", true);
    ASSERT_TRUE(w->loadFile(exported));
    EXPECT_EQ(counts(*w), "共 3 行：新增 0，更新 3，跳过 0，错误 0");
    trigger(*w, "import");
    EXPECT_EQ(dialogs.texts(), QStringList{"导入完成：新增 0 条，更新 3 条，跳过 0 条。"});
    EXPECT_EQ(dump("goods", "Goods_no") + dump("GoodsType", "GoodsType_no"), before);
}

// Whether the window opens, and which kinds it lists, depends on the rights of the logged-in
// operator.
TEST_P(ImportWindowTest, KindsFollowTheOperatorsRights) {
    import::ImportWindow::registerWindow();
    MainValues values;
    WindowHost host{*context, values, nullptr};

    // With this set of rights, openWindow returns nothing and shows the warning below.
    addOperator(db(), "0002", "张会计", "", {"N9", "N13", "N46", "N65", "JIzhang"});
    // A fresh LoginContext is made before each login so that nothing from the previous operator
    // carries over.
    login = LoginContext();
    login.SetLoginContext("0002", "张会计", "", "", "", "", "");
    EXPECT_EQ(openWindow("TFrmImport", host), nullptr);
    EXPECT_EQ(dialogs.texts(Kind::Warning), QStringList{"此用户无此操作权限，请修改权限设置或切换别的用户"});

    // The same rights without JIzhang open the window, with 期初库存 as the only kind.
    addOperator(db(), "0003", "李库管", "", {"N9", "N13", "N46", "N65"});
    login = LoginContext();
    login.SetLoginContext("0003", "李库管", "", "", "", "", "");
    std::unique_ptr<QWidget> opened(openWindow("TFrmImport", host));
    ASSERT_NE(opened, nullptr);
    auto* kinds = opened->findChild<QComboBox*>("kinds");
    ASSERT_EQ(kinds->count(), 1);
    EXPECT_EQ(kinds->itemText(0), "期初库存");
}

// Every test above runs once for each database engine.
QV_INSTANTIATE_FOR_ENGINES(ImportWindowTest);

} // namespace
} // namespace qv::test
