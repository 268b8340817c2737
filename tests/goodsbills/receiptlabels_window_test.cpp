// 打印标签 of the purchase receipt window: a label per unit received.
#include "goodsbill_fixture.h"

#include "core/sql.h"
#include "goodsbills/billtype.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "printing/ui/labeldialog.h"
#include "support/modal.h"
#include "support/seeding.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace qv::test {
namespace {

class ReceiptLabelsTest : public GoodsBillTest {
protected:
    // Opens a bill window in editor mode for the given bill type, shown so that its buttons exist
    // and can be clicked.
    std::unique_ptr<GoodsBillWindow> openWindow(const QString& prefix) {
        MainValues values;
        values.PurchasePrintCount = values.DeliveryPrintCount = 7;
        auto window = std::make_unique<GoodsBillWindow>(*context, values, *billTypeByPrefix(prefix),
                                                        GoodsBillWindow::Mode::Editor, nullptr, &pickUi);
        window->show();
        return window;
    }
};

TEST_P(ReceiptLabelsTest, OneLabelPerUnitReceivedInTheLinesUnit) {
    // G01 gets a box unit of 12 pieces with a barcode of its own.
    runSql(db(), "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES ('G01', '箱', 12, "
                 "'2000000000015')");
    // A receipt of 36 G01 at 5 and 4 G02 at 0.1, with the G01 line then switched to boxes: 36 / 12
    // = 3 boxes.
    seedGoodsBill(db(),
                  {"CG2026031500010001", "01", "S01", {}, false, {}, {{"G01", 36, 5}, {"G02", 4, 0.1}}});
    runSql(db(), "UPDATE CRBillD SET LineUnit = '箱', UnitFactor = 12 WHERE Goods_no = 'G01'");

    const auto window = openWindow("CG");
    ASSERT_NE(window->button("打印标签"), nullptr);
    window->showBill("CG2026031500010001");
    layout::ReportData printed;
    // The handler is registered before the click because the label dialog is modal and would block
    // the test.
    onNextModal([&](QDialog& dialog) {
        auto* labels = qobject_cast<layout::LabelDialog*>(&dialog);
        ASSERT_NE(labels, nullptr);
        ASSERT_EQ(labels->table()->rowCount(), 2);
        EXPECT_EQ(labels->table()->item(0, 2)->text(), "箱");
        EXPECT_EQ(labels->countBox(0)->value(), 3) << "36 bottles are 3 boxes";
        EXPECT_EQ(labels->countBox(1)->value(), 4);
        // The previewer only keeps the report data, so nothing is shown or printed.
        labels->setPreviewer(
            [&](const layout::LayoutTemplate&, const layout::ReportData& data) { printed = data; });
        // One label per line replaces the unit counts 3 and 4, giving a total of 2.
        labels->findChild<QPushButton*>("onePerLine")->click();
        EXPECT_EQ(labels->total(), 2);
        labels->findChild<QPushButton*>("preview")->click();
        dialog.reject();
    });
    window->button("打印标签")->click();
    const layout::DataSource rows = printed.sources.value("DBPipelineD");
    ASSERT_EQ(rows.rowCount(), 2);
    // G01's label carries its box barcode, while G02, which has no barcode, carries its goods
    // code.
    EXPECT_EQ(rows.value(0, "LabelCode").toString(), "2000000000015");
    EXPECT_EQ(rows.value(1, "LabelCode").toString(), "G02");

    const auto delivery = openWindow("FH");
    EXPECT_EQ(delivery->button("打印标签"), nullptr) << "labels come with the goods received";
}

QV_INSTANTIATE_FOR_ENGINES(ReceiptLabelsTest);

} // namespace
} // namespace qv::test
