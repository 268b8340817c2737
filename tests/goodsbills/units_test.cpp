// Goods in several units: bill lines entered in a unit, scanning, the
// goods window's units and the 辅助数量 of the stock reports.
#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "core/barcodes.h"
#include "masterdata/goodsunits.h"
#include "masterdata/mastercontroller.h"
#include "printing/billprint.h"
#include "reports/reportcontroller.h"

namespace qv::test {
namespace {

// The 箱 and 包 codes are stored in GoodsUnit by SetUp. The 瓶 code is G06's own barcode.
const QString kCaseCode = "6901234567892";   // 箱 of 24
const QString kBottleCode = "6901234567885"; // 瓶, the base unit
const QString kPackCode = "6901234567878";   // 包 of 6, with its own prices

// Adds G06, a 瓶 goods with 箱 of 24 and 包 of 6, to the base fixture's goods. startBill also
// collects every scanRefused text in refused_ for the scan tests.
class GoodsUnitsTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        // When the base SetUp skipped the test for this engine, nothing is seeded.
        if (IsSkipped())
            return;
        runSql(db(),
               "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, StockSum, "
               "BarCode)"
               " VALUES ('G06', '可乐', '330ml', '瓶', 3, 0, 0, :code)",
               {{"code", kBottleCode}});
        // 箱 has no prices, so it takes the base price times 24: 3 × 24 = 72 in the scan tests. 包
        // has in price 11 and out price 16, which receipts and deliveries show as they are.
        runSql(db(),
               "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, InPrice, OutPrice) VALUES"
               " ('G06', '箱', 24, :case, NULL, NULL), ('G06', '包', 6, :pack, 11, 16)",
               {{"case", kCaseCode}, {"pack", kPackCode}});
        // The goods window lists a category's goods.
        runSql(db(), "UPDATE goods SET GoodsType_no = 'T1'");
        runSql(db(), "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES ('T1', 'T1', 'T1')");
    }

    // Opens the goods master controller the way the goods window shows it: category T1, with G06
    // as the current row.
    std::unique_ptr<MasterDataController> goodsWindow() {
        auto goods =
            std::make_unique<MasterDataController>(masterDef("TFrmGoods"), data(), dialogs, picks.get());
        goods->open();
        goods->selectNode("T1");
        goods->setCurrentRow(goods->indexOfCode("G06"));
        return goods;
    }

    // The scanRefused connection is made before any scan, so no refusal is lost. The warehouse and
    // partner are picked only where the bill type has them; stock taking has no partner, for
    // example.
    Window startBill(const QString& prefix, const QString& stock = "01") {
        Window bill = open(prefix);
        QObject::connect(bill.controller.get(), &GoodsBillController::scanRefused,
                         [this](const QString& text) { refused_ << text; });
        bill->addBill();
        if (bill->type().hasWarehouse()) {
            // choose queues the row that the pick call on the next line returns.
            choose("Stock_no", stock);
            bill->pickWarehouse();
        }
        if (bill->type().hasPartner()) {
            choose("Cust_No", partnerOf(prefix));
            bill->pickPartner();
        }
        return bill;
    }

    // "unit quantity@price" of every line, quantity and price as shown.
    static QStringList shownLines(GoodsBillController& bill) {
        const BillType& type = bill.type();
        const bool counted = type.columnOf("ShiJiQty") >= 0;
        const LineColumn& qty = type.columns.at(type.columnOf(counted ? "ShiJiQty" : "Qty"));
        const int priceAt = type.columnOf("Price");
        QStringList out;
        for (int row = 0; row < bill.lineCount(); ++row) {
            const double factor = bill.unitFactor(row);
            QString text = bill.unitName(row) + " " +
                           QString::number(qty.shownFromStored(
                               bill.line(row).value(counted ? "ShiJiQty" : "Qty").toDouble(), factor));
            // Types without a Price column give only the unit and quantity, as in the stock-taking
            // line "箱 3.04167".
            if (priceAt >= 0)
                text += "@" + QString::number(type.columns.at(priceAt).shownFromStored(
                                                  bill.line(row).value("Price").toDouble(), factor),
                                              'f', 2);
            out << text;
        }
        return out;
    }

    // Answers yes to the confirmation. Posting and unposting each produce exactly two texts: the
    // question and the completion notice.
    void post(GoodsBillController& bill, bool post = true) {
        dialogs.clear();
        dialogs.answer(true);
        post ? bill.postBill() : bill.unpostBill();
        EXPECT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(" | ").toStdString();
    }

