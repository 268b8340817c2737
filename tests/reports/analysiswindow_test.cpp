// The analyses and the document searches on the offscreen platform: each
// opens from its menu entry (and the searches from their side-bar buttons),
// an analysis run fills the grid and one red bar per row, read back from the
// chart's series; a search lists, narrows and opens a bill in its query window.
#include "analysis_fixture.h"
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/goodsbillwindows.h"
#include "mainwindow/navigation.h"
#include "reports/ui/analysiswindow.h"
#include "reports/ui/analysiswindows.h"
#include "reports/ui/chartpanel.h"
#include "reports/ui/documentsearchwindow.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLegend>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>

namespace qv::test {
namespace {

// Runs per engine on the seeded analysis company, with today fixed on the 2nd and a logged-in
// operator. The recording dialogs sit behind one AppContext. The goods bill and analysis windows
// are registered before any test opens a window.
class AnalysisWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedAnalysisCompany(db());
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        registerGoodsBillWindows();
        registerAnalysisWindows();
    }
    void TearDown() override {
        // The clock is cleared even for a skipped engine, whose SetUp returned before fixing it.
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // Reads one column's display text from every row of the grid's model.
    static QStringList column(QTableView* grid, int col) {
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            cells << grid->model()->index(r, col).data().toString();
        return cells;
    }
    // Returns the captions of the first tool bar's visible actions; actions without text, such as
    // separators, are left out.
    static QStringList visibleTools(QWidget* window) {
        QStringList captions;
        for (QAction* a : window->findChild<QToolBar*>()->actions())
            if (a->isVisible() && !a->text().isEmpty())
                captions << a->text();
        return captions;
    }
    // Three rounds of event processing let work posted during a run finish before the view is
    // read.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    LoginContext login;
    RecordingDialogs dialogs;
    MainValues values;
    std::unique_ptr<AppContext> context;
};

TEST_P(AnalysisWindowTest, EachOpensFromItsMenuEntryWithItsToolBar) {
    struct Expected {
        const char* menu;
        const char* sideButton;
        const char* title;
        QStringList tools;
    };
    const QList<Expected> windows = {
        {"销售额分析", "销售额分析", "销售额分析", {"关闭", "汇总", "导出数据", "导出图片"}},
        {"毛利润分析", "毛利润分析", "销售毛利润分析", {"关闭", "汇总", "导出数据", "导出图片"}},
        {"采购进货和退货单查询", "采购单查询", "采 购 进 货 和 退 货 单 查 询", {"关闭", "查询", "单据"}},
        {"销售发货和退货单查询", "销售单查询", "销 售 发 货 和 退 货 单 查 询", {"关闭", "查询", "单据"}},
    };
    // For each entry, checks that it exists, that a side-bar button with the given caption points
    // at it, and that the window it opens has the expected title and tools.
    for (const Expected& w : windows) {
        SCOPED_TRACE(w.menu);
        const NavEntry* entry = entryByCaption(w.menu);
        ASSERT_NE(entry, nullptr);
        bool onSideBar = false;
        for (const SideItem& item : sideBarItems())
            for (const SideButton& button : item.buttons)
                onSideBar |= button.caption == w.sideButton && button.entry == entry->caption;
        EXPECT_TRUE(onSideBar);
        QPointer<QWidget> opened = openWindow(entry->window, WindowHost{*context, values, nullptr});
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->windowTitle(), w.title);
        EXPECT_EQ(visibleTools(opened), w.tools);
        // After the close and the flush of deferred deletes, the QPointer must be null, so the
        // window deletes itself when closed.
        opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.isNull());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(AnalysisWindowTest, ARunDrawsOneRedBarPerRowAndEachRunReplacesThem) {
    AnalysisWindow window(*context, *analysisDef("TFrmLiRunFX"));
    window.show();
    // At opening, the first period choice and the first document choice are checked, and the start
    // date is today.
    EXPECT_TRUE(window.periodButton(0)->isChecked()) << "日";
    EXPECT_TRUE(window.choiceButton(0)->isChecked()) << "销售";
    EXPECT_EQ(window.choiceButton(2)->text(), "全部");
    EXPECT_EQ(window.dateFrom()->date(), QDate(2026, 12, 2));
    window.dateFrom()->setDate({2026, 12, 1});
    window.dateTo()->setDate({2026, 12, 31});
    QTest::mouseClick(window.choiceButton(2), Qt::LeftButton);
    window.action("run")->trigger();
    settle();

    // December profit per posted day over all documents; the totals row adds them up to 104.98.
    const QStringList keys{"20261202", "20261206", "20261215", "20261225", "20261226"};
    EXPECT_EQ(column(window.grid(), 0), keys);
    EXPECT_EQ(column(window.grid(), 1), (QStringList{"31.97", "-5.99", "60.00", "25.00", "-6.00"}));
    EXPECT_EQ(window.totalsRow()->model()->index(0, 0).data().toString(), "     合       计");
    EXPECT_EQ(window.totalsRow()->model()->index(0, 1).data().toString(), "104.98");

    BarChartPanel* chart = window.chart();
    EXPECT_EQ(chart->chart()->title(), "销售毛利润汇总分析");
    // One red bar set and no legend; the axis labels are the grid keys, and each bar shows its
    // value as text.
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
    ASSERT_EQ(chart->series()->barSets().size(), 1);
    QBarSet* bars = chart->series()->barSets().first();
    EXPECT_EQ(bars->color(), QColor(Qt::red));
    const QList<double> heights{31.97, -5.99, 60.00, 25.00, -6.00};
    ASSERT_EQ(bars->count(), heights.size());
    for (int i = 0; i < heights.size(); ++i)
        EXPECT_DOUBLE_EQ(bars->at(i), heights[i]) << i;
    EXPECT_EQ(chart->categoryAxis()->categories(), keys);
    EXPECT_EQ(chart->valueLabels(), (QStringList{"31.97", "-5.99", "60.00", "25.00", "-6.00"}));
    // The value axis must reach below the lowest bar and above the highest, so returns are drawn
    // under zero.
    EXPECT_LT(chart->valueAxis()->min(), -6.0) << "returns hang below the axis";
    EXPECT_GT(chart->valueAxis()->max(), 60.0);

    // 旬 regroups; the bars of the last run go.
    QTest::mouseClick(window.periodButton(1), Qt::LeftButton);
    window.action("run")->trigger();
    settle();
    EXPECT_EQ(chart->categoryAxis()->categories(), (QStringList{"202612AA", "202612BB", "202612CC"}));
    // The earlier QBarSet pointer is read again, so the rerun must refill the panel's existing
    // set. By ten days, AA = 31.97 - 5.99 = 25.98 and CC = 25.00 - 6.00 = 19.00.
    ASSERT_EQ(bars->count(), 3);
    EXPECT_DOUBLE_EQ(bars->at(0), 25.98);
    EXPECT_DOUBLE_EQ(bars->at(2), 19.0);

    // A range without sales clears the chart.
    window.dateFrom()->setDate({2026, 12, 7});
    window.dateTo()->setDate({2026, 12, 14});
    window.action("run")->trigger();
    EXPECT_EQ(bars->count(), 0);
    EXPECT_TRUE(chart->categoryAxis()->categories().isEmpty());
    EXPECT_EQ(window.totalsRow()->model()->index(0, 1).data().toString(), "0.00");
}

TEST_P(AnalysisWindowTest, TheChartAndTheGridExport) {
    AnalysisWindow window(*context, *analysisDef("TFrmXiaoShouEFX"));
    window.show();
    window.dateFrom()->setDate({2026, 12, 1});
    window.dateTo()->setDate({2026, 12, 31});
    window.action("run")->trigger();
    settle();
    QTemporaryDir folder;
    // The chooser returns a name without an extension; the export must add .png, and the picture
    // must be as wide as the chart view.
    window.setImageChooser([&] { return folder.filePath("图表"); });
    window.findChild<QAction*>("exportImage")->trigger();
    const QImage picture(folder.filePath("图表.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), window.chart()->findChild<QWidget*>("chartView")->width());
    EXPECT_GT(picture.height(), 200);
    // The grid export must likewise add .xlsx; together the two exports leave two recorded
    // messages.
    window.setFileChooser([&] { return folder.filePath("销售额"); });
    window.action("export")->trigger();
    EXPECT_TRUE(QFile::exists(folder.filePath("销售额.xlsx")));
    EXPECT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('\n').toStdString();

    // A folder that cannot be written tells so.
    dialogs.clear();
    // A path inside a folder that does not exist cannot be written; the only message names it with
    // native separators.
    window.setImageChooser([&] { return folder.filePath("无此目录/图表.png"); });
    window.findChild<QAction*>("exportImage")->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"图片保存失败：" + QDir::toNativeSeparators(folder.filePath("无此目录/图表.png"))});
}

TEST_P(AnalysisWindowTest, ASearchListsNarrowsAndOpensTheBill) {
    DocumentSearchWindow window(WindowHost{*context, values, nullptr}, false);
    window.show();
    // Today's receipts only; the filters show "全部" and no date range.
    EXPECT_EQ(column(window.grid(), 1), QStringList{"CG2026120200010002"});
    EXPECT_TRUE(window.choiceButton(0)->isChecked());
    EXPECT_TRUE(window.postingButton(0)->isChecked());
    EXPECT_FALSE(window.dateBox()->isChecked());
    EXPECT_EQ(window.grid()->model()->headerData(3, Qt::Horizontal).toString(), "仓         库");
    EXPECT_EQ(window.grid()->model()->headerData(4, Qt::Horizontal).toString(), "供应商");

    window.dateBox()->setChecked(true);
    window.dateFrom()->setDate({2026, 12, 1});
    window.dateTo()->setDate({2026, 12, 6});
    // The dates from the 1st to the 6th and the second posting button leave the two unposted bills
    // of the 2nd.
    QTest::mouseClick(window.postingButton(1), Qt::LeftButton);
    window.action("run")->trigger();
    EXPECT_EQ(column(window.grid(), 1), (QStringList{"CG2026120200010002", "CT2026120200010001"}));
    EXPECT_EQ(column(window.grid(), 0), (QStringList{"未记帐", "未记帐"}));

    window.grid()->setCurrentIndex(window.grid()->model()->index(1, 0));
    // Row 1 is the CT return, which opens in the purchase-return query window with its bill
    // loaded.
    QPointer<QWidget> opened = window.openCurrentBill();
    ASSERT_TRUE(opened);
    settle();
    auto* query = qobject_cast<GoodsBillWindow*>(opened.data());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->objectName(), "TFrmCGTHBillCX");
    EXPECT_EQ(query->windowTitle(), "采 购 退 货 单");
    EXPECT_EQ(query->controller().billNo(), "CT2026120200010001");
    opened->close();

