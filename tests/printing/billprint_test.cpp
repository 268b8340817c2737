/*
 * Tests that bill print data carries the looked-up names, the computed amounts and the
 * money-in-words labels, and that a rendered delivery note and receipt can be read back as text.
 * The fixture seeds a stock room, a customer, an employee, a payment method and two goods. Each
 * test then adds its own bill header and lines through addBill and addLine before calling
 * goodsBillPrintData or moneyBillPrintData. Those results go through layoutPages and writePdf, and
 * pdftotext reads the output back. A saved template is loaded again to show that the next print
 * uses it.
 */
#include "core/errors.h"
#include "core/logincontext.h"
#include "core/money.h"
#include "core/sql.h"
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/renderer.h"
#include "printing/templatefile.h"
#include "support/test_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace qv::test {
namespace {

using namespace qv::layout;

class BillPrintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine has no database to seed, so none of the inserts run.
        if (IsSkipped())
            return;
        // The company name, address, tax number and bank given here come back as header labels of
        // the delivery note and on the printed receipt.
        login.SetLoginContext("0001", "张会计", "系统默认", "青禾贸易有限公司",
                              "杭州市文一路 8 号 0571-88886666", "913301000000001",
                              "工行文一支行 6222 0000 1111");
        const char* rows[] = {
            "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')",
            "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K001', '东方商行')",
            "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('0001', '李工')",
            "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '转帐')",
            "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec) VALUES ('G001', '螺丝', '盒', "
            "'M6')",
            "INSERT INTO goods (Goods_no, Goods_name, Unit_name, UnitSpec) VALUES ('G002', '螺母', '盒', "
            "'M8')",
        };
        for (const char* sql : rows)
            runSql(db(), sql);
    }

    // cashSale is written to XKFlag; the delivery test expects the header's XSFHLX to read 现款销售
    // when it is true.
    void addBill(const QString& billNo, const QString& partner, bool cashSale = false) {
        runSql(
            db(),
            "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, MakeDate, MakeBill, SHAddress, XKFlag, Remark) "
            "VALUES (:no, '0001', :partner, :made, '张会计', '滨江区 1 号', :cash, '急件')",
            {{"no", billNo}, {"partner", partner}, {"made", QDate(2026, 12, 12)}, {"cash", cashSale}});
    }
    // Writes only the columns given, so the others keep their defaults (ZheKou 1).
    void addLine(const QString& billNo, const QString& goods, const QList<QPair<QString, QVariant>>& values) {
        // Each extra column also becomes a lower-cased placeholder and parameter. For example,
        // {"ZheKou", 0.9} adds the column ZheKou, the placeholder :zhekou and a parameter zhekou
        // holding 0.9.
        QStringList columns = {"BillNo", "Goods_no"};
        QStringList holders = {":no", ":goods"};
        SqlParams params = {{"no", billNo}, {"goods", goods}};
        for (const auto& [column, value] : values) {
            columns << column;
            holders << ":" + column.toLower();
            params.insert(column.toLower(), value);
        }
        runSql(db(), "INSERT INTO CRBillD (" + columns.join(',') + ") VALUES (" + holders.join(',') + ")",
               params);
    }

    // Text of a PDF as a reader would copy it out, without white space
    // (the reader drops the spaces between spaced-out Chinese titles).
    static QString pdfText(const QString& path) {
        QProcess process;
        process.start("pdftotext", {"-layout", path, "-"});
        // Waits at most 20 seconds; whatever output is ready by then is what gets squeezed.
        process.waitForFinished(20000);
        return squeezed(QString::fromUtf8(process.readAllStandardOutput()));
    }
    // QUORVEL_TEST_OUTPUT_DIR keeps a copy of a generated file for a person to look at.
    static void keep(const QString& path) {
        const QString folder = qEnvironmentVariable("QUORVEL_TEST_OUTPUT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // QFile::copy does not overwrite an existing file, so an earlier copy with the same
            // name is removed first.
            QFile::remove(QDir(folder).filePath(QFileInfo(path).fileName()));
            QFile::copy(path, QDir(folder).filePath(QFileInfo(path).fileName()));
        }
    }
    // Both the PDF text and the expected strings pass through this, so spacing in titles or in
    // pdftotext's layout never decides a match.
    static QString squeezed(QString text) { return text.remove(QRegularExpression("\\s")); }

    Lookups& lookups() { return data().lookups(); }
    LoginContext login;
};