    QStringList refused_;
};

TEST_P(GoodsUnitsTest, CasesInBottlesOutKeepStockAndCostInBaseUnits) {
    Window receipt = startBill("CG");
    ASSERT_TRUE(receipt->scanBarcode(kCaseCode));
    ASSERT_TRUE(receipt->scanBarcode(kCaseCode));
    // The price is typed per 箱, the unit the line shows.
    type(*receipt, "Price", "48");
    EXPECT_EQ(shownLines(*receipt), QStringList{"箱 2@48.00"});
    receipt->saveBill();
    {
        QSqlQuery line =
            runSql(db(), "SELECT Qty, Price, LineUnit, UnitFactor FROM CRBillD WHERE BillNo = :b",
                   {{"b", receipt->billNo()}});
        ASSERT_TRUE(line.next());
        EXPECT_DOUBLE_EQ(line.value(0).toDouble(), 48) << "quantities are stored in base units";
        EXPECT_DOUBLE_EQ(line.value(1).toDouble(), 2) << "prices per base unit";
        EXPECT_EQ(line.value(2).toString(), "箱");
        EXPECT_DOUBLE_EQ(line.value(3).toDouble(), 24);
    }
    post(*receipt);

    Window delivery = startBill("FH");
    ASSERT_TRUE(delivery->scanBarcode("5*" + kBottleCode));
    EXPECT_EQ(shownLines(*delivery), QStringList{"瓶 5@3.00"});
    delivery->saveBill();
    post(*delivery);
    // 48 bottles received less 5 delivered.
    EXPECT_EQ(balance("G06", "01"), std::optional<double>(43));
    // The average cost is the receipt's 96 spread over 48 bottles, which is 2 per bottle.
    EXPECT_DOUBLE_EQ(goodsAvgPrice("G06"), 2.0);
    EXPECT_DOUBLE_EQ(goodsStock("G06"), 43);

    // Unposting runs in reverse order: the delivery first, then the receipt, which brings stock
    // back to zero.
    post(*delivery, false);
    EXPECT_EQ(balance("G06", "01"), std::optional<double>(48));
    post(*receipt, false);
    EXPECT_DOUBLE_EQ(balance("G06", "01").value_or(0), 0);
    EXPECT_DOUBLE_EQ(goodsStock("G06"), 0);
}

TEST_P(GoodsUnitsTest, AnAmountInALargeUnitIsExactToTheCent) {
    Window receipt = startBill("CG");
    ASSERT_TRUE(receipt->scanBarcode(kCaseCode));
    type(*receipt, "Qty", "100");
    type(*receipt, "Price", "50");
    receipt->saveBill();
    // The stored base price is 50/24 = 2.0833…, which has no exact decimal form. Rounded to cents
    // it would give 2.08 × 2400 = 4,992.00, so 5,000.00 shows the amount is not built from a
    // rounded base price.
    EXPECT_EQ(receipt->amountTotalText(), "5,000.00");
    // A second window reads the saved bill back from the database, not from the editor's own
    // lines.
    const Window reread = open("CG");
    reread.controller->showBill(receipt->billNo());
    EXPECT_DOUBLE_EQ(reread.controller->totals().amount, 5000.0);
    EXPECT_EQ(shownLines(*reread.controller), QStringList{"箱 100@50.00"});
    post(*receipt);
    EXPECT_EQ(partnerBalance(false, "S01"), std::optional<double>(5000.0));
    // 100 箱 × 24 = 2400 bottles.
    EXPECT_EQ(balance("G06", "01"), std::optional<double>(2400));
}

