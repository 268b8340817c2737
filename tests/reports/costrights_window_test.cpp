// Costs, profit and purchase prices stay out of every list an operator
// without "查看成本和毛利" and "查看进价" can reach: every report window
// (grid, totals, tool tips, the .xlsx export read back, the printed PDF
// read back), every goods bill window and its print. The fixture's cost
// and purchase figures are unlike any other figure in it, so a leaked
// value is recognised wherever it shows.
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/ui/datatablemodel.h"
#include "goodsbills/billtype.h"
#include "goodsbills/ui/billgrid.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "mainwindow/navigation.h"
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/renderer.h"
#include "reports/analysisdefs.h"
#include "reports/ledgerdefs.h"
#include "reports/ui/analysiswindow.h"
#include "reports/ui/reportwindow.h"
#include "security/columnrights.h"
#include "security/operator_rows.h"
#include "security/rights.h"
#include "support/recording_dialogs.h"
#include "support/seeding.h"
#include "support/test_database.h"
#include "xlsx_reader.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

namespace qv::test {
namespace {

// G01 bought at 6.37 (100, 637.00), so its cost is 6.37; 3 sold at 9.99
// (29.97) cost 19.11, profit 10.86; 2 issued at cost 12.74; 95 left worth
// 605.15.
const QStringList kHiddenFigures = {"6.37", "637", "19.11", "10.86", "12.74", "605.15"};
// Caption fragments, not whole captions: leaks() matches them as substrings, so a header such as
// 成本价 or 毛利润 counts as a leak through 成本 or 毛利.
const QStringList kHiddenCaptions = {"成本", "毛利", "加权价", "进价"};

// Runs once per database engine (see QV_INSTANTIATE_FOR_ENGINES at the end). SetUp seeds one
// warehouse, customer, supplier, employee and goods item, then four bills that it posts. Each test
// logs in through loginAs and reads windows through reportTexts or its own walk over the widgets.
class CostRightsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When the base fixture has skipped this engine, nothing is seeded or pinned.
        if (IsSkipped())
            return;
        // Pins the clock so anything the windows derive from today is the same on every run;
        // TearDown clears it with an empty QDateTime.
        setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        const QSqlDatabase d = db();
        runSql(d, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓')");
        runSql(d, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K01', '华联商场')");
        runSql(d, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S01', '宏达五金')");
        runSql(d, "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('E01', '李四')");
        // AvgPrice and StockSum start at 0, so the cost 6.37 and the 95 left in stock come only
        // from posting the bills below.
        runSql(d, "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, StockSum) "
                  "VALUES ('G01', '锤子', '500g', '把', 10, 0, 0)");
        // Quantities and prices follow the comment above kHiddenFigures: 100 bought at 6.37, 3
        // delivered at 9.99 and 2 issued to the employee.
        seedGoodsBill(d, {"CG2026030200010001", "01", "S01", {}, false, {}, {{"G01", 100, 6.37, 0}}});
        seedGoodsBill(d, {"FH2026030500010001", "01", "K01", {}, false, {}, {{"G01", 3, 9.99, 6.37}}});
        seedGoodsBill(d, {"LL2026030600010001", "01", "E01", {}, false, {}, {{"G01", 2, 0, 6.37}}});
        // A receipt of 20 from the customer gives the receivable lists a row; 20 is none of the
        // hidden figures.
        seedMoneyBill(d, {"SK2026030700010001", "K01", 20});
        // Posting on 7 March keeps every bill inside the March range that reportTexts runs each
        // report over.
        postSeededBills(
            d, {"CG2026030200010001", "FH2026030500010001", "LL2026030600010001", "SK2026030700010001"},
            QDate(2026, 3, 7));
    }
    void TearDown() override {
        // Must run before the base TearDown so a later test never inherits the pinned clock.
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // The context of operator `id`, made with every right but those named.
    AppContext& loginAs(const QString& id, const QStringList& without) {
        // Every operator gets the same name; only the id and the withheld rights differ.
        addOperator(db(), id, "王店员", "", without);
        // Replaces the previous login and context, so a reference returned by an earlier call must
        // not be used after the next one.
        login = std::make_unique<LoginContext>();
        login->SetLoginContext(id, "王店员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), *login, dialogs});
        return *context;
    }

    // Every text a report window shows or writes after a run over March.
    QString reportTexts(ReportWindow& window, const QString& name) {
        // The definition tells which filters must be filled before a run.
        const ReportDef& def = window.controller().def();
        // Reports without a date range keep their defaults.
        if (window.dateFrom()) {
            if (window.dateBox())
                window.dateBox()->setChecked(true);
            // The controller's flag is set as well as the check box, so the range applies even
            // where the window has no box.
            window.controller().setDateChecked(true);
            window.dateFrom()->setDate({2026, 3, 1});
            window.dateTo()->setDate({2026, 3, 31});
        }
        // Only filters that always apply need a code; the pick kind chooses the matching seeded
        // code, and any other kind falls through to employee E01.
        for (int i = 0; i < def.filters.size(); ++i) {
            if (!def.alwaysApplies(i))
                continue;
            const PickKind pick = def.filters[i].pick;
            const QString code = pick == PickKind::Goods      ? "G01"
                                 : pick == PickKind::Stock    ? "01"
                                 : pick == PickKind::Cust     ? "K01"
                                 : pick == PickKind::Supplier ? "S01"
                                                              : "E01";
            window.controller().setFilterCode(i, code);
        }
        // Windows without a run action are read as they open.
        if (QAction* run = window.action("run"))
            run->trigger();
        QStringList texts;
        // Both the grid and its totals row are read: every header, and every cell's display text
        // and tool tip.
        for (QTableView* view : {window.grid(), window.totalsRow()}) {
            if (!view || !view->model())
                continue;
            QAbstractItemModel* m = view->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                texts << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(); ++r)
                    texts << m->index(r, c).data().toString()
                          << m->index(r, c).data(Qt::ToolTipRole).toString();
            }
        }
        // Labels and their tool tips catch totals shown outside the grids.
        for (QLabel* label : window.findChildren<QLabel*>())
            texts << label->text() << label->toolTip();
        if (QAction* exportAction = window.action("export")) {
            const QString book = folder.filePath(name + ".xlsx");
            // Replacing the chooser lets the export write to the temporary folder, named after the
            // report key, without a dialog.
            window.setFileChooser([&] { return book; });
            exportAction->trigger();
            EXPECT_TRUE(QFile::exists(book)) << name.toStdString();
            // Shared strings may be absent, so they are read only if present; sheet1 holds the
            // numeric cells, where exported figures would show.
            texts << QString::fromUtf8(readZipEntryIfAny(book, "xl/sharedStrings.xml"))
                  << QString::fromUtf8(readZipEntry(book, "xl/worksheets/sheet1.xml"));
        }
        if (window.controller().canPrint())
            texts << pdfText(window.printTemplate(), window.printData(), name);
        // Joining with line breaks keeps a figure from being matched across two neighbouring
        // texts.
        return texts.join(u'\n');
    }

    // Lays out the pages, writes them as a PDF, then reads the text back with pdftotext writing to
    // standard output.
    QString pdfText(const layout::LayoutTemplate& t, const layout::ReportData& data, const QString& name) {
        const QString path = folder.filePath(name + ".pdf");
        layout::writePdf(path, t, layout::layoutPages(t, data));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", path, "-"});
        // A timeout is recorded as a failure; the output read so far is still returned and
        // searched.
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        // The spaces that -layout uses to keep columns apart are removed before the text is
        // searched.
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(u' ');
    }

    // Returns each hidden figure or caption found, figures first; an empty list means nothing
    // leaked.
    static QStringList leaks(const QString& texts) {
        QStringList found;
        for (const QString& hidden : kHiddenFigures + kHiddenCaptions)
            if (texts.contains(hidden))
                found << hidden;
        return found;
    }

    // Report definitions first, then the stock and ledger definitions.
    static QList<const ReportDef*> everyReport() {
        QList<const ReportDef*> defs;
        for (const ReportDef& def : reportDefs())
            defs << &def;
        for (const ReportDef& def : stockAndLedgerDefs())
            defs << &def;
        return defs;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<LoginContext> login;
    std::unique_ptr<AppContext> context;
    // Holds every exported workbook and PDF.
    QTemporaryDir folder;
};

// With both rights withheld, each report is either closed in the menu or opens, runs, exports and
// prints without a hidden figure or caption.
TEST_P(CostRightsTest, NoReportShowsCostProfitOrPurchasePriceWithoutTheRights) {
    // Every print is checked through pdftotext, so the test cannot run without it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    AppContext& clerk = loginAs("0301", {kViewCostRight, kViewPurchasePriceRight});
    // Menu closure is judged by entry caption, as the operator's rights stored in the database
    // give it.
    const QStringList disabled = OperatorRights::load(db(), "0301").disabledMenuEntries();
    QStringList closed;
    for (const ReportDef* def : everyReport()) {
        SCOPED_TRACE(def->key.toStdString());
        // Every report must have a navigation entry, or closure could not be judged.
        const NavEntry* entry = entryByWindow(def->key);
        ASSERT_NE(entry, nullptr);
        if (disabled.contains(entry->caption)) {
            closed << def->key;
            continue;
        }
        ReportWindow window(clerk, *def);
        const QString texts = reportTexts(window, def->key);
        EXPECT_EQ(leaks(texts), QStringList()) << texts.toStdString();
    }
    // The cost list is nothing but costs beside the stock that other lists
    // show; a supplier's payables are its purchase amounts bill by bill.
    closed.sort();
    // Sorted first, so the order of everyReport does not matter; exactly these four are closed.
    EXPECT_EQ(closed, (QStringList{"TFrmLedger", "TFrmYFZKHZTJ", "TFrmYFZKMXZ", "TFrmYFZKZLFX"}));
    // The profit analysis is only checked for being closed.
    EXPECT_TRUE(disabled.contains(entryByWindow("TFrmLiRunFX")->caption));
    const AnalysisDef* sales = analysisDef("TFrmXiaoShouEFX");
    ASSERT_NE(sales, nullptr);
    AnalysisWindow analysis(clerk, *sales);
    // The sales analysis stays open and is read the same way.
    EXPECT_EQ(leaks(reportTexts(analysis, "analysis")), QStringList());
}

// With the rights the same windows show the figures: the test above would
// catch a leak.
TEST_P(CostRightsTest, WithTheRightsTheColumnsAreThere) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The owner has every right, so each listed text must appear somewhere in the window, export
    // or print.
    AppContext& owner = loginAs("0302", {});
    const struct {
        const char* key;
        QStringList shown;
    } cases[] = {
        {"TFrmXSFHMXB", {"成本价", "6.37"}},
        {"TFrmCGJHMXB", {"637", "6.37"}},
        {"TFrmCGJHHZTJB", {"637"}},
        {"TFrmLLBillHZTJB", {"12.74"}},
        {"TFrmLedger", {"加权价", "6.37", "605.15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ReportWindow window(owner, *reportDef(c.key));
        const QString texts = reportTexts(window, c.key);
        for (const QString& shown : c.shown)
            EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    }
    // Only a sales list shows without the purchase price right; only the
    // purchase price without the cost right.
    AppContext& buyer = loginAs("0303", {kViewCostRight});
    ReportWindow purchases(buyer, *reportDef("TFrmCGJHMXB"));
    EXPECT_TRUE(reportTexts(purchases, "buyer").contains("6.37"));
    ReportWindow sales(buyer, *reportDef("TFrmXSFHMXB"));
    const QString salesTexts = reportTexts(sales, "buyer-sales");
    EXPECT_FALSE(salesTexts.contains("成本价"));
    // The sales list loses its cost price column but still shows the sale amount, 3 × 9.99 =
    // 29.97.
    EXPECT_TRUE(salesTexts.contains("29.97"));
}

// A bill at cost or at purchase price is nothing but those figures: its
// window does not open without the right. The sales bills open and show
// no cost, on screen or printed.
TEST_P(CostRightsTest, BillWindowsOpenOnlyWhereTheyShowNothingHidden) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Both rights withheld, as in the report test.
    AppContext& clerk = loginAs("0304", {kViewCostRight, kViewPurchasePriceRight});
    const QStringList disabled = OperatorRights::load(db(), "0304").disabledMenuEntries();
    QStringList closed;
    QStringList open;
    for (const BillType& type : billTypes()) {
        const NavEntry* entry = entryByWindow(type.windowKey);
        ASSERT_NE(entry, nullptr) << type.windowKey.toStdString();
        if (disabled.contains(entry->caption)) {
            // Closed types are kept by bill prefix, in billTypes() order.
            closed << type.prefix;
            continue;
        }
        open << type.prefix;
        SCOPED_TRACE(type.prefix.toStdString());
        // Query mode with empty main values.
        GoodsBillWindow window(clerk, MainValues{}, type, GoodsBillWindow::Mode::Query);
        // Only the delivery has a seeded bill among the types expected to open; the other windows
        // are read empty.
        const QString billNo = type.prefix == u"FH" ? "FH2026030500010001" : QString();
        if (!billNo.isEmpty())
            window.showBill(billNo);
        QStringList texts;
        for (QLabel* label : window.findChildren<QLabel*>())
            texts << label->text() << label->toolTip();
        // Line edits add the bill's header fields.
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            texts << edit->text();
        for (QTableView* view : window.findChildren<QTableView*>()) {
            QAbstractItemModel* m = view->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                texts << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(); ++r)
                    texts << m->index(r, c).data().toString()
                          << m->index(r, c).data(Qt::ToolTipRole).toString();
            }
        }
        if (!billNo.isEmpty()) {
            // Confirms the delivery was really loaded before its absence of costs counts.
            EXPECT_TRUE(texts.join(u'\n').contains("29.97")) << "the bill is shown";
            const layout::LayoutTemplate t = layout::defaultBillTemplate(type.prefix);
            texts << pdfText(t, layout::goodsBillPrintData(db(), data().lookups(), *login, billNo, 7),
                             type.prefix);
        }
        EXPECT_EQ(leaks(texts.join(u'\n')), QStringList()) << texts.join(u'\n').toStdString();
    }
    // Not sorted, so both lists must follow billTypes() order.
    EXPECT_EQ(closed, (QStringList{"CG", "CT", "LL", "TL", "RK", "DB", "PD", "TJ", "CD"}));
    EXPECT_EQ(open, (QStringList{"FH", "XT", "XD"}));
    EXPECT_TRUE(disabled.contains("毛利润分析"));
    EXPECT_TRUE(disabled.contains("采购进货和退货单查询"));

    // With the rights nothing more is closed than the operator's other rights close.
    loginAs("0305", {});
    // With no rights withheld, nothing at all is disabled.
    EXPECT_TRUE(OperatorRights::load(db(), "0305").disabledMenuEntries().isEmpty());
}

// Columns are kept or dropped by meaning alone: the Price column's field and caption say nothing
// of purchases, yet none() drops it. lineValueMeaning tells what a bill line's value is by prefix:
// purchase price on purchases and their returns, plain on sales and returns, cost on the others.
TEST(ColumnRights, DecideByMeaning) {
    const TableColumn plain{"Qty", "数量"};
    const TableColumn cost{"AvgPrice", "成本价", 10, CellFormat::Price, ColumnMeaning::Cost};
    const TableColumn profit{"毛利润", "毛利润", 10, CellFormat::Money, ColumnMeaning::Profit};
    const TableColumn bought{"Price", "单价", 10, CellFormat::Price, ColumnMeaning::PurchasePrice};
    const QList<TableColumn> all = {plain, cost, profit, bought};
    const auto fields = [](const QList<TableColumn>& columns) {
        QStringList out;
        for (const TableColumn& c : columns)
            out << c.field;
        return out;
    };
    EXPECT_EQ(fields(ColumnRights::all().visible(all)), (QStringList{"Qty", "AvgPrice", "毛利润", "Price"}));
    EXPECT_EQ(fields(ColumnRights::none().visible(all)), QStringList{"Qty"});
    EXPECT_EQ(lineValueMeaning("CG"), ColumnMeaning::PurchasePrice);
    EXPECT_EQ(lineValueMeaning("CT"), ColumnMeaning::PurchasePrice);
    EXPECT_EQ(lineValueMeaning("FH"), ColumnMeaning::Plain);
    EXPECT_EQ(lineValueMeaning("XT"), ColumnMeaning::Plain);
    for (const char* atCost : {"LL", "TL", "RK", "DB", "PD", "TJ"})
        EXPECT_EQ(lineValueMeaning(atCost), ColumnMeaning::Cost) << atCost;
}

// Runs every TEST_P above on each engine.
QV_INSTANTIATE_FOR_ENGINES(CostRightsTest);

} // namespace
} // namespace qv::test