    // "单据" on the tool bar, and a double click, open the row's bill too.
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
    // Row 0 is opened through the tool bar action and row 1 by a double click. The CT window
    // opened earlier was closed, so both visible bill windows come from these two routes.
    window.findChild<QAction*>("bill")->trigger();
    settle();
    QTableView* grid = window.grid();
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    // A view answers a double click on the row it was pressed on.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    QStringList shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* bill = qobject_cast<GoodsBillWindow*>(top); bill && bill->isVisible())
            shown << bill->controller().billNo();
    // Sorted because topLevelWidgets gives no fixed order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"CG2026120200010002", "CT2026120200010001"}));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<GoodsBillWindow*>(top))
            top->close();
    // Deferred deletes are flushed so the closed bill windows are gone before the dialog check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_P(AnalysisWindowTest, ASearchReopensOnTheDayItOpensUnlessTheOperatorFixedTheDates) {
    // Opened on 2 December, closed, reopened on 3 January; the remembered
    // layout keeps only what the operator chose.
    struct Case {
        const char* name;
        int period;     // the period choice made before closing; -1: none
        QDate from, to; // the pickers at reopening
    };
    // An untouched window starts the reopened window on the new day, 本月 is worked out again for
    // January, and fixed dates are kept as chosen.
    const QList<Case> cases = {
        {"untouched", -1, {2027, 1, 3}, {2027, 1, 3}},
        {"本月", static_cast<int>(PeriodKind::ThisMonth), {2027, 1, 1}, {2027, 1, 31}},
        {"fixed", static_cast<int>(PeriodKind::Fixed), {2026, 12, 1}, {2026, 12, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case restarts on the 2nd with the same context and values, so whatever the first
        // window keeps on closing reaches the second.
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
        auto first = std::make_unique<DocumentSearchWindow>(WindowHost{*context, values, nullptr}, true);
        first->show();
        EXPECT_EQ(first->dateFrom()->date(), QDate(2026, 12, 2));
        if (k.period == static_cast<int>(PeriodKind::Fixed)) {
            first->dateFrom()->setDate(k.from);
            first->dateTo()->setDate(k.to);
        } else if (k.period >= 0) {
            first->periodBox()->setCurrentIndex(k.period);
        }
        first->close();
        // Destroyed before the clock moves and the second window opens.
        first.reset();

        setFixedDateTimeForTests(QDateTime(QDate(2027, 1, 3), QTime(8, 0)));
        DocumentSearchWindow again(WindowHost{*context, values, nullptr}, true);
        again.show();
        EXPECT_EQ(again.dateFrom()->date(), k.from);
        EXPECT_EQ(again.dateTo()->date(), k.to);
        // The list at opening is the new day's deliveries.
        EXPECT_EQ(column(again.grid(), 1), QStringList{"FH2027010300010001"});
        // With the date box checked, a run searches the pickers' range; only in the untouched case
        // is that range the new day alone.
        again.dateBox()->setChecked(true);
        again.action("run")->trigger();
        if (k.period < 0) {
            EXPECT_EQ(column(again.grid(), 1), QStringList{"FH2027010300010001"}) << "查询 searches today";
        }
        // Called before closing so that the next case does not start from this case's choices.
        again.restoreDefaultLayout();
        again.close();
    }
}

QV_INSTANTIATE_FOR_ENGINES(AnalysisWindowTest);

} // namespace
} // namespace qv::test