TEST_P(GoodsUnitsTest, ScansResolveToGoodsAndUnit) {
    struct Case {
        QString scan;
        bool taken;
        QStringList lines; // after the scan
        QString refusal;   // the note of a scan that added nothing
    };
    // The cases run in order on one delivery, so lines build up. A repeated code adds to its line,
    // and each unit of the same goods gets a line of its own. "12*" raises 瓶 from 1 to 13, and the
    // goods code G06 scans as 瓶, giving 14. A zero count before "*" is refused.
    const QList<Case> cases = {
        {kCaseCode, true, {"箱 1@72.00"}, {}},
        {kCaseCode, true, {"箱 2@72.00"}, {}},
        {kBottleCode, true, {"箱 2@72.00", "瓶 1@3.00"}, {}},
        {kPackCode, true, {"箱 2@72.00", "瓶 1@3.00", "包 1@16.00"}, {}},
        {"6900000000000",
         false,
         {"箱 2@72.00", "瓶 1@3.00", "包 1@16.00"},
         "条码“6900000000000”不存在，没有添加"},
        {"12*" + kBottleCode, true, {"箱 2@72.00", "瓶 13@3.00", "包 1@16.00"}, {}},
        {"G06", true, {"箱 2@72.00", "瓶 14@3.00", "包 1@16.00"}, {}},
        {"0*" + kBottleCode,
         false,
         {"箱 2@72.00", "瓶 14@3.00", "包 1@16.00"},
         "“0”：“*”前应是大于0的数量，没有添加"},
    };
    Window bill = startBill("FH");
    for (const Case& k : cases) {
        refused_.clear();
        EXPECT_EQ(bill->scanBarcode(k.scan), k.taken) << k.scan.toStdString();
        QStringList lines = shownLines(*bill);
        EXPECT_EQ(lines, k.lines) << k.scan.toStdString();
        EXPECT_EQ(refused_, k.refusal.isEmpty() ? QStringList() : QStringList{k.refusal})
            << k.scan.toStdString();
    }
    // Refusals go only through scanRefused, never to a dialog.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "a scan never stops at a message box";
    bill->saveBill();
    // One saved line per unit; the unknown and zero scans add no line.
    EXPECT_EQ(
        sqlScalar(db(), "SELECT count(*) FROM CRBillD WHERE BillNo = :b", {{"b", bill->billNo()}}).toInt(),
        3);
}

TEST_P(GoodsUnitsTest, AStockTakingScanCountsTheGoodsInTheUnitScanned) {
    addBalance("G06", "01", 50);
    Window bill = startBill("PD");
    ASSERT_TRUE(bill->scanBarcode(kCaseCode));
    // The book quantity is the 50 bottles from addBalance, in base units, whatever unit was
    // scanned.
    EXPECT_DOUBLE_EQ(bill->line(0).value("ZhangMianQty").toDouble(), 50);
    ASSERT_TRUE(bill->scanBarcode(kBottleCode));
    ASSERT_TRUE(bill->scanBarcode("2*" + kCaseCode));
    // One line holds the goods' book quantity; every unit counts into it.
    ASSERT_EQ(bill->lineCount(), 1);
    // Every unit counts into the same line: 24 (箱) + 1 (瓶) + 48 (2 箱) = 73 bottles.
    EXPECT_DOUBLE_EQ(bill->line(0).value("ShiJiQty").toDouble(), 73);
    // The line keeps the unit of its first scan, 箱, so it shows 73/24 = 3.04167.
    EXPECT_EQ(shownLines(*bill), QStringList{"箱 3.04167"});
    const LineColumn& difference = bill->type().columns.at(bill->type().columnOf("Qty"));
    // The difference is 73 − 50 = 23 bottles, shown as 23/24 箱.
    EXPECT_DOUBLE_EQ(difference.shownFromStored(bill->figures(0).qty, bill->unitFactor(0)), 23.0 / 24);
}

TEST_P(GoodsUnitsTest, ChangingTheUnitKeepsTheQuantityTypedAndTakesTheUnitsPrice) {
    Window bill = startBill("FH");
    ASSERT_TRUE(bill->scanBarcode("G06"));
    type(*bill, "Qty", "3");
    struct Case {
        QString unit;
        QString line;
    };
    for (const Case& k : QList<Case>{{"箱", "箱 3@72.00"}, // the base price × 24
                                     {"包", "包 3@16.00"}, // its own sale price
                                     {"瓶", "瓶 3@3.00"},  // back to the base price
                                     {"", "瓶 3@3.00"}}) { // no unit is the base unit
        // The typed quantity 3 stays 3 in the new unit, and only the price follows the unit.
        type(*bill, "LineUnit", k.unit);
        EXPECT_EQ(shownLines(*bill), QStringList{k.line}) << k.unit.toStdString();
    }
    dialogs.clear();
    // An unknown unit is refused with a message naming the goods and the unit.
    EXPECT_FALSE(bill->setLineText(0, "LineUnit", "桶"));
    EXPECT_EQ(dialogs.texts(), QStringList{"货品“G06”没有单位“桶”！"});
    // Other goods come in their own base unit.
    type(*bill, "LineUnit", "箱");
    type(*bill, "Goods_no", "G01");
    // Changing the goods resets the line to the new goods' base unit, factor 1, even though 箱 was
    // set before.
    EXPECT_EQ(bill->unitName(0), "把");
    EXPECT_DOUBLE_EQ(bill->unitFactor(0), 1);
}

