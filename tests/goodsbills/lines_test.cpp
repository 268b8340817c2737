/*
 * Exercises the line grid of goods bills through the shared GoodsBillTest fixture, run once per
 * database engine. Each test starts a bill of a type prefix through startBill, then drives the
 * controller by scanning barcodes, typing cells, picking goods and saving. It checks the grid
 * lines, the derived figures and the totals against what storedLines reads back from the database.
 * The dialogs recorder and pickUi supply, ahead of time, the answers the controller would
 * otherwise ask a user for, and they collect its messages.
 */
#include "core/sql.h"
#include "goodsbill_fixture.h"

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

class BillLinesTest : public GoodsBillTest {
protected:
    // Opens a bill of the given prefix and adds a new one. An empty stock skips the warehouse
    // pick, which lets a test check what happens before a warehouse is chosen. Types whose bill
    // type has no warehouse ignore the stock argument.
    Window startBill(const QString& prefix, const QString& stock = "01") {
        Window bill = open(prefix);
        bill->addBill();
        if (!stock.isEmpty() && bill->type().hasWarehouse()) {
            // choose sets up the answer before pickWarehouse asks for it, so these two calls must
            // keep this order.
            choose("Stock_no", stock);
            bill->pickWarehouse();
        }
        return bill;
    }
};