TEST_P(BillPrintTest, DeliveryPrintDataAndLabels) {
    addBill("FH2026121200010001", "K001", true);
    addLine("FH2026121200010001", "G002", {{"Qty", 3}, {"Price", 0.125}, {"AvgPrice", 0.1}});
    addLine("FH2026121200010001", "G001",
            {{"Qty", 1000}, {"Price", 12.5}, {"ZheKou", 0.9}, {"AvgPrice", 10.0}});

    // G001 comes to 1000 × 12.5 × 0.9 discount = 11250; G002 comes to 3 × 0.125 = 0.375, which is
    // expected as 0.38.
    const ReportData data = goodsBillPrintData(db(), lookups(), login, "FH2026121200010001", 7);
    const DataSource& header = data.sources["DBPipelineM"];
    EXPECT_EQ(header.value(0, "Cust_Name").toString(), "东方商行");
    EXPECT_EQ(header.value(0, "Stock_name").toString(), "成品库");
    EXPECT_EQ(header.value(0, "XSFHLX").toString(), "现款销售");

    const DataSource& lines = data.sources["DBPipelineD"];
    // Only two lines are stored, yet seven detail rows are expected, matching the 7 passed to
    // goodsBillPrintData.
    ASSERT_EQ(lines.rowCount(), 7);
    // G001 was inserted after G002 but comes first, so the rows follow the goods code rather than
    // the order of insertion.
    EXPECT_EQ(lines.value(0, "Goods_no").toString(), "G001"); // in goods-code order
    EXPECT_EQ(lines.value(0, "Goods_name").toString(), "螺丝");
    EXPECT_EQ(lines.value(0, "UnitSpec").toString(), "M6");
    EXPECT_DOUBLE_EQ(lines.value(0, "Amt").toDouble(), 11250.0);
    EXPECT_DOUBLE_EQ(lines.value(1, "Amt").toDouble(), 0.38);

    // Label8 sums the quantities, 1000 + 3, and Label12 sums the amounts, 11250 + 0.38, both with
    // thousands separators; Label30 spells that total in Chinese capitals.
    EXPECT_EQ(data.labels["Label8"], "1,003.00");
    EXPECT_EQ(data.labels["Label12"], "11,250.38");
    EXPECT_EQ(data.labels["Label30"], "壹万壹仟贰佰伍拾圆叁角捌分");
    EXPECT_EQ(data.labels["Label14"], "青禾贸易有限公司");
    EXPECT_EQ(data.labels["Label16"], "杭州市文一路 8 号 0571-88886666");
}

TEST_P(BillPrintTest, StockTakingPrintsTheDifferenceAndPriceAdjustmentHasNoCapitals) {
    // On a stock-taking bill the partner code '0001' is looked up among employees, so Cust_Name
    // expects the employee's name rather than a customer's.
    addBill("PD2026121200010001", "0001");
    addLine("PD2026121200010001", "G001", {{"ZhangMianQty", 10}, {"ShiJiQty", 7}, {"AvgPrice", 3.0}});
    ReportData data = goodsBillPrintData(db(), lookups(), login, "PD2026121200010001", 7);
    // The quantity is the counted 7 minus the book 10, and the amount is that −3 times the average
    // price of 3.0.
    EXPECT_DOUBLE_EQ(data.sources["DBPipelineD"].value(0, "Qty").toDouble(), -3);
    EXPECT_DOUBLE_EQ(data.sources["DBPipelineD"].value(0, "Amt").toDouble(), -9);
    EXPECT_EQ(data.labels["Label12"], "-9.00");
    EXPECT_EQ(data.sources["DBPipelineM"].value(0, "Cust_Name").toString(), "李工");

    addBill("TJ2026121200010001", "0001");
    addLine("TJ2026121200010001", "G001", {{"Qty", 8.5}, {"AvgPrice", 7.2}});
    data = goodsBillPrintData(db(), lookups(), login, "TJ2026121200010001", 7);
    // A price adjustment bill gets no amount in capitals, so Label30 stays empty.
    EXPECT_EQ(data.labels["Label30"], "");
}