TEST_P(GoodsUnitsTest, APurchaseInAUnitWithItsOwnPriceTakesThePurchasePrice) {
    Window bill = startBill("CG");
    ASSERT_TRUE(bill->scanBarcode(kPackCode));
    // On a receipt the 包 takes its own in price of 11, not the base price × 6.
    EXPECT_EQ(shownLines(*bill), QStringList{"包 1@11.00"});
}

TEST_P(GoodsUnitsTest, AnOrderInCasesIsDeliveredInCases) {
    Window order = startBill("XD");
    ASSERT_TRUE(order->scanBarcode("2*" + kCaseCode));
    order->saveBill();
    post(*order);
    // The open order line comes over in 箱. Delivering 1.5 箱 takes 36 of the 48 ordered bottles,
    // which leaves 12 bottles open, shown as 12/24 = 0.5 箱.
    Window delivery = startBill("FH");
    addBalance("G06", "01", 100);
    const std::optional<QList<orders::OpenLine>> open = delivery->openOrderLines();
    ASSERT_TRUE(open && open->size() == 1);
    EXPECT_EQ(open->first().unit, "箱");
    EXPECT_EQ(delivery->addOrderLines(*open), 1);
    EXPECT_EQ(shownLines(*delivery), QStringList{"箱 2@72.00"});
    type(*delivery, "Qty", "1.5");
    delivery->saveBill();
    post(*delivery);
    order.controller->showBill(order->billNo());
    const LineColumn& openQty = order->type().columns.at(order->type().columnOf("OpenQty"));
    EXPECT_DOUBLE_EQ(order->openQty(0), 12) << "executed in base units";
    EXPECT_DOUBLE_EQ(openQty.shownFromStored(order->openQty(0), order->unitFactor(0)), 0.5);
}

TEST_P(GoodsUnitsTest, ThePrintedBillShowsEachLineInItsUnit) {
    Window receipt = startBill("CG");
    ASSERT_TRUE(receipt->scanBarcode("2*" + kCaseCode));
    type(*receipt, "Price", "48");
    ASSERT_TRUE(receipt->scanBarcode("5*" + kBottleCode));
    receipt->saveBill();
    const layout::ReportData print =
        layout::goodsBillPrintData(db(), data().lookups(), login, receipt->billNo(), 1);
    // LineQty and LinePrice are in the line's unit and Qty in base units. So 2 箱 at 48 prints Qty
    // 48, and 5 瓶 prints 5.
    const layout::DataSource& lines = print.sources["DBPipelineD"];
    QStringList printed;
    for (int row = 0; row < 2; ++row)
        printed << lines.value(row, "LineUnit").toString() + " " + lines.value(row, "LineQty").toString() +
                       "@" + lines.value(row, "LinePrice").toString() + " (" +
                       lines.value(row, "Qty").toString() + ")";
    EXPECT_EQ(printed, (QStringList{"箱 2@48 (48)", "瓶 5@3 (5)"}));
    // The total adds the shown quantities, 2 + 5 = 7, not the base quantities 48 + 5 = 53.
    EXPECT_EQ(print.labels.value(QString::fromLatin1(layout::kLabelQtyTotal)), "7.00")
        << "each line counted in its own unit";
}

TEST_P(GoodsUnitsTest, BarcodesBelongToOneGoodsItemAndUnit) {
    const QSqlDatabase d = db();
    // Formats an owner as goods/unit/factor. A goods' own barcode or its goods code gives an empty
    // unit and factor 1. An unknown or empty code gives an empty string.
    const auto owner = [&](const QString& code) {
        const std::optional<BarcodeOwner> found = barcodeOwner(d, code);
        return found ? found->goodsNo + "/" + found->unitName + "/" + QString::number(found->factor)
                     : QString();
    };
    EXPECT_EQ(owner(kCaseCode), "G06/箱/24");
    EXPECT_EQ(owner(kBottleCode), "G06//1");
    // Surrounding spaces around the code are ignored.
    EXPECT_EQ(owner(" G01 "), "G01//1");
    EXPECT_EQ(owner("NOPE"), "");
    EXPECT_EQ(owner(""), "");
    // The 包 code is taken, unless the check is for its own goods G06. A goods code counts as taken
    // by that goods even against another one.
    EXPECT_FALSE(isBarcodeFree(d, kPackCode));
    EXPECT_TRUE(isBarcodeFree(d, kPackCode, "G06")) << "its own goods item may keep it";
    EXPECT_FALSE(isBarcodeFree(d, "G01", "G06")) << "a goods code scans as that goods item";
    EXPECT_TRUE(isBarcodeFree(d, "6909999999999"));
}

