// The report windows on the offscreen platform: all fourteen open from their
// keys with their tool bars; a detail list and a summary run with a code
// picked through the real dialog, are exported (the workbook read back) and
// printed to PDF (read back with pdftotext).
#include "core/errors.h"
#include "core/logincontext.h"
#include "core/sql.h"
#include "core/ui/windowregistry.h"
#include "mainwindow/navigation.h"
#include "printing/renderer.h"
#include "report_fixture.h"
#include "reportwindow_fixture.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/reportwindows.h"
#include "support/modal.h"
#include "support/recording_dialogs.h"
#include "xlsx_reader.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace qv::test {
namespace {

class ReportWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine has no database to seed, so setup stops before seeding.
        if (IsSkipped())
            return;
        seedReportCompany(db());
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        // The context is built last, after the company is seeded and the login is set, so each
        // window made in a test sees both.
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
    }

    // Reads only row 0 of the totals view, one text per column; if that row is missing, each cell
    // reads as an empty string.
    static QStringList totalsRow(QTableView* totals) {
        QStringList cells;
        for (int c = 0; c < totals->model()->columnCount(); ++c)
            cells << totals->model()->index(0, c).data().toString();
        return cells;
    }

    // Lays out the window's print template with its print data, writes the PDF to path, and
    // returns the text that pdftotext extracts with -layout. A timeout is only an expectation
    // failure, and in that case the returned text may be empty.
    static QString pdfText(const ReportWindow& window, const QString& path) {
        const layout::LayoutTemplate t = window.printTemplate();
        layout::writePdf(path, t, layout::layoutPages(t, window.printData()));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

// For every report definition, checks its menu entry and registration, then opens the window by
// key and compares the title and the tool bar captions.
TEST_P(ReportWindowTest, EachReportOpensFromItsKeyWithItsToolBar) {
    registerReportWindows();
    MainValues values;
    for (const ReportDef& def : reportDefs()) {
        SCOPED_TRACE(def.key.toStdString());
        const NavEntry* entry = entryByWindow(def.key);
        ASSERT_NE(entry, nullptr) << "a menu entry opens the report";
        EXPECT_TRUE(isWindowRegistered(entry->window));
        QPointer<QWidget> opened = openWindow(def.key, WindowHost{*context, values, nullptr});
        auto* window = qobject_cast<ReportWindow*>(opened.data());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), def.caption);
        QStringList captions;
        // Actions with no text, such as separators, are left out of the caption list.
        for (QAction* a : window->findChild<QToolBar*>()->actions())
            if (!a->text().isEmpty())
                captions << a->text();
        const bool prints = !def.templateName.isEmpty();
        // Expected order: close and run, then print, then bill for lists that open bills, then
        // print format, and export last; print and print format appear only when a template name
        // is set.
        QStringList expected{"关闭", def.runCaption};
        if (prints)
            expected << "打印";
        if (!def.openBillTypes.isEmpty())
            expected << "单据"; // the detail lists open the bill of a row
        if (prints)
            expected << "打印格式";
        expected << "导出数据";
        EXPECT_EQ(captions, expected);
        if (prints) {
            EXPECT_FALSE(window->action("print")->isEnabled()) << "打印 waits for the first run";
            window->action("run")->trigger();
            EXPECT_TRUE(window->action("print")->isEnabled());
        }
        window->close();
        // Closing schedules the window's deletion, and processing the posted DeferredDelete events
        // lets the QPointer check confirm it was destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.isNull());
    }
}

