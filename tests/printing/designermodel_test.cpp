/*
 * Tests DesignerModel without widgets: hit testing and band positions in millimetres, editing of
 * the selection, and saving back to a template file. Each test starts from the default
 * delivery-note layout, bound to a path in a fresh temporary folder.
 */
#include "core/errors.h"
#include "printing/billtemplates.h"
#include "printing/designermodel.h"
#include "printing/templatefile.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::layout {
namespace {

class DesignerModelTest : public ::testing::Test {
protected:
    // Declared before model, so the folder already exists when model's initializer calls path().
    QTemporaryDir dir;
    QString path() const { return QDir(dir.path()).filePath("FrmXSFHBill.rtm"); }
    DesignerModel model{defaultBillTemplate("FH"), path()};
};

TEST_F(DesignerModelTest, ClickSelectsTheItemUnderThePointer) {
    // The title sits at the top of the page header, inside the margins.
    const auto title = model.hitTest({100, 8});
    ASSERT_TRUE(title.valid());
    EXPECT_EQ(model.layout().bands[title.band].items[title.item].text, "销 售 发 货 单");
    EXPECT_FALSE(model.hitTest({2, 2}).valid()); // in the margin
    // The second band is the detail row, right under the 35.8 mm header.
    EXPECT_EQ(model.bandAt(6.35 + 36.0), 1);
    EXPECT_DOUBLE_EQ(model.bandTop(1), 6.35 + 35.8);
}

TEST_F(DesignerModelTest, MoveResizeAddDeleteAndSaveRoundTrip) {
    model.select(model.hitTest({100, 8}));
    model.moveSelected({5.04, -1});
    // The expected rect shows the x of 5.04 ending as 5 and the 0.2 height raised to 1.
    model.resizeSelected({120, 0.2}); // too flat to grab again: kept at 1 mm
    EXPECT_EQ(model.selectedItem()->rect, QRectF(5, -1, 120, 1));
    EXPECT_TRUE(model.isModified());

    model.setCurrentBand(2);
    model.select({});
    const auto added = model.addItem(ItemKind::Label, {40, model.bandTop(2) + 20});
    EXPECT_EQ(added.band, 2);
    Item label = *model.selectedItem();
    label.name = "Label99";
    model.updateSelected(label);

    // A point 1 mm past 8.35 and 3 mm below band 1's top lands in the first detail cell, which is
    // bound to Goods_no.
    model.select(model.hitTest({8.35 + 1, model.bandTop(1) + 3})); // first detail cell
    ASSERT_TRUE(model.selectedItem());
    EXPECT_EQ(model.selectedItem()->field, "Goods_no");
    model.deleteSelected();
    EXPECT_FALSE(model.selection().valid());

    PageSetup page = model.layout().page;
    page.height = 140;
    model.setPage(page);

    model.save();
    EXPECT_FALSE(model.isModified());
    const LayoutTemplate loaded = loadTemplate(path());
    // The serialized forms are compared, so the whole loaded layout must equal the edited one, not
    // just the fields checked below.
    EXPECT_EQ(serializeTemplate(loaded), serializeTemplate(model.layout()));
    EXPECT_EQ(loaded.page.height, 140);
    EXPECT_EQ(loaded.bands[2].items.last().name, "Label99");
    EXPECT_EQ(loaded.bands[1].items.size(), defaultBillTemplate("FH").bands[1].items.size() - 1);
}

TEST_F(DesignerModelTest, SavingIntoAMissingFolderFailsWithTheFileName) {
    DesignerModel elsewhere(defaultBillTemplate("FH"), QDir(dir.path()).filePath("no/such/FrmXSFHBill.rtm"));
    elsewhere.addItem(ItemKind::Text, {20, 20});
    try {
        elsewhere.save();
        FAIL() << "saved into a missing folder";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("FrmXSFHBill.rtm")) << e.message().toStdString();
    }
    // A failed save leaves the model marked as modified, so the edits are still pending.
    EXPECT_TRUE(elsewhere.isModified());
}

} // namespace
} // namespace qv::layout