// The first saved unit row is 箱, with fields name, factor, barcode, in price and out price, all
// kept as typed text.
TEST_P(GoodsUnitsTest, TheGoodsWindowChecksAndSavesUnitsWithTheItem) {
    const auto window = goodsWindow();
    MasterDataController& goods = *window;
    ASSERT_EQ(goods.unitRows().size(), 2);
    EXPECT_EQ(goods.unitRows().first(), (TypedUnit{"箱", "24", kCaseCode, "", ""}));

    struct Case {
        QList<TypedUnit> units;
        QString message; // empty: saved
    };
    const QList<Case> cases = {
        {{{"箱", "1", "", "", ""}}, "单位“箱”的换算必须大于0且不等于1！"},
        {{{"箱", "-2", "", "", ""}}, "单位“箱”的换算必须大于0且不等于1！"},
        {{{"箱", "二十", "", "", ""}}, "单位“箱”的换算必须是数字！"},
        {{{"瓶", "6", "", "", ""}}, "单位“瓶”与基本单位相同！"},
        {{{"箱", "24", "", "", ""}, {"箱", "12", "", "", ""}}, "单位“箱”重复！"},
        {{{"", "24", "", "", ""}}, "单位名称不能为空！"},
        {{{"箱", "24", kBottleCode, "", ""}}, "条码“6901234567885”在本货品中重复！"},
        {{{"箱", "24", "G06", "", ""}}, "条码“G06”在本货品中重复！"},
        {{{"箱", "24", "G01", "", ""}}, "条码“G01”已被其他货品使用！"},
        {{{"箱", "24", "", "-1", ""}}, "单位“箱”的进价必须是不小于0的数字！"},
        {{{"一二三四五六七八九十一二三四五六七八九十一", "24", "", "", ""}},
         "单位名称“一二三四五六七八九十一二三四五六七八九十一”超过20个字符！"},
        {{{"箱", "24", "1234567890123456789012345678901", "", ""}},
         "条码“1234567890123456789012345678901”超过30个字符！"},
        {{{"箱", "24", kCaseCode, "40", "70"}, {"半打", "6", "", "", ""}}, {}},
    };
    // Each case edits, replaces all unit rows and saves. A message means save failed with exactly
    // that text. Only the last case saves, and cancel ends the edit either way.
    for (const Case& k : cases) {
        goods.edit();
        ASSERT_TRUE(goods.isEditing());
        goods.setUnitRows(k.units);
        dialogs.clear();
        EXPECT_EQ(goods.save(), k.message.isEmpty());
        EXPECT_EQ(dialogs.texts(), k.message.isEmpty() ? QStringList() : QStringList{k.message});
        goods.cancel();
    }
    // The saving case replaced both stored rows: 包 is gone, and 箱 and 半打 remain, with 箱 at out
    // price 70.
    const QList<GoodsUnit> saved = goodsUnits(db(), "G06");
    ASSERT_EQ(saved.size(), 2) << "the units are replaced as typed";
    EXPECT_EQ(saved.at(0).name, "箱");
    EXPECT_EQ(saved.at(0).outPrice, std::optional<double>(70));
    EXPECT_EQ(saved.at(1).name, "半打");

    // Another goods item cannot take the barcode of a unit of G06.
    goods.setCurrentRow(goods.indexOfCode("G01"));
    goods.edit();
    goods.setValue("BarCode", kCaseCode);
    dialogs.clear();
    EXPECT_FALSE(goods.save());
    EXPECT_EQ(dialogs.texts(), QStringList{"条码“6901234567892”已被其他货品使用！"});
    goods.cancel();
}