TEST_P(ReportWindowTest, DetailListRunsWithAPickedSalesmanExportsAndPrints) {
    ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
    window.show();
    EXPECT_FALSE(window.dateBox()->isChecked());
    EXPECT_TRUE(window.choiceButton(0)->isChecked());

    // The answer must be set up before the click, because the click opens the pick dialog modally.
    pickInNextDialog("Y1");
    QTest::mouseClick(window.findChild<QToolButton*>("filterPick2"), Qt::LeftButton);
    EXPECT_EQ(window.filterName(2)->text(), "张业务");
    window.filterBox(2)->setChecked(true);
    window.dateBox()->setChecked(true);
    window.dateFrom()->setDate({2026, 12, 1});
    window.dateTo()->setDate({2026, 12, 31});
    window.action("run")->trigger();

    EXPECT_EQ(gridColumn(window.grid(), 2),
              QStringList({"FH2026120200010001", "FH2026120200010001", "XT2026120600010001"}));
    EXPECT_EQ(gridColumn(window.grid(), 10), QStringList({"26.97", "20.00", "9.99"}));
    const QStringList totals = totalsRow(window.totalsRow());
    EXPECT_EQ(totals.value(4), "     合       计");
    EXPECT_EQ(totals.value(7), "5.00");
    EXPECT_EQ(totals.value(10), "56.96");

    QTemporaryDir folder;
    // The chooser returns a name without an extension, and the export is expected at that name
    // with .xlsx added.
    window.setFileChooser([&] { return folder.filePath("销售明细"); });
    window.action("export")->trigger();
    const QString book = folder.filePath("销售明细.xlsx");
    ASSERT_TRUE(QFile::exists(book));
    // A list is written as it is read: its texts stand in the sheet itself.
    const QString sheet = QString::fromUtf8(readZipEntry(book, "xl/worksheets/sheet1.xml"));
    for (const char* text :
         {"客户名称", "客户编码", "业务员编码", "螺丝刀", "杭州百货", "FH2026120200010001"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(sheet.contains("<v>26.97</v>")) << "amounts stay numbers";
    // N is the fourteenth column and row 4 follows one caption row and three data rows; A5 being
    // absent shows no fourth data row was written.
    EXPECT_TRUE(sheet.contains("r=\"N4\"")) << "three rows of fourteen export columns";
    EXPECT_FALSE(sheet.contains("r=\"A5\""));
    EXPECT_TRUE(sheet.contains("<pane ySplit=\"1\"")) << "the caption row is frozen";

    const QString text = pdfText(window, folder.filePath("list.pdf"));
    for (const char* expected :
         {"销售发、退货明细表", "20261201", "张业务", "螺丝刀", "26.97", "56.96", "5.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    QString previewTitle;
    // The print preview is modal, so its title is recorded and the preview is rejected to let
    // trigger return.
    onNextModal([&](QDialog& preview) {
        previewTitle = preview.windowTitle();
        preview.reject();
    });
    window.action("print")->trigger();
    EXPECT_FALSE(previewTitle.isEmpty());
}

TEST_P(ReportWindowTest, SummaryRunsWithAPickedWarehouseExportsAndPrints) {
    ReportWindow window(*context, *reportDef("TFrmXSFHHZTJB"));
    window.show();
    pickInNextDialog("S1");
    QTest::mouseClick(window.findChild<QToolButton*>("filterPick0"), Qt::LeftButton);
    EXPECT_EQ(window.filterName(0)->text(), "一号仓");
    window.filterBox(0)->setChecked(true);
    // Only the warehouse filter is checked, so the date range stays unchecked for this run.
    window.action("run")->trigger();
    EXPECT_EQ(gridColumn(window.grid(), 0), QStringList({"G01", "G02"}));
    EXPECT_EQ(gridColumn(window.grid(), 6), QStringList({"26.97", "20.00"}));
    EXPECT_EQ(gridColumn(window.grid(), 5), QStringList({"8.99", "20.00"}));
    EXPECT_EQ(totalsRow(window.totalsRow()).value(6), "46.97");
    EXPECT_EQ(totalsRow(window.totalsRow()).value(4), "4.0000");

    // The current row stays where it was when the run is repeated.
    window.grid()->setCurrentIndex(window.grid()->model()->index(1, 0));
    window.action("run")->trigger();
    EXPECT_EQ(window.grid()->currentIndex().row(), 1);

    QTemporaryDir folder;
    window.setFileChooser([&] { return folder.filePath("汇总.xlsx"); });
    window.action("export")->trigger();
    const QString book = folder.filePath("汇总.xlsx");
    ASSERT_TRUE(QFile::exists(book));
    // The chooser already includes .xlsx here, and the export must not add a second extension.
    EXPECT_FALSE(QFile::exists(book + ".xlsx"));
    const QString strings = QString::fromUtf8(readZipEntry(book, "xl/sharedStrings.xml"));
    for (const char* t : {"货品编码", "平均单价", "扳手"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(t))) << t;

    const QString text = pdfText(window, folder.filePath("summary.pdf"));
    for (const char* expected : {"销售发货统计汇总表", "一号仓", "扳手", "46.97", "4.0000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_P(ReportWindowTest, PrintAndBillFollowOnlyASuccessfulRun) {
    // The receipts list prints and opens bills; its table goes away between
    // runs, so the second run fails on the database.
    ReportWindow window(*context, *reportDef("TFrmSKMXB"));
    window.show();
    window.action("run")->trigger();
    ASSERT_FALSE(window.controller().result().rows.isEmpty());
    EXPECT_TRUE(window.action("print")->isEnabled());
    EXPECT_TRUE(window.action("bill")->isEnabled());

    // Renaming the receipts table makes the next run fail with DbError; it is renamed back at once
    // so the final run can succeed.
    execDirect(db(), "ALTER TABLE ShouFuKBill RENAME TO ShouFuKBillGone");
    EXPECT_THROW(window.runReport(), DbError);
    execDirect(db(), "ALTER TABLE ShouFuKBillGone RENAME TO ShouFuKBill");
    // After the failed run the grid is empty, and print and bill are disabled until a run
    // succeeds.
    EXPECT_EQ(window.grid()->model()->rowCount(), 0);
    EXPECT_FALSE(window.action("print")->isEnabled());
    EXPECT_FALSE(window.action("bill")->isEnabled());
    EXPECT_FALSE(window.controller().canPrint()) << "a print of the failed run's empty grid is refused";

    window.runReport();
    EXPECT_TRUE(window.action("print")->isEnabled());
    EXPECT_TRUE(window.action("bill")->isEnabled());
}

// Runs every test of this fixture once for each database engine.
QV_INSTANTIATE_FOR_ENGINES(ReportWindowTest);

} // namespace
} // namespace qv::test
