// Barcode labels: the label rows, the sheet, and printed barcodes that a
// scanner reads back (the PDF rendered with pdftoppm, decoded with zbarimg).

#include "core/errors.h"
#include "core/logincontext.h"
#include "core/sql.h"
#include "printing/barcodesymbol.h"
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/labelprint.h"
#include "printing/renderer.h"
#include "printing/templatefile.h"
#include "support/test_database.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qv::test {
namespace {

using namespace qv::layout;

// Both tools are needed: pdftoppm turns the pages into pictures and zbarimg reads the symbols in
// them.
bool haveDecoder() {
    return !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
           !QStandardPaths::findExecutable("zbarimg").isEmpty();
}

// Every barcode a scanner finds on the pages of the PDF, sorted.
QStringList decodedBarcodes(const QString& pdf) {
    QTemporaryDir pictures;
    QProcess render;
    // Renders every page at 300 dpi in grey to PNG files named after the prefix page, in a
    // temporary folder, waiting at most 60 seconds.
    render.start("pdftoppm", {"-r", "300", "-gray", "-png", pdf, pictures.filePath("page")});
    render.waitForFinished(60000);
    QStringList found;
    for (const QString& png : QDir(pictures.path()).entryList({"page*.png"}, QDir::Files, QDir::Name)) {
        QProcess zbar;
        // --raw prints only the data of each symbol and -q drops the summary, so each non-empty
        // output line is one symbol.
        zbar.start("zbarimg", {"--raw", "-q", pictures.filePath(png)});
        zbar.waitForFinished(60000);
        for (const QString& line :
             QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            found << line.trimmed();
    }
    // Sorting makes the result independent of page order and of where a symbol sits on the page.
    found.sort();
    return found;
}

LabelRequest labels(const QString& goods, const QString& unit, int count) {
    LabelRequest r;
    r.goodsNo = goods;
    r.unitName = unit;
    r.count = count;
    return r;
}

// Builds a barcode element bound to a field of DBPipelineD with 8-point text; callers change the
// source where they need another.
Item barcodeItem(BarcodeType type, const QString& field, QRectF rect) {
    Item i;
    i.kind = ItemKind::Barcode;
    i.barcode = type;
    i.source = "DBPipelineD";
    i.field = field;
    i.rect = rect;
    i.font.pointSize = 8;
    return i;
}

class LabelPrintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        login.SetLoginContext("0001", "张会计", "系统默认", "青禾贸易有限公司", "", "", "");
        // G1 has a barcode and a 24-bottle box with a barcode of its own. G2 has no barcode, and
        // its 100-piece box has none either but has its own OutPrice of 15.
        for (const char* sql : {
                 "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec, Price, BarCode) VALUES "
                 "('G1', '啤酒', '瓶', '500ml', 3.5, '6901234567892')",
                 "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec, Price) VALUES "
                 "('G2', '螺丝', '个', 'M6', 0.2)",
                 "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES "
                 "('G1', '箱', 24, '2000000000015')",
                 "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, OutPrice) VALUES "
                 "('G2', '盒', 100, NULL, 15)",
             })
            runSql(db(), sql);
    }

    QString pdfOf(const LayoutTemplate& layout, const ReportData& data, const QString& name,
                  const RenderOptions& options = {}) {
        // Each PDF is written into the test database folder under the given name.
        const QString path = QDir(database().folder()).filePath(name);
        writePdf(path, layout, layoutPages(layout, data, options));
        return path;
    }

    LoginContext login;
};

