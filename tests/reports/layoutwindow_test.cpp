// The operator's layout and the drill-down in real report windows on the
// offscreen platform: a column hidden, moved, widened and sorted comes back
// after a close; a double click on a summary's row opens the detail window
// with the row's rows; the widest list prints on landscape paper, scaled.
// With QUORVEL_SCREENSHOTS=<folder> the windows and the printed page are
// also written there for a look.
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "printing/renderer.h"
#include "printing/templatefile.h"
#include "report_fixture.h"
#include "reportwindow_fixture.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/reportwindows.h"
#include "support/modal.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace qv::test {
namespace {

// Each test runs once per instantiated engine, on a company seeded for reports, with the clock
// fixed and operator 0001 logged in; recorded dialogs stand in for real message boxes.
class LayoutWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // The clock is fixed before any window is built, so 本月 resolves to 2026-12-01 to
        // 2026-12-31 and 今天 to 2026-12-13 in every test.
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        seedReportCompany(db());
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
    }
    void TearDown() override {
        // Clearing the fixed time here keeps the 13 December clock from leaking into later tests.
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // Walks the header in visual order and maps each position to its logical section, skipping
    // hidden ones, so the list is what the operator sees after moves and hides rather than the
    // model's own column order.
    static QStringList captions(QTableView* grid) {
        QStringList out;
        QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                out << grid->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
        return out;
    }

    // Matches the caption against the model's logical columns and returns every row's display
    // text; no match gives an empty list, and two columns with one caption would be concatenated.
    static QStringList cells(QTableView* grid, const QString& caption) {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    out << grid->model()->index(r, c).data().toString();
        return out;
    }

    // Converts the visual position to its logical section and clicks 8 pixels inside that
    // section's left edge at mid-height, so the click lands on whatever column is currently shown
    // there.
    static void clickHeader(QTableView* grid, int visual) {
        QHeaderView* header = grid->horizontalHeader();
        const int logical = header->logicalIndex(visual);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(logical) + 8, header->height() / 2));
    }

    // A view answers a double click on the row it was pressed on.
    static void doubleClick(QTableView* grid, int row, int column) {
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    static void toggleInMenu(ReportWindow& window, const QString& objectName) {
        // The menu is built without a parent and owned by the unique_ptr, so it is deleted when
        // the helper returns; a missing action fails the test but only returns from this helper.
        std::unique_ptr<QMenu> menu(window.columnMenu(nullptr));
        QAction* action = menu->findChild<QAction*>(objectName);
        ASSERT_NE(action, nullptr) << objectName.toStdString();
        action->trigger();
    }

    static void screenshot(QWidget& window, const QString& name) {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The short wait lets pending layout and paint events run, so the grab shows the finished
        // window.
        QTest::qWait(100);
        window.grab().save(QDir(folder).filePath(name + ".png"));
    }

    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

TEST_P(LayoutWindowTest, AnArrangedGridAndItsFiltersComeBackAfterAClose) {
    const ReportDef& def = *reportDef("TFrmXSFHHZTJB");
    // Built on the heap so it can be closed and deleted before a second window of the same
    // definition is built; that second window has to find what this one arranged.
    auto* window = new ReportWindow(*context, def);
    window->show();
    EXPECT_EQ(captions(window->grid()),
              (QStringList{"货品编码", "货品名称", "规格", "单位", "数量", "平均单价", "金额"}));

    // Arms the next picker dialog to choose S1; it must come before the click that opens the
    // picker, or the dialog would wait for input.
    pickInNextDialog("S1");
    QTest::mouseClick(window->findChild<QToolButton*>("filterPick0"), Qt::LeftButton);
    window->filterBox(0)->setChecked(true);
    window->dateBox()->setChecked(true);
    window->periodBox()->setCurrentIndex(2); // 本月
    EXPECT_EQ(window->dateFrom()->date(), QDate(2026, 12, 1));
    EXPECT_EQ(window->dateTo()->date(), QDate(2026, 12, 31));
    window->action("run")->trigger();

    // Hide 规格, drag 金额 to the front, widen 货品名称, sort by 金额 descending.
    toggleInMenu(*window, "column_UnitSpec");
    QHeaderView* header = window->grid()->horizontalHeader();
    header->moveSection(5, 0); // 金额 is the sixth once 规格 is gone
    header->resizeSection(2, 260);
    // Two clicks on the same section: the second reverses the order the first set, leaving 金额
    // descending, as the cells and the sort indicator checks below expect.
    clickHeader(window->grid(), 0);
    clickHeader(window->grid(), 0);
    const QStringList arranged{"金额", "货品编码", "货品名称", "单位", "数量", "平均单价"};
    EXPECT_EQ(captions(window->grid()), arranged);
    EXPECT_EQ(cells(window->grid(), "金额"), (QStringList{"26.97", "20.00"}));
    // The totals row's first cell is 26.97 + 20.00 = 46.97, which is only in column 0 because the
    // totals row moved with 金额.
    EXPECT_EQ(window->totalsRow()->model()->index(0, 0).data().toString(), "46.97")
        << "the totals row follows its columns";
    screenshot(*window, "layout-arranged");
    window->close();
    delete window;

    // Same context and definition as the deleted window, so it reads operator 0001's kept layout
    // for this window.
    ReportWindow again(*context, def);
    again.show();
    EXPECT_EQ(captions(again.grid()), arranged);
    EXPECT_EQ(again.grid()->columnWidth(2), 260);
    EXPECT_TRUE(again.filterBox(0)->isChecked());
    EXPECT_EQ(again.filterName(0)->text(), "一号仓");
    EXPECT_TRUE(again.dateBox()->isChecked());
    EXPECT_EQ(again.periodBox()->currentText(), "本月");
    // Opening restores the arrangement but not the rows; the run reloads them, and the kept
    // descending sort orders them again.
    again.action("run")->trigger();
    EXPECT_EQ(cells(again.grid(), "金额"), (QStringList{"26.97", "20.00"})) << "sorted as left";
    EXPECT_EQ(again.grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Another operator on this database sees the definition's layout.
    LoginContext other;
    // Operator 0002 has no kept layout, so the window falls back to the definition's seven columns
    // and an unticked filter; the inner block destroys it before the restore below.
    other.SetLoginContext("0002", "录入员", "系统默认", "测试公司", "", "", "");
    AppContext otherContext{data(), other, dialogs};
    {
        ReportWindow theirs(otherContext, def);
        EXPECT_EQ(captions(theirs.grid()).size(), 7);
        EXPECT_FALSE(theirs.filterBox(0)->isChecked());
    }

    // 恢复默认 drops the kept layout: the definition's columns, no filter name, the 今天 period, and a
    // from-date of the fixed day, 2026-12-13.
    toggleInMenu(again, "restoreLayout");
    EXPECT_EQ(captions(again.grid()),
              (QStringList{"货品编码", "货品名称", "规格", "单位", "数量", "平均单价", "金额"}));
    EXPECT_FALSE(again.filterBox(0)->isChecked());
    EXPECT_EQ(again.filterName(0)->text(), "");
    EXPECT_EQ(again.periodBox()->currentText(), "今天");
    EXPECT_EQ(again.dateFrom()->date(), QDate(2026, 12, 13));
}

TEST_P(LayoutWindowTest, ADoubleClickOnASummaryRowOpensTheDetailWindow) {
    // Registration lets openWindow find the summary by its key; the host has no parent widget, so
    // the window is a top-level one.
    registerReportWindows();
    MainValues values;
    QPointer<QWidget> opened = openWindow("TFrmXSFHHZTJB", WindowHost{*context, values, nullptr});
    auto* summary = qobject_cast<ReportWindow*>(opened.data());
    ASSERT_NE(summary, nullptr);
    pickInNextDialog("S1");
    QTest::mouseClick(summary->findChild<QToolButton*>("filterPick0"), Qt::LeftButton);
    summary->filterBox(0)->setChecked(true);
    summary->dateBox()->setChecked(true);
    summary->periodBox()->setCurrentIndex(2);
    summary->action("run")->trigger();
    ASSERT_EQ(cells(summary->grid(), "货品编码"), (QStringList{"G01", "G02"}));

    // Row 0 is G01, so the detail list should show only G01's delivery in December from warehouse
    // S1.
    doubleClick(summary->grid(), 0, 1);

    ReportWindow* detail = nullptr;
    // The detail window is found among the top-level windows by its definition key; if several
    // matched, the last one would be used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ReportWindow*>(w); r && r->controller().def().key == "TFrmXSFHMXB")
            detail = r;
    ASSERT_NE(detail, nullptr) << "the sales detail list opened";
    EXPECT_TRUE(detail->dateBox()->isChecked());
    EXPECT_EQ(detail->dateFrom()->date(), QDate(2026, 12, 1));
    EXPECT_EQ(detail->filterName(0)->text(), "螺丝刀");
    EXPECT_TRUE(detail->choiceButton(1)->isChecked()) << "销售发货, the summary's type";
    // The detail list has no warehouse filter, so the summary's warehouse S1 arrives as a fixed
    // condition shown in this label.
    auto* carried = detail->findChild<QLabel*>("fixedConditions");
    ASSERT_NE(carried, nullptr);
    EXPECT_TRUE(carried->isVisible());
    EXPECT_EQ(carried->text(), "另按：仓库：一号仓");
    EXPECT_EQ(cells(detail->grid(), "单据号"), (QStringList{"FH2026120200010001"}));
    screenshot(*detail, "drill-detail");

    // Its row opens its bill.
    QString bill;
    // The opener is replaced by a capture, so the double click records the bill number instead of
    // opening a bill window.
    detail->setBillOpener([&](const QString& billNo) { bill = billNo; });
    doubleClick(detail->grid(), 0, 2);
    EXPECT_EQ(bill, "FH2026120200010001");

    // What the row chose is not what the operator keeps for the detail list.
    detail->close();
    // Flushes any deletion still pending from the close before a new window of the same definition
    // is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReportWindow reopened(*context, *reportDef("TFrmXSFHMXB"));
    EXPECT_FALSE(reopened.dateBox()->isChecked());
    EXPECT_EQ(reopened.filterName(0)->text(), "");
    // isVisibleTo is used because this window is never shown; it asks whether the label would be
    // visible once the window is shown.
    EXPECT_FALSE(reopened.findChild<QLabel*>("fixedConditions")->isVisibleTo(&reopened));
    summary->close();
}

TEST_P(LayoutWindowTest, ADoubleClickOnAnOverviewRowOpensThatStockLedger) {
    registerReportWindows();
    MainValues values;
    QPointer<QWidget> opened = openWindow("TFrmCKSFYLB", WindowHost{*context, values, nullptr});
    auto* overview = qobject_cast<ReportWindow*>(opened.data());
    ASSERT_NE(overview, nullptr);
    overview->periodBox()->setCurrentIndex(2); // 本月
    overview->action("run")->trigger();
    int row = -1;
    // The row is looked up by its warehouse and goods codes rather than by position; its index is
    // then used on the grid, which has not been sorted.
    const DataTable& result = overview->controller().result();
    for (int r = 0; r < result.rows.size(); ++r)
        if (result.value(r, "Stock_no") == "S2" && result.value(r, "Goods_no") == "G01")
            row = r;
    ASSERT_GE(row, 0);
    doubleClick(overview->grid(), row, 1);

    ReportWindow* ledger = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ReportWindow*>(w); r && r->controller().def().key == "TFrmCKHPMXZ")
            ledger = r;
    ASSERT_NE(ledger, nullptr) << "the stock ledger opened";
    // 二号仓 and 螺丝刀 are the names of the codes S2 and G01 taken from the overview's row, and the
    // from-date is 本月's first day.
    EXPECT_EQ(ledger->filterName(0)->text(), "二号仓");
    EXPECT_EQ(ledger->filterName(1)->text(), "螺丝刀");
    EXPECT_EQ(ledger->dateFrom()->date(), QDate(2026, 12, 1));
    EXPECT_EQ(cells(ledger->grid(), "单据号"), (QStringList{"DB2026121000010001", "DB2026121100010001"}));
    screenshot(*ledger, "drill-ledger");
    ledger->close();
    overview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(LayoutWindowTest, TheWidestListPrintsOnLandscapeScaledToThePage) {
    const ReportDef& def = *reportDef("TFrmXSFHMXB");
    ReportWindow window(*context, def);
    window.show();
    // Showing every column and widening the first to 400 makes the list too wide for portrait
    // paper, so printTemplate chooses the 297 mm landscape A4.
    for (const QString& field : layoutFields(def))
        window.setColumnShown(field, true);
    window.grid()->horizontalHeader()->resizeSection(0, 400);
    window.dateBox()->setChecked(true);
    window.periodBox()->setCurrentIndex(2);
    window.action("run")->trigger();

    const layout::LayoutTemplate t = window.printTemplate();
    EXPECT_EQ(t.page.width, 297) << "landscape";
    QTemporaryDir folder;
    const QString pdf = folder.filePath("wide.pdf");
    layout::writePdf(pdf, t, layout::layoutPages(t, window.printData()));

    QProcess info;
    // Needs pdfinfo from poppler on the PATH; if it cannot start, waitForFinished returns false
    // and the test fails here.
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(pages);
    ASSERT_TRUE(size.hasMatch()) << pages.toStdString();
    // 297 mm × 210 mm at 72 points per inch (25.4 mm) gives about 841.9 × 595.3 points.
    EXPECT_NEAR(size.captured(1).toDouble(), 842, 1) << "A4 landscape";
    EXPECT_NEAR(size.captured(2).toDouble(), 595, 1);
    // A single page shows the columns were scaled to fit rather than spilled onto further pages.
    EXPECT_TRUE(pages.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << pages.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    QString printed = QString::fromUtf8(text.readAllStandardOutput());
    printed.remove(u' '); // the layout's spacing is no part of the texts
    // Every column's caption is on the page, the last ones too, and the header
    // says which filters made the list.
    for (const TableColumn& c : def.tableColumns(layoutFields(def)))
        EXPECT_TRUE(printed.contains(c.caption)) << c.caption.toStdString() << "\n" << printed.toStdString();
    // The date header comes from the 本月 period, and 类别：全部 appears because no type was chosen.
    for (const char* header : {"日期：20261201到20261231", "其他条件：类别：全部"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(header))) << header << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains("FH2026120200010001"));

    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // QFile::copy does not overwrite an existing file, so the earlier copy is removed first;
        // pdftoppm then writes wide-print.png at 110 dpi.
        QFile::remove(QDir(shots).filePath("wide-print.pdf"));
        QFile::copy(pdf, QDir(shots).filePath("wide-print.pdf"));
        QProcess::execute("pdftoppm",
                          {"-png", "-r", "110", "-singlefile", pdf, QDir(shots).filePath("wide-print")});
        screenshot(window, "wide-list");
    }
}

// Every installation ships Report/<template>.rtm: the shipped one still
// follows the grid, a layout drawn in 打印格式 prints as drawn.
TEST_P(LayoutWindowTest, AShippedLayoutFollowsTheGridADrawnOnePrintsAsDrawn) {
    const ReportDef& def = *reportDef("TFrmXSFHHZTJB");
    ReportWindow window(*context, def);
    // The window is never shown; hiding 规格 here is enough for the printed template to follow the
    // grid.
    window.setColumnShown("UnitSpec", false);
    window.action("run")->trigger();
    const QString path = layout::templatePath(def.templateName);
    // The template folder may not exist in a fresh test environment, so it is created before
    // saving.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));

    // Saved unchanged from the definition, the file counts as the shipped template, so the print
    // drops the hidden 规格 and keeps 6 of 7 detail items.
    layout::saveTemplate(defaultReportTemplate(def), path);
    const layout::LayoutTemplate shipped = window.printTemplate();
    EXPECT_EQ(shipped.band(layout::BandKind::Detail)->items.size(), 6) << "规格 hidden in the grid";

    layout::LayoutTemplate drawn = defaultReportTemplate(def);
    drawn.band(layout::BandKind::PageHeader)->items.first().text = "本月发货";
    // With its header text changed, the file counts as drawn: it prints as saved, with all 7
    // detail items despite the hidden column.
    layout::saveTemplate(drawn, path);
    const layout::LayoutTemplate printed = window.printTemplate();
    EXPECT_EQ(printed.band(layout::BandKind::PageHeader)->items.first().text, "本月发货");
    EXPECT_EQ(printed.band(layout::BandKind::Detail)->items.size(), 7);
}

QV_INSTANTIATE_FOR_ENGINES(LayoutWindowTest);

} // namespace
} // namespace qv::test
