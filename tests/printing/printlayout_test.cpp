/*
 * Tests bill printing: padding print lines to whole pages, laying the default bill templates out
 * on pages, formatting values, and template files. Rows built by linesOf go through padPrintLines
 * and then layoutPages, which places band items on pages. The layout tests count the placed
 * Goods_no cells and read the page-number text. The template tests save each default template,
 * load it back and compare the serializeTemplate text, and also compare the files kept in the
 * source tree. Malformed files must make loadTemplate throw an Error that names both the cause and
 * the file.
 */
#include "core/errors.h"
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/labelprint.h"
#include "printing/renderer.h"
#include "printing/templatefile.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::layout {
namespace {

// Builds count rows of print-line data with goods codes G0, G1, and so on, all on one bill number.
// Padded rows can then be told apart from real ones by their empty Goods_no.
DataSource linesOf(int count) {
    DataSource lines(printLineFields());
    for (int i = 0; i < count; ++i)
        lines.addRow({QStringLiteral("G%1").arg(i), "货品", "个", "FH2026121200010001", 1.0, 2.0, 2.0, 1.0,
                      1.0, "", ""});
    return lines;
}

// Each case is lines in, lines per page, rows expected. 9 lines at 7 per page become 14, two full
// pages; 0 lines stay 0; 1 line becomes 7; a per-page count of 0 or below leaves the rows as they
// are.
TEST(PrintLines, PaddedToAMultipleOfTheLinesPerPage) {
    const struct {
        int lines, perPage, rows;
    } cases[] = {{9, 7, 14}, {7, 7, 7}, {14, 7, 14}, {0, 7, 0}, {1, 7, 7}, {9, 0, 9}, {9, -3, 9}, {3, 1, 3}};
    for (const auto& c : cases) {
        DataSource lines = linesOf(c.lines);
        padPrintLines(lines, "FH2026121200010001", c.perPage);
        EXPECT_EQ(lines.rowCount(), c.rows) << c.lines << " lines, " << c.perPage << " per page";
        // Only the rows padPrintLines added are checked: they keep the bill number but have an
        // empty goods code and a null quantity.
        for (int row = c.lines; row < lines.rowCount(); ++row) {
            EXPECT_EQ(lines.value(row, "Goods_no").toString(), "");
            EXPECT_EQ(lines.value(row, "BillNo").toString(), "FH2026121200010001");
            EXPECT_TRUE(lines.value(row, "Qty").isNull());
        }
    }
}

// Nine lines padded to 14 must split 7 and 7 over two pages, and each page's number text must end
// with the page total.
TEST(Layout, NineLinesOnPagesOfSevenRows) {
    const LayoutTemplate layout = defaultBillTemplate("FH");
    ReportData data;
    DataSource lines = linesOf(9);
    padPrintLines(lines, "FH2026121200010001", 7);
    data.sources.insert("DBPipelineD", lines);
    const QList<Page> pages = layoutPages(layout, data, {7});
    ASSERT_EQ(pages.size(), 2);
    for (const Page& page : pages) {
        int goodsCells = 0;
        QString pageNumber;
        for (const PlacedItem& placed : page.items) {
            if (placed.item->kind == ItemKind::Field && placed.item->field == "Goods_no")
                ++goodsCells;
            if (placed.item->kind == ItemKind::PageNumber)
                pageNumber = placed.text;
        }
        EXPECT_EQ(goodsCells, 7);
        EXPECT_TRUE(pageNumber.endsWith("共 2 页")) << pageNumber.toStdString();
    }
}

// Fourteen unpadded lines and no layout options still give two pages for the first ten bill types,
// so seven detail rows fill a default page by band height alone.
TEST(Layout, SevenRowsFitTheDefaultBillPageByTheirOwnHeight) {
    for (const QString& type : billTemplateTypes().mid(0, 10)) {
        ReportData data;
        data.sources.insert("DBPipelineD", linesOf(14));
        EXPECT_EQ(layoutPages(defaultBillTemplate(type), data).size(), 2) << type.toStdString();
    }
}

// A detail band taller than the page cannot fit anywhere, yet layout must still end: one page per
// row, three for three rows.
TEST(Layout, BandTallerThanThePageStillEnds) {
    LayoutTemplate layout;
    layout.page = PageSetup{100, 50, 5, 5, 5, 5};
    layout.bands = {Band{BandKind::Detail, 80, {}}};
    ReportData data;
    data.sources.insert("DBPipelineD", linesOf(3));
    EXPECT_EQ(layoutPages(layout, data).size(), 3);
}

// The money format uses a thousands separator and two decimals, so 1234.5 gives "1,234.50", and
// 0.125 is expected as "0.12". The plain format drops a zero fraction, keeps 2.5, writes dates as
// yyyy-MM-dd, passes strings through and shows true as 是.
TEST(FormatValue, NumbersDatesAndFlags) {
    NumberFormat money;
    money.decimals = 2;
    money.thousands = true;
    EXPECT_EQ(formatValue(1234.5, money), "1,234.50");
    EXPECT_EQ(formatValue(0.125, money), "0.12");
    EXPECT_EQ(formatValue(QVariant(), money), "");
    NumberFormat plain;
    EXPECT_EQ(formatValue(3.0, plain), "3");
    EXPECT_EQ(formatValue(2.5, plain), "2.5");
    EXPECT_EQ(formatValue(QDate(2026, 12, 12), plain), "2026-12-12");
    EXPECT_EQ(formatValue(QString("2026-12-12"), plain), "2026-12-12");
    EXPECT_EQ(formatValue(true, plain), "是");
    NumberFormat blank = money;
    // blankZero turns a zero into an empty cell instead of "0.00".
    blank.blankZero = true;
    EXPECT_EQ(formatValue(0.0, blank), "");
}

// Each default bill template is saved to a temporary folder and loaded back; the serialized text
// and the band count must match the original.
TEST(TemplateFile, EveryDefaultSurvivesASaveAndLoad) {
    QTemporaryDir dir;
    for (const QString& type : billTemplateTypes()) {
        const LayoutTemplate original = defaultBillTemplate(type);
        const QString path = QDir(dir.path()).filePath(original.name + ".rtm");
        saveTemplate(original, path);
        const LayoutTemplate loaded = loadTemplate(path);
        EXPECT_EQ(serializeTemplate(loaded), serializeTemplate(original)) << type.toStdString();
        EXPECT_EQ(loaded.bands.size(), original.bands.size());
    }
}

// The .rtm files under the source tree's Report folder, the goods label one included, must equal
// what the code builds; the failure message names the tool that rewrites them.
TEST(TemplateFile, ShippedFilesAreTheDefaults) {
    const QDir shipped(QStringLiteral(QUORVEL_SOURCE_DIR "/Report"));
    for (const QString& type : billTemplateTypes()) {
        const LayoutTemplate defaults = defaultBillTemplate(type);
        const LayoutTemplate file = loadTemplate(shipped.filePath(defaults.name + ".rtm"));
        EXPECT_EQ(serializeTemplate(file), serializeTemplate(defaults))
            << defaults.name.toStdString() << ".rtm differs: run make_default_templates Report";
    }
    EXPECT_EQ(serializeTemplate(loadTemplate(shipped.filePath(kGoodsLabelTemplate + ".rtm"))),
              serializeTemplate(defaultLabelTemplate()))
        << "FrmGoodsLabel.rtm differs: run make_default_templates Report";
}

// Each case leaves the named file with bad content, or absent when the content is empty, and
// loadTemplate must throw an Error holding both the expected cause and the file name. In the last
// case, margins of 6 and 6 add up to 12, more than the width of 10.
TEST(TemplateFile, BadFilesAreRefusedWithTheirName) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("FrmXSFHBill.rtm");
    const struct {
        QByteArray content;
        const char* cause;
    } cases[] = {
        {"", "不存在"},
        {"{ not json", "格式错误"},
        {R"({"format": "other", "version": 1})", "不是本系统的打印格式文件"},
        {R"({"format": "quorvel-layout", "version": 7})", "比本程序新"},
        {R"({"format": "quorvel-layout", "version": 1, "bands": [{"kind": "middle"}]})", "未知的区域类型"},
        {R"({"format": "quorvel-layout", "version": 1, "page": {"width": 10, "marginLeft": 6, "marginRight": 6}})",
         "纸张尺寸或页边距无效"},
    };
    for (const auto& c : cases) {
        // Removed first so that the empty-content case really finds no file.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        try {
            loadTemplate(path);
            // Reached only when loadTemplate returned without throwing.
            ADD_FAILURE() << "accepted: " << c.content.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.cause))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("FrmXSFHBill.rtm")) << e.message().toStdString();
        }
    }
}

} // namespace
} // namespace qv::layout
