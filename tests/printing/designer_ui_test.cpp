/*
 * Drives the layout designer window through its widgets and then checks the template file on disk.
 * A click selects an item on the canvas, property fields and actions make the edits, and saving or
 * closing writes the file. RecordingDialogs receives the message boxes, keeping their texts and
 * answering as set by answer(), so saving and closing need no person. The click helper sends a
 * left-button press and release at a point in widget coordinates.
 */
#include "core/sql.h"
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/labelprint.h"
#include "printing/templatefile.h"
#include "printing/ui/designcanvas.h"
#include "printing/ui/layoutdesigner.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace qv::test {
namespace {

using namespace qv::layout;

void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(LayoutDesignerWindow, EditingATextAndSavingIsWhatTheNextPrintUses) {
    TestDatabase database(Engine::Sqlite);
    auto data = database.open();
    runSql(data->cntRemote(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K001', '东方商行')");
    runSql(data->cntRemote(), "INSERT INTO CRBillM (BillNo, Cust_No) VALUES ('FH2026121200010001', 'K001')");
    LoginContext login;
    login.SetLoginContext("0001", "张会计", "", "青禾贸易", "杭州", "", "");

    // The Report folder is created first so that the template can be saved under it.
    QDir(database.folder()).mkpath("Report");
    const QString path = templatePath("FrmXSFHBill");
    saveTemplate(defaultBillTemplate("FH"), path);

    RecordingDialogs dialogs;
    LayoutDesigner designer(
        loadTemplate(path), path,
        goodsBillPrintData(data->cntRemote(), data->lookups(), login, "FH2026121200010001", 7), dialogs);
    designer.show();
    DesignCanvas* canvas = designer.canvas();
    // The title sits at (100, 8) in millimetres on the page; multiplying by the zoom turns that
    // point into canvas pixels.
    click(canvas, QPointF(100, 8) * canvas->zoom()); // the title
    ASSERT_TRUE(designer.model().selectedItem());

    // The second line edit is taken as the selected item's text field. setText alone does not emit
    // editingFinished, so the signal is sent by hand for the edit to reach the model.
    auto* text = designer.findChildren<QLineEdit*>().at(1);
    ASSERT_TRUE(text->isEnabled());
    text->setText("送 货 单");
    Q_EMIT text->editingFinished();

    const auto actions = designer.findChildren<QAction*>();
    const auto save =
        std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->text() == "保存"; });
    ASSERT_NE(save, actions.end());
    (*save)->trigger();
    // No recorded message means that saving showed no dialog.
    EXPECT_TRUE(dialogs.texts().isEmpty());

    EXPECT_EQ(loadTemplate(path).band(BandKind::PageHeader)->items[0].text, "送 货 单");

    // A picture of the designer is written only when this variable names a folder.
    const QString shots = qEnvironmentVariable("QUORVEL_TEST_OUTPUT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        designer.resize(1400, 800);
        designer.grab().save(QDir(shots).filePath("designer.png"));
    }
}

TEST(LayoutDesignerWindow, ABarcodeElementIsAddedSetAndSavedWithTheLayout) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("FrmGoodsLabel.rtm");
    saveTemplate(defaultLabelTemplate(), path);
    RecordingDialogs dialogs;
    // The empty braces give the designer no report data, so the label layout is edited without
    // rows.
    LayoutDesigner designer(loadTemplate(path), path, {}, dialogs);
    designer.show();
    const auto actions = designer.findChildren<QAction*>();
    const auto add =
        std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->text() == "添加条码"; });
    ASSERT_NE(add, actions.end());
    (*add)->trigger();
    ASSERT_TRUE(designer.model().selectedItem());
    EXPECT_EQ(designer.model().selectedItem()->kind, ItemKind::Barcode);

    QComboBox* symbology = nullptr;
    QComboBox* field = nullptr;
    // The symbology and field combo boxes are found through the buddies of their captions 码制 and
    // 字段.
    for (QLabel* caption : designer.findChildren<QLabel*>()) {
        if (caption->text() == "码制")
            symbology = qobject_cast<QComboBox*>(caption->buddy());
        if (caption->text() == "字段")
            field = qobject_cast<QComboBox*>(caption->buddy());
    }
    ASSERT_TRUE(symbology && field);
    ASSERT_TRUE(symbology->isEnabled());
    symbology->setCurrentIndex(symbology->findText("EAN-13"));
    field->setCurrentText("BarCode");
    designer.save();

    const Item saved = loadTemplate(path).bands.first().items.last();
    EXPECT_EQ(saved.kind, ItemKind::Barcode);
    EXPECT_EQ(saved.barcode, BarcodeType::Ean13);
    EXPECT_EQ(saved.field, "BarCode");
    // The added barcode is the last item of the first band, and it must still draw from
    // DBPipelineD.
    EXPECT_EQ(saved.source, "DBPipelineD");
    EXPECT_TRUE(loadTemplate(path).labels.active()) << "the sheet stays a sheet";
}

TEST(LayoutDesignerWindow, ClosingWithChangesAsksToSave) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("FrmSKBill.rtm");
    saveTemplate(defaultBillTemplate("SK"), path);
    RecordingDialogs dialogs;
    LayoutDesigner designer(loadTemplate(path), path, {}, dialogs);
    designer.model().addItem(ItemKind::Text, {30, 30});
    // The answer is set before reject, so the save question gets a yes and the added text item is
    // written. The saved band 0 then holds one item more than the default receipt layout.
    dialogs.answer(true);
    designer.reject();
    EXPECT_EQ(dialogs.texts(), QStringList{"打印格式已修改，保存吗？"});
    EXPECT_EQ(loadTemplate(path).bands[0].items.size(), defaultBillTemplate("SK").bands[0].items.size() + 1);
}

} // namespace
} // namespace qv::test