TEST_P(BillPrintTest, MissingBillIsAClearError) {
    try {
        // No bill with this number was added, so the call must throw an Error whose message names
        // the number.
        goodsBillPrintData(db(), lookups(), login, "FH2026121200019999", 7);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("FH2026121200019999")) << e.message().toStdString();
    }
}

TEST_P(BillPrintTest, PdfOfADeliveryAndAReceiptCanBeReadAsText) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    addBill("FH2026121200010001", "K001");
    // Odd lines go to G001 and even ones to G002. The quantities 1 to 9 sum to 45, and at 12.5
    // each they give 562.50.
    for (int i = 1; i <= 9; ++i)
        addLine("FH2026121200010001", i % 2 ? "G001" : "G002",
                {{"Qty", i}, {"Price", 12.5}, {"AvgPrice", 10.0}});
    const QString deliveryPdf = QDir(database().folder()).filePath("delivery.pdf");
    const LayoutTemplate delivery = defaultBillTemplate("FH");
    // {7} allows at most seven detail rows per page, so nine lines take two pages and the footer
    // reads 第 2 页 共 2 页.
    writePdf(deliveryPdf, delivery,
             layoutPages(delivery, goodsBillPrintData(db(), lookups(), login, "FH2026121200010001", 7), {7}));
    keep(deliveryPdf);
    const QString text = pdfText(deliveryPdf);
    for (const char* expected : {"销 售 发 货 单", "FH2026121200010001", "东方商行", "562.50", "45.00",
                                 "伍佰陆拾贰圆伍角整", "青禾贸易有限公司", "第 2 页 共 2 页", "滨江区 1 号"})
        EXPECT_TRUE(text.contains(squeezed(QString::fromUtf8(expected)))) << expected << "\n"
                                                                          << text.toStdString();

    // The amount 20300.05 is expected both as 20,300.05 and in capitals. The tax number and the
    // bank from the login context must also appear on the receipt.
    runSql(db(),
           "INSERT INTO ShouFuKBill (BillNo, Cust_No, ShouFu_No, Amt, 原始单据, MakeDate, MakeBill) "
           "VALUES ('SK2026121200010001', 'K001', '0001', 20300.05, 'ZP-778', :made, '张会计')",
           {{"made", QDate(2026, 12, 12)}});
    const QString receiptPdf = QDir(database().folder()).filePath("receipt.pdf");
    const LayoutTemplate receipt = defaultBillTemplate("SK");
    writePdf(receiptPdf, receipt,
             layoutPages(receipt, moneyBillPrintData(db(), lookups(), login, "SK2026121200010001")));
    keep(receiptPdf);
    const QString receiptText = pdfText(receiptPdf);
    for (const char* expected : {"销 售 收 款 单", "SK2026121200010001", "东方商行", "转帐", "20,300.05",
                                 "贰万零叁佰圆零伍分", "913301000000001", "工行文一支行"})
        EXPECT_TRUE(receiptText.contains(squeezed(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                 << receiptText.toStdString();
}

TEST_P(BillPrintTest, ATemplateSavedInTheProgramFolderIsUsedByTheNextPrint) {
    QDir(database().folder()).mkpath("Report");
    LayoutTemplate changed = defaultBillTemplate("FH");
    // Changes the first item of the page header, the title, and saves the layout where
    // templatePath resolves FrmXSFHBill.
    changed.band(BandKind::PageHeader)->items[0].text = "送 货 单";
    saveTemplate(changed, templatePath("FrmXSFHBill"));
    // The resolved path lies under the database folder, in which the Report folder was just
    // created.
    EXPECT_TRUE(templatePath("FrmXSFHBill").startsWith(database().folder()));

    addBill("FH2026121200010001", "K001");
    const LayoutTemplate loaded = loadTemplate(templatePath("FrmXSFHBill"));
    const QList<Page> pages =
        layoutPages(loaded, goodsBillPrintData(db(), lookups(), login, "FH2026121200010001", 7), {7});
    // A bill without lines fits on one page, and that page's first item must be the changed title.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].items[0].text, "送 货 单");
}

QV_INSTANTIATE_FOR_ENGINES(BillPrintTest);

} // namespace
} // namespace qv::test