// The price comes from the goods record; the test expects 10 for G01. A second scan of the same
// code, even padded with spaces, raises the existing line's quantity instead of adding a line.
TEST_P(BillLinesTest, ARepeatedScanAddsOneToTheLine) {
    Window bill = startBill("FH");
    EXPECT_TRUE(bill->scanBarcode("G01"));
    EXPECT_EQ(bill->lineCount(), 1);
    EXPECT_DOUBLE_EQ(bill->line(0).value("Qty").toDouble(), 1) << "a scan is one piece";
    EXPECT_DOUBLE_EQ(bill->line(0).value("Price").toDouble(), 10);
    EXPECT_TRUE(bill->scanBarcode(" G01 "));
    EXPECT_EQ(bill->lineCount(), 1);
    EXPECT_DOUBLE_EQ(bill->line(0).value("Qty").toDouble(), 2);
    EXPECT_TRUE(bill->scanBarcode("G03"));
    EXPECT_TRUE(bill->scanBarcode("G02"));
    // storedLines reads the database rather than the grid, so three rows here show that each scan
    // is written without saveBill. G01's stored quantity of 2 shows that the repeated scan updated
    // its row in place.
    const QList<StoredLine> stored = storedLines(bill->billNo());
    ASSERT_EQ(stored.size(), 3) << "every scan is written at once";
    EXPECT_DOUBLE_EQ(stored.at(0).qty.toDouble(), 2);
    // G03 was scanned before G02, yet G02 is at row 1: the grid is ordered by goods code. The
    // just-scanned G02 is the current line.
    EXPECT_EQ(bill->line(1).value("Goods_no").toString(), "G02") << "lines are read back in code order";
    EXPECT_EQ(bill->currentLine(), 1) << "the scanned line is current";
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// XT is started with an empty stock, so no warehouse has been picked yet and even an empty barcode
// yields the warehouse message. Once a warehouse is picked, an empty code returns true and shows
// nothing.
TEST_P(BillLinesTest, BarcodeEntryChecksTheWarehouseAndTheCode) {
    Window bill = startBill("XT", "");
    EXPECT_FALSE(bill->scanBarcode(""));
    EXPECT_EQ(dialogs.texts(), QStringList{"仓库不能为空！"}) << "also when the box is empty";
    choose("Stock_no", "01");
    bill->pickWarehouse();
    dialogs.clear();
    EXPECT_TRUE(bill->scanBarcode(""));
    // An unknown code is a note, not a message box that stops the scanning.
    QStringList notes;
    // scanRefused carries the refusal text for an unknown code. It is collected here because that
    // text does not reach the dialogs recorder.
    QObject::connect(bill.controller.get(), &GoodsBillController::scanRefused,
                     [&notes](const QString& text) { notes << text; });
    EXPECT_FALSE(bill->scanBarcode("NOPE"));
    EXPECT_EQ(notes, QStringList{"条码“NOPE”不存在，没有添加"});
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(bill->lineCount(), 0);
    // The price adjustment has no warehouse to check.
    Window adjust = startBill("TJ");
    dialogs.clear();
    EXPECT_TRUE(adjust->scanBarcode("G01"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// On TJ a code adds a line only on its first scan. Later scans of the same code just make its line
// current and leave Qty, which holds the typed new price, as typed.
TEST_P(BillLinesTest, APriceAdjustmentScanSelectsTheLineInsteadOfRaisingThePrice) {
    Window bill = startBill("TJ");
    bill->scanBarcode("G03");
    bill->scanBarcode("G01");
    EXPECT_TRUE(bill->line(0).value("Qty").isNull()) << "the new price is typed, not scanned";
    bill->setCurrentLine(1);
    type(*bill, "Qty", "8.5");
    EXPECT_TRUE(bill->scanBarcode("G03"));
    EXPECT_EQ(bill->currentLine(), 1);
    EXPECT_DOUBLE_EQ(bill->line(1).value("Qty").toDouble(), 8.5);
    EXPECT_TRUE(bill->scanBarcode("G01"));
    EXPECT_EQ(bill->currentLine(), 0);
    EXPECT_EQ(bill->lineCount(), 2);
    EXPECT_EQ(bill->amountInWordsText(), "") << "no capitals on the price adjustment";
}

// On PD a scan fills ZhangMianQty and AvgPrice from the warehouse ledger (10 and 3 for G04) and
// counts each scan into ShiJiQty. A second scan adds one to ShiJiQty and leaves the ledger figures
// as they were.
TEST_P(BillLinesTest, StockTakingFillsBookFiguresAndCountsScans) {
    Window bill = startBill("PD");
    EXPECT_TRUE(bill->scanBarcode("G04"));
    EXPECT_DOUBLE_EQ(bill->line(0).value("ZhangMianQty").toDouble(), 10);
    EXPECT_DOUBLE_EQ(bill->line(0).value("AvgPrice").toDouble(), 3);
    EXPECT_DOUBLE_EQ(bill->line(0).value("ShiJiQty").toDouble(), 1);
    EXPECT_TRUE(bill->scanBarcode("G04"));
    EXPECT_DOUBLE_EQ(bill->line(0).value("ShiJiQty").toDouble(), 2);
    EXPECT_DOUBLE_EQ(bill->line(0).value("ZhangMianQty").toDouble(), 10);
    EXPECT_TRUE(bill->line(0).value("Qty").isNull()) << "the difference is never stored";

    // Goods never kept in the counted warehouse cannot be counted.
    EXPECT_FALSE(bill->scanBarcode("G01"));
    // The scan of G01 is refused with a message box, and no line is added.
    EXPECT_EQ(bill->lineCount(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"货品“G01”在仓库“总仓”中没有帐面记录，不能盘点！"});
    // Typing the code by hand is refused the same way: leaving the goods column drops the new
    // line, so the count stays at 1.
    bill->appendLine();
    type(*bill, "Goods_no", "G01");
    bill->leaveGoodsColumn();
    EXPECT_EQ(bill->lineCount(), 1);

    // Counted 7 against 10 at 3.00.
    bill->setCurrentLine(0);
    // figures derive the difference as ShiJiQty less ZhangMianQty, valued at AvgPrice: 7 − 10 = −3
    // pieces and −3 × 3 = −9. The totals show the same figures with two decimals.
    type(*bill, "ShiJiQty", "7");
    EXPECT_DOUBLE_EQ(bill->figures(0).qty, -3);
    EXPECT_DOUBLE_EQ(bill->figures(0).amount, -9);
    EXPECT_EQ(bill->qtyTotalText(), "-3.00");
    EXPECT_EQ(bill->amountTotalText(), "-9.00");
    // A typed book quantity gives way to the ledger's when the line is written.
    type(*bill, "ZhangMianQty", "12");
    EXPECT_DOUBLE_EQ(bill->figures(0).qty, -5);
    bill->saveBill();
    EXPECT_DOUBLE_EQ(bill->line(0).value("ZhangMianQty").toDouble(), 10);
    EXPECT_DOUBLE_EQ(bill->figures(0).qty, -3);
}

// The pick's callback adds G01 and G03 to the bill before the dialog closes with G05 chosen. G05
// therefore fills the line the pick was opened for, and that line ends up last.
TEST_P(BillLinesTest, TheGoodsPickFillsTheLineAndAddsSeveral) {
    Window bill = startBill("RK");
    pickUi.answers.push_back({true, goodsRow("G05", 8, 4), [&](const PickRequest& request) {
                                  request.addToBill(goodsRow("G01", 10, 6));
                                  request.addToBill(goodsRow("G03", 2.5, 12.345));
                              }});
    // The double-click opens the goods pick; its caption is checked next.
    bill->doubleClickLine(-1, true);
    EXPECT_EQ(pickUi.captions.last(), "请选择货品");
    ASSERT_EQ(bill->lineCount(), 3);
    EXPECT_EQ(bill->line(2).value("Goods_no").toString(), "G05");
    EXPECT_DOUBLE_EQ(bill->line(2).value("Price").toDouble(), 8);
    // The lines added from inside the pick are written at once. The line the pick filled is
    // written only by saveBill.
    EXPECT_EQ(storedLines(bill->billNo()).size(), 2) << "the last line is still being entered";
    bill->saveBill();
    EXPECT_EQ(storedLines(bill->billNo()).size(), 3);

    // A pick closed on an empty list drops the line it was opened for.
    bill->editBill();
    // okWithoutRow closes the next pick with no row chosen, so the line opened for it is removed
    // again.
    pickUi.okWithoutRow();
    bill->doubleClickLine(-1, true);
    EXPECT_EQ(bill->lineCount(), 3);
    // Cancel leaves the new line empty; it goes when the grid leaves it.
    pickUi.cancel();
    bill->doubleClickLine(-1, true);
    EXPECT_EQ(bill->lineCount(), 4);
    bill->setCurrentLine(0);
    // Moving the current line away from the empty fourth line removes it.
    EXPECT_EQ(bill->lineCount(), 3);
}

TEST_P(BillLinesTest, TypeExamplesShowTheirAmounts) {
    struct Case {
        const char* prefix;
        const char* goods;
        QList<QPair<QString, QString>> cells;
        double amount;
    };
    const Case cases[] = {
        {"FH", "G01", {{"Qty", "3"}, {"Price", "10.00"}, {"ZheKou", "0.85"}}, 25.50},
        {"CG", "G03", {{"Qty", "10"}, {"Price", "2.5"}}, 25.00},
        {"LL", "G03", {{"Qty", "4"}}, 49.38}, // cost 12.345
        {"RK", "G05", {{"Qty", "3"}, {"AvgPrice", "4.5"}}, 13.50},
        {"DB", "G04", {{"Qty", "5"}}, 15.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Each case gets its own bill, so its line is always row 0.
        Window bill = startBill(c.prefix);
        bill->appendLine();
        type(*bill, "Goods_no", c.goods);
        bill->leaveGoodsColumn();
        for (const auto& [field, text] : c.cells)
            type(*bill, field, text);
        EXPECT_DOUBLE_EQ(bill->figures(0).amount, c.amount);
    }
    // The cost of requisitions cannot be typed; the stock-in's can.
    Window requisition = startBill("LL");
    requisition->scanBarcode("G03");
    // setLineText returns false when the cell cannot be edited, here the requisition's AvgPrice.
    EXPECT_FALSE(requisition->setLineText(0, "AvgPrice", "1"));
}

// A cost typed on RK is stored by saveBill. Leaving the goods column while editing again refills
// the cost from the goods, and the typed 4.5 becomes the 4 the test expects.
TEST_P(BillLinesTest, ACostTypedOnAStockInSurvivesSavingButNotLeavingTheGoodsColumn) {
    Window bill = startBill("RK");
    bill->scanBarcode("G05");
    type(*bill, "AvgPrice", "4.5");
    bill->saveBill();
    EXPECT_DOUBLE_EQ(storedLines(bill->billNo()).at(0).avgPrice, 4.5);
    bill->editBill();
    type(*bill, "Qty", "2");
    bill->leaveGoodsColumn();
    EXPECT_DOUBLE_EQ(bill->line(0).value("AvgPrice").toDouble(), 4);
}

// Registers the fixture's tests once for each database engine.
QV_INSTANTIATE_FOR_ENGINES(BillLinesTest);

} // namespace
} // namespace qv::test