TEST_P(LabelPrintTest, RowsPerLabelWithTheUnitsPriceAndBarcode) {
    // The unknown G9 is left out and the rows follow the order of the requested codes: each base
    // unit is offered with 1 label and each further unit with 0.
    const QList<LabelRequest> offered = goodsLabelRequests(db(), {"G2", "G1", "G9"});
    QStringList shown;
    for (const LabelRequest& r : offered)
        shown << QStringLiteral("%1 %2 %3 %4").arg(r.goodsNo, r.goodsName, r.unitCaption).arg(r.count);
    EXPECT_EQ(shown, QStringList({"G2 螺丝 个 1", "G2 螺丝 盒 0", "G1 啤酒 瓶 1", "G1 啤酒 箱 0"}))
        << "the base unit once, further units offered with none; unknown codes left out";

    const ReportData data = goodsLabelData(
        db(), login,
        {labels("G1", "", 2), labels("G1", "箱", 1), labels("G2", "盒", 1), labels("G2", "", 0)});
    const DataSource& rows = data.sources["DBPipelineD"];
    ASSERT_EQ(rows.rowCount(), 4);
    struct Expected {
        const char* unit;
        double price;
        const char* barcode;
        const char* labelCode;
    } expected[] = {
        {"瓶", 3.5, "6901234567892", "6901234567892"},
        {"瓶", 3.5, "6901234567892", "6901234567892"},
        {"箱", 84, "2000000000015", "2000000000015"}, // 3.50 × 24: the box has no price of its own
        {"盒", 15, "", "G2"}};                        // its own price; no barcode: the code scans
    for (int r = 0; r < rows.rowCount(); ++r) {
        EXPECT_EQ(rows.value(r, "Unit_name").toString(), expected[r].unit) << r;
        EXPECT_DOUBLE_EQ(rows.value(r, "Price").toDouble(), expected[r].price) << r;
        EXPECT_EQ(rows.value(r, "BarCode").toString(), expected[r].barcode) << r;
        EXPECT_EQ(rows.value(r, "LabelCode").toString(), expected[r].labelCode) << r;
    }
    // DBPipelineM holds the company name from the login context in its first row.
    EXPECT_EQ(data.sources["DBPipelineM"].value(0, "CompanyName").toString(), "青禾贸易有限公司");
}

TEST_P(LabelPrintTest, AReceiptGivesALabelPerUnitReceivedInTheLinesUnit) {
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No) VALUES ('CG2026121300010001', '0001', 'S1')");
    const struct {
        const char* goods;
        double baseQty;
        const char* unit; // null: the base unit
        double factor;
    } lines[] = {
        {"G1", 48, "箱", 24},                                   // 2 boxes
        {"G1", 5, nullptr, 1},          {"G2", 250, "盒", 100}, // 2.5 boxes: the half box gets a label too
        {"G2", 10, "袋", 10},           // a unit deleted since: labelled in the base unit
        {"G2", 300.0000001, "盒", 100}, // a rounding crumb is no further box
    };
    // Qty is in base units and UnitFactor gives the size of the line's unit; a null LineUnit means
    // the base unit.
    for (const auto& l : lines)
        runSql(
            db(),
            "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, LineUnit, UnitFactor) "
            "VALUES ('CG2026121300010001', :goods, :qty, 1, :unit, :factor)",
            {{"goods", l.goods},
             {"qty", l.baseQty},
             {"unit", l.unit ? QVariant(QString::fromUtf8(l.unit)) : QVariant(QMetaType(QMetaType::QString))},
             {"factor", l.factor}});
    QStringList counts;
    for (const LabelRequest& r : receiptLabelRequests(db(), "CG2026121300010001"))
        counts << QStringLiteral("%1 %2 %3").arg(r.goodsNo, r.unitCaption).arg(r.count);
    // 48 / 24 gives 2 boxes and the base line gives 5 bottles. 250 / 100 = 2.5 is rounded up to 3.
    // The 袋 line, whose unit is not in GoodsUnit, gives one label in the base unit 个. 300.0000001
    // / 100 stays at 3.
    EXPECT_EQ(counts, QStringList({"G1 箱 2", "G1 瓶 5", "G2 盒 3", "G2 个 1", "G2 盒 3"}));
}

TEST_P(LabelPrintTest, SheetsFillAcrossThenDownAndPagesFollow) {
    const LayoutTemplate layout = defaultLabelTemplate();
    const ReportData data = goodsLabelData(db(), login, {labels("G1", "", 25)});
    const QList<Page> pages = layoutPages(layout, data);
    // At 24 labels per sheet, the 25th label spills onto a second page.
    ASSERT_EQ(pages.size(), 2);
    // Each label repeats every item of the first band, so a page holds perLabel items per label.
    // origin measures how far a label's first item has moved from its place in the layout.
    const qsizetype perLabel = layout.bands.first().items.size();
    ASSERT_EQ(pages[0].items.size(), 24 * perLabel);
    ASSERT_EQ(pages[1].items.size(), 1 * perLabel);
    const QRectF first = layout.bands.first().items.first().rect;
    auto origin = [&](const Page& page, int label) {
        return page.items.at(label * perLabel).rect.topLeft() - first.topLeft();
    };
    EXPECT_EQ(origin(pages[0], 0), QPointF(7.25, 12.9));
    // Across, labels step by 63.5 + 2.5 = 66 mm, so the third label sits 132 mm right of the
    // first. Down, a row steps 33.9 mm, and with three labels across the fourth starts row two.
    EXPECT_EQ(origin(pages[0], 2), QPointF(7.25 + 2 * (63.5 + 2.5), 12.9));
    EXPECT_EQ(origin(pages[0], 3), QPointF(7.25, 12.9 + 33.9)) << "the fourth label starts the second row";
    EXPECT_EQ(origin(pages[1], 0), QPointF(7.25, 12.9));
    EXPECT_EQ(layoutPages(layout, goodsLabelData(db(), login, {})).size(), 1) << "no labels: an empty sheet";
}