TEST_P(GoodsUnitsTest, AUnitOnAPostedBillKeepsItsFactor) {
    Window receipt = startBill("CG");
    ASSERT_TRUE(receipt->scanBarcode(kCaseCode));
    receipt->saveBill();
    const auto window = goodsWindow();
    MasterDataController& goods = *window;
    // The stored rows are 箱 then 包, so {stored.at(1)} below is the list without 箱.
    const QList<TypedUnit> stored = goods.unitRows();
    const auto trySave = [&](QList<TypedUnit> units) {
        goods.edit();
        goods.setUnitRows(units);
        dialogs.clear();
        const bool saved = goods.save();
        goods.cancel();
        return saved;
    };
    QList<TypedUnit> changed = stored;
    changed[0].factor = "12";
    // While the receipt is only saved, 箱's factor may change; it is saved and then put back.
    EXPECT_TRUE(trySave(changed)) << "an unposted bill keeps the factor it was entered with";
    EXPECT_TRUE(trySave(stored));
    post(*receipt);
    // Once a posted bill uses 箱, changing its factor or deleting it is refused, each with its own
    // message.
    EXPECT_FALSE(trySave(changed));
    EXPECT_EQ(dialogs.texts(), QStringList{"单位“箱”已有记帐单据使用，不能修改换算！"});
    EXPECT_FALSE(trySave({stored.at(1)}));
    EXPECT_EQ(dialogs.texts(), QStringList{"单位“箱”已有记帐单据使用，不能删除！"});
    QList<TypedUnit> priced = stored;
    priced[0].outPrice = "75";
    EXPECT_TRUE(trySave(priced)) << "its barcode and prices may change";
    // The price change saved, and the factor is still 24.
    EXPECT_EQ(goodsUnits(db(), "G06").at(0).factor, 24);
}

TEST_P(GoodsUnitsTest, StockReportsShowTheQuantityInTheLargerUnits) {
    // 3 箱 + 5 瓶 = 77 bottles of G06, plus one G01, which has no larger unit.
    Window receipt = startBill("CG");
    ASSERT_TRUE(receipt->scanBarcode("3*" + kCaseCode));
    ASSERT_TRUE(receipt->scanBarcode("5*" + kBottleCode));
    ASSERT_TRUE(receipt->scanBarcode("G01"));
    receipt->saveBill();
    post(*receipt);
    for (const char* key : {"TFrmLedger", "TFrmCKSFYLB"}) {
        ReportController report(*reportDef(key), data(), dialogs, nullptr);
        report.setDateRange(kToday.addDays(-1), kToday);
        ASSERT_TRUE(report.run()) << key;
        const DataTable& t = report.result();
        QStringList rows;
        for (const QVariantList& row : t.rows)
            rows << row.value(t.columnIndex("Goods_no")).toString() + " " +
                        formatCell(row.value(t.columnIndex("QiMoQty")), CellFormat::Quantity) + " " +
                        row.value(t.columnIndex("AuxQty_QiMoQty")).toString();
        // G04 rows come from the base fixture's stock and are left out.
        rows.removeIf([](const QString& row) { return row.startsWith("G04"); });
        // G01's 辅助数量 is empty, and G06's 77 splits into 3箱5瓶. Both reports expose the column in
        // their grid.
        EXPECT_EQ(rows, (QStringList{"G01 1 ", "G06 77 3箱5瓶"})) << key;
        EXPECT_TRUE(report.gridTable().columnIndex("AuxQty_QiMoQty") >= 0) << key;
    }
}

TEST(AuxiliaryQty, LargestUnitFirstTheRestInTheBaseUnit) {
    const QList<GoodsUnit> units = {{"箱", 24, {}, {}, {}}, {"包", 6, {}, {}, {}}, {"半瓶", 0.5, {}, {}, {}}};
    struct Case {
        double qty;
        QString text;
    };
    // Larger units go first: 31 = 24 + 6 + 1. A negative quantity carries one sign in front. A
    // unit below the base, 半瓶 at 0.5, is never used, so the rest of 24.5 stays in 瓶 as 0.5. A
    // quantity that splits with no rest, such as 72, gives no trailing base part.
    for (const Case& k : QList<Case>{{77, "3箱5瓶"},
                                     {72, "3箱"},
                                     {5, "5瓶"},
                                     {31, "1箱1包1瓶"},
                                     {-29, "-1箱5瓶"},
                                     {0, ""},
                                     {24.5, "1箱0.5瓶"}})
        EXPECT_EQ(auxiliaryQtyText(k.qty, "瓶", units), k.text) << k.qty;
    EXPECT_EQ(auxiliaryQtyText(77, "瓶", {}), "") << "no larger unit, nothing to add";
}

} // namespace

QV_INSTANTIATE_FOR_ENGINES(GoodsUnitsTest);

} // namespace qv::test