TEST_P(LabelPrintTest, PrintedLabelsScanBackToTheirTexts) {
    if (!haveDecoder())
        GTEST_SKIP() << "pdftoppm (poppler-utils) or zbarimg (zbar-tools) is not installed";
    // One label each: the decoder reports a symbol seen twice on a page once.
    const ReportData data =
        goodsLabelData(db(), login, {labels("G1", "", 1), labels("G1", "箱", 1), labels("G2", "", 1)});

    // The shipped sheet: a Code 128 of the barcode, or of the code where there is none.
    EXPECT_EQ(decodedBarcodes(pdfOf(defaultLabelTemplate(), data, "default.pdf")),
              QStringList({"2000000000015", "6901234567892", "G2"}));

    // Every symbology on one label: EAN-13 of the barcode (none where it is
    // empty), Code 128 of the label code, QR of the unit, in Chinese.
    LayoutTemplate sheet;
    sheet.name = "labels";
    sheet.page = PageSetup{210, 297, 10, 10, 10, 10};
    sheet.labels = LabelSheet{90, 45, 2, 5, 5, 5};
    sheet.bands = {Band{BandKind::Detail,
                        45,
                        {barcodeItem(BarcodeType::Ean13, "BarCode", QRectF(2, 2, 55, 20)),
                         barcodeItem(BarcodeType::Code128, "LabelCode", QRectF(2, 24, 55, 19)),
                         barcodeItem(BarcodeType::QrCode, "Unit_name", QRectF(60, 5, 28, 28))}}};
    // Eight symbols are expected: EAN-13 of the two G1 barcodes, Code 128 of the three label codes
    // and QR of the three unit names. G2's empty barcode yields no EAN-13.
    EXPECT_EQ(decodedBarcodes(pdfOf(sheet, data, "symbologies.pdf")),
              QStringList({"2000000000015", "2000000000015", "6901234567892", "6901234567892", "G2", "个",
                           "瓶", "箱"}));
}

TEST_P(LabelPrintTest, ABillLayoutWithABarcodeOfTheBillNumber) {
    if (!haveDecoder())
        GTEST_SKIP() << "pdftoppm (poppler-utils) or zbarimg (zbar-tools) is not installed";
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')");
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No) VALUES ('CG2026121300010001', '0001', 'S1')");
    runSql(db(),
           "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price) VALUES ('CG2026121300010001', 'G1', 3, 2)");
    LayoutTemplate layout = defaultBillTemplate("CG");
    for (Item item : {barcodeItem(BarcodeType::Code128, "BillNo", QRectF(140, 0, 55, 11)),
                      barcodeItem(BarcodeType::QrCode, "Stock_name", QRectF(0, 0, 11, 11))}) {
        // The added elements read the bill header source, so they encode the bill number and the
        // stock room name.
        item.source = "DBPipelineM";
        layout.band(BandKind::PageHeader)->items << item;
    }
    const ReportData bill = goodsBillPrintData(db(), data().lookups(), login, "CG2026121300010001", 7);
    RenderOptions options;
    // Seven rows per page matches the 7 passed to goodsBillPrintData.
    options.maxDetailRowsPerPage = 7;
    EXPECT_EQ(decodedBarcodes(pdfOf(layout, bill, "bill.pdf", options)),
              QStringList({"CG2026121300010001", "成品库"}));
}

TEST(BarcodeSymbol, DataASymbologyCannotCarryIsRefusedWithAReason) {
    const struct {
        BarcodeType type;
        const char* data;
        const char* error; // empty: encodes
    } cases[] = {
        {BarcodeType::Ean13, "6901234567892", ""},
        {BarcodeType::Ean13, "690123456789", ""}, // the check digit is added
        {BarcodeType::Ean13, "6901234567891", "EAN-13 条码的校验位不对"},
        {BarcodeType::Ean13, "12345", "EAN-13 条码须是12位或13位数字"}, // never padded into another number
        {BarcodeType::Ean13, "G001", "EAN-13 条码须是12位或13位数字"},
        {BarcodeType::Code128, "G-001/a", ""},
        {BarcodeType::Code128, "螺丝", "Code 128 条码只能含字母、数字和半角符号"},
        {BarcodeType::QrCode, "螺丝 M6", ""},
        {BarcodeType::QrCode, "", ""},
    };
    for (const auto& c : cases) {
        const BarcodeSymbol symbol = encodeBarcode(c.type, QString::fromUtf8(c.data));
        EXPECT_EQ(symbol.error, QString::fromUtf8(c.error)) << c.data;
        // A symbol is valid only with non-empty data and no error, so the empty QR case has no
        // error yet is not valid.
        EXPECT_EQ(symbol.valid(), !QString::fromUtf8(c.data).isEmpty() && !*c.error) << c.data;
    }
    // For twelve digits the check digit 2 is appended to give the full thirteen.
    EXPECT_EQ(encodeBarcode(BarcodeType::Ean13, "690123456789").text, "6901234567892");
    EXPECT_EQ(encodeBarcode(BarcodeType::QrCode, QString(3000, u'码')).error, "数据太长，二维码容纳不下");
}

TEST(LabelTemplateFile, BarcodesAndTheSheetSurviveSavingAndOldFilesReadAsBefore) {
    LayoutTemplate layout = defaultLabelTemplate();
    Item fixed = barcodeItem(BarcodeType::QrCode, "", QRectF(1, 2, 20, 20));
    fixed.text = "https://example.com/店";
    fixed.barcodeText = false;
    layout.bands.first().items << fixed << barcodeItem(BarcodeType::Ean13, "BarCode", QRectF(3, 4, 40, 15));
    // A QR element with fixed text, no field and no printed text must survive serializing and
    // parsing unchanged, and so must an EAN-13 element.
    EXPECT_EQ(parseTemplate(serializeTemplate(layout), "labels"), layout);

    // A file without the new keys: no label sheet; a barcode without a symbology is Code 128 with its text.
    const LayoutTemplate old = parseTemplate(R"({"format": "quorvel-layout", "version": 1, "bands": [
        {"kind": "detail", "height": 7, "items": [{"type": "barcode", "field": "Goods_no", "width": 30, "height": 7}]}]})",
                                             "old");
    EXPECT_FALSE(old.labels.active());
    EXPECT_EQ(old.bands[0].items[0].barcode, BarcodeType::Code128);
    EXPECT_TRUE(old.bands[0].items[0].barcodeText);
    // A layout without a label sheet writes no labels key at all.
    EXPECT_FALSE(serializeTemplate(defaultBillTemplate("CG")).contains("labels"));

    const struct {
        const char* labels;
        const char* error;
    } bad[] = {
        {R"({"width": 70, "height": 30, "columns": 3, "rows": 1})",
         "3列标签排不下：纸宽减去左右边距只有 190.0 mm"},
        {R"({"width": 50, "height": 30, "columns": 1, "rows": 10})",
         "10行标签排不下：纸高减去上下边距只有 277.0 mm"},
        {R"({"width": 50, "height": 30, "columns": 0})", "每页至少要有一行一列标签"},
        {R"({"width": 50, "height": 30, "gapX": -1})", "标签间距不能为负"},
    };
    for (const auto& b : bad) {
        const QByteArray json = QByteArray(R"({"format": "quorvel-layout", "version": 1, "labels": )") +
                                b.labels + R"(, "bands": []})";
        try {
            parseTemplate(json, "sheet.rtm");
            ADD_FAILURE() << b.labels;
        } catch (const Error& e) {
            // Only the end of each message is compared; whatever text comes before it is left
            // unchecked.
            EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(b.error))) << e.message().toStdString();
        }
    }
    try {
        parseTemplate(R"({"format": "quorvel-layout", "version": 1, "bands": [{"kind": "detail", "items":
            [{"type": "barcode", "symbology": "pdf417"}]}]})",
                      "x");
        ADD_FAILURE();
    } catch (const Error& e) {
        // An unknown symbology is refused, and the message quotes its name.
        EXPECT_TRUE(e.message().endsWith("未知的条码类型“pdf417”")) << e.message().toStdString();
    }
}

QV_INSTANTIATE_FOR_ENGINES(LabelPrintTest);

} // namespace
} // namespace qv::test
