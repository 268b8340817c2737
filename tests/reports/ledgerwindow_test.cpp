// The stock and partner ledger windows on the offscreen platform: each opens
// from its menu key with its tool bar; the stock ledger runs with both picks
// made in their dialogs, opens a delivery with "单据", exports and prints.
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/goodsbillwindows.h"
#include "mainwindow/navigation.h"
#include "picks/ui/goodspickdialog.h"
#include "printing/renderer.h"
#include "report_fixture.h"
#include "reportwindow_fixture.h"
#include "reports/ledgerdefs.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/reportwindows.h"
#include "support/modal.h"
#include "support/recording_dialogs.h"
#include "xlsx_reader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace qv::test {
namespace {

// Opens each stock and partner ledger window by key through the window registry, on the seeded
// report company, and checks what the user sees and can do. SetUp seeds the company and logs in as
// a fixed user. It then builds the AppContext from the test data, that login and the recording
// dialogs, and registers the report and goods-bill windows. The tests open windows through
// openWindow with a WindowHost over that context, and read the warnings a run raises from the
// recorded dialog messages.
class LedgerWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine has no database, so the seeding and registration are left out.
        if (IsSkipped())
            return;
        seedReportCompany(db());
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        // Built after SetLoginContext, so the login handed to the context already holds the test
        // user; it is held by pointer so it can be built here rather than in the constructor.
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        // Both registries are filled so that openWindow finds every report window by key and the
        // ledger's 单据 action can open a goods-bill query window.
        registerReportWindows();
        registerGoodsBillWindows();
    }

    // Captions of the window's first tool bar in order, skipping actions with empty text such as
    // separators; the window must have a tool bar, since findChild's result is used directly.
    static QStringList toolBar(QWidget* window) {
        QStringList captions;
        for (QAction* a : window->findChild<QToolBar*>()->actions())
            if (!a->text().isEmpty())
                captions << a->text();
        return captions;
    }

    LoginContext login;
    RecordingDialogs dialogs;
    MainValues values;
    std::unique_ptr<AppContext> context;
};

TEST_P(LedgerWindowTest, EachOpensFromItsMenuKeyWithItsToolBar) {
    const QStringList ledger{"关闭", "查询", "打印", "单据", "打印格式", "导出数据"};
    const QStringList overview{"关闭", "汇总", "打印", "打印格式", "导出数据"};
    // One case per stock and ledger definition: ledger windows carry 查询 and 单据, the overview
    // windows 汇总 instead of 查询, and the alarm list only 关闭 and 导出数据.
    const QList<QPair<QString, QStringList>> cases = {
        {"TFrmCKHPMXZ", ledger},
        {"TFrmYSZKMXZ", ledger},
        {"TFrmYFZKMXZ", ledger},
        {"TFrmCKSFYLB", overview},
        {"TFrmYSZKHZTJ", overview},
        {"TFrmYFZKHZTJ", overview},
        {"TFrmLedger", {"关闭", "查询", "打印", "打印格式", "导出数据"}},
        {"TFrmYSZKZLFX", {"关闭", "查询", "打印", "打印格式", "导出数据"}},
        {"TFrmYFZKZLFX", {"关闭", "查询", "打印", "打印格式", "导出数据"}},
        {"TFrmGoodsKCBJ", {"关闭", "导出数据"}},
    };
    // Fails when stockAndLedgerDefs gains or loses a definition without a matching case here.
    ASSERT_EQ(cases.size(), stockAndLedgerDefs().size());
    for (const auto& [key, captions] : cases) {
        SCOPED_TRACE(key.toStdString());
        const NavEntry* entry = entryByWindow(key);
        ASSERT_NE(entry, nullptr) << "a menu entry opens it";
        // A QPointer is kept so the test can see the window deleted after it is closed.
        QPointer<QWidget> opened = openWindow(entry->window, WindowHost{*context, values, nullptr});
        auto* window = qobject_cast<ReportWindow*>(opened.data());
        ASSERT_NE(window, nullptr);
        // The title is the caption of the report definition with the same key.
        EXPECT_EQ(window->windowTitle(), reportDef(key)->caption);
        EXPECT_EQ(toolBar(window), captions);
        // A window without a print or bill action gets null from action() and is skipped; where
        // the actions exist they start disabled, since there are no rows to print or open yet.
        for (const char* waits : {"print", "bill"}) {
            if (QAction* action = window->action(waits)) {
                EXPECT_FALSE(action->isEnabled()) << waits << " waits for the first run";
            }
        }
        window->close();
        // Flushes deferred deletes so a window that deletes itself on close is really gone before
        // the QPointer is checked; without this the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.isNull());
    }
    // The ageing windows follow the partner summaries in their menus.
    const QList<NavEntry>& entries = navigationEntries();
    // For each partner summary and its ageing window, the ageing entry must come right after the
    // summary in navigationEntries, share its right and lie inside the list; the pointer
    // arithmetic relies on entryByWindow returning pointers into that list.
    for (const auto& [summary, ageing] :
         {std::pair{"TFrmYSZKHZTJ", "TFrmYSZKZLFX"}, {"TFrmYFZKHZTJ", "TFrmYFZKZLFX"}}) {
        const NavEntry* s = entryByWindow(summary);
        const NavEntry* a = entryByWindow(ageing);
        EXPECT_EQ(a - s, 1);
        EXPECT_EQ(a->right, s->right);
        EXPECT_LT(a - entries.data(), entries.size());
    }
}

TEST_P(LedgerWindowTest, AlarmListIsFilledWhenItOpens) {
    // StockSum 101 lies outside the 10 to 100 range of StockMin and StockMax; the seeded goods
    // have no limits, so A1 is the only row expected, filled without triggering a run.
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, StockMax, StockMin, StockSum) "
                 "VALUES ('A1', '告警货品', 100, 10, 101)");
    QPointer<QWidget> opened = openWindow("TFrmGoodsKCBJ", WindowHost{*context, values, nullptr});
    auto* window = qobject_cast<ReportWindow*>(opened.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gridColumn(window->grid(), 0), QStringList{"A1"});
    window->close();
}

TEST_P(LedgerWindowTest, StockLedgerRunsWithBothPicksOpensADeliveryExportsAndPrints) {
    QPointer<QWidget> opened = openWindow("TFrmCKHPMXZ", WindowHost{*context, values, nullptr});
    auto* window = qobject_cast<ReportWindow*>(opened.data());
    ASSERT_NE(window, nullptr);
    // No date box and no filter check boxes are built for this ledger, so nothing can switch the
    // dates or the picks off.
    EXPECT_EQ(window->dateBox(), nullptr) << "the dates always apply";
    EXPECT_EQ(window->filterBox(0), nullptr) << "the picks are required";

    // With no warehouse picked the run stops at the warehouse warning and printing stays disabled.
    window->action("run")->trigger();
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().text, "请选择仓库!");
    EXPECT_FALSE(window->action("print")->isEnabled());

    // Arranges for the next pick dialog to choose S1, so clicking the first pick button fills in
    // that warehouse's name from the seeded stockCode rows.
    pickInNextDialog("S1");
    QTest::mouseClick(window->findChild<QToolButton*>("filterPick0"), Qt::LeftButton);
    EXPECT_EQ(window->filterName(0)->text(), "一号仓");
    window->action("run")->trigger();
    EXPECT_EQ(dialogs.messages().back().text, "请选择货品名称!");

    pickInNextDialog("G01");
    QTest::mouseClick(window->findChild<QToolButton*>("filterPick1"), Qt::LeftButton);
    EXPECT_EQ(window->filterName(1)->text(), "螺丝刀");
    // Only G01 bills of warehouse S1 inside the range are expected; FH2026120500010001 is in S2
    // and DB2026121100010001 falls after the end date.
    window->dateFrom()->setDate({2026, 12, 1});
    window->dateTo()->setDate({2026, 12, 10});
    window->action("run")->trigger();
    EXPECT_EQ(gridColumn(window->grid(), 3), (QStringList{"CG2026120100010001", "FH2026120200010001",
                                                          "XT2026120600010001", "DB2026121000010001"}));
    EXPECT_EQ(gridColumn(window->grid(), 4), (QStringList{"8", "13", "10", "11"}));
    EXPECT_TRUE(window->action("print")->isEnabled());
    EXPECT_TRUE(window->action("bill")->isEnabled());

    // "单据" on the delivery opens it in its query window.
    window->grid()->setCurrentIndex(window->grid()->model()->index(1, 0));
    // The query window is found as the top-level widget that was not there before the trigger.
    const auto before = QApplication::topLevelWidgets();
    window->action("bill")->trigger();
    GoodsBillWindow* query = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            query = qobject_cast<GoodsBillWindow*>(w);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->objectName(), "TFrmXSFHBillCX");
    EXPECT_EQ(query->controller().billNo(), "FH2026120200010001");
    query->close();

    QTemporaryDir folder;
    // Replacing the file chooser lets export write into the temporary folder without a dialog; the
    // chooser returns no suffix and the export adds .xlsx, as the next check shows.
    window->setFileChooser([&] { return folder.filePath("明细帐"); });
    window->action("export")->trigger();
    const QString book = folder.filePath("明细帐.xlsx");
    ASSERT_TRUE(QFile::exists(book));
    // Workbook cell texts are stored in the shared strings part, so headers, filter names and bill
    // numbers are looked for there.
    const QString strings = QString::fromUtf8(readZipEntry(book, "xl/sharedStrings.xml"));
    for (const char* text : {"仓库编码", "货品名称", "一号仓", "螺丝刀", "FH2026120200010001"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    const QString sheet = QString::fromUtf8(readZipEntry(book, "xl/worksheets/sheet1.xml"));
    // One header row plus four data rows end at row 5, and L is the twelfth column; no A6 cell
    // means no extra row was written.
    EXPECT_TRUE(sheet.contains("r=\"L5\"")) << "four rows of twelve export columns";
    EXPECT_FALSE(sheet.contains("r=\"A6\""));

    const QString pdf = folder.filePath("ledger.pdf");
    // Prints to a PDF with the window's template and print data, then reads the text back with
    // pdftotext, which must be on the path; the date labels and both filter names must reach the
    // page.
    const layout::LayoutTemplate t = window->printTemplate();
    layout::writePdf(pdf, t, layout::layoutPages(t, window->printData()));
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"仓库明细帐", "日期：起", "20261201", "止", "20261210", "仓库：", "一号仓",
                                 "货品：", "螺丝刀", "FH2026120200010001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    window->close();
}

TEST_P(LedgerWindowTest, OverviewTotalsAndAgeingOnOneDate) {
    ReportWindow overview(*context, *reportDef("TFrmYSZKHZTJ"));
    overview.dateFrom()->setDate({2026, 12, 1});
    overview.dateTo()->setDate({2026, 12, 31});
    overview.action("run")->trigger();
    const QTableView* totals = overview.totalsRow();
    EXPECT_EQ(totals->model()->index(0, 0).data().toString(), "     合                计");
    EXPECT_FALSE(totals->model()->index(0, 4).data().toString().isEmpty());

    ReportWindow ageing(*context, *reportDef("TFrmYSZKZLFX"));
    EXPECT_TRUE(ageing.dateFrom()->isHidden()) << "one date only";
    ageing.dateTo()->setDate({2026, 12, 31});
    ageing.action("run")->trigger();
    EXPECT_EQ(gridColumn(ageing.grid(), 0), (QStringList{"杭州百货", "宁波商店"}));
}

QV_INSTANTIATE_FOR_ENGINES(LedgerWindowTest);

} // namespace
} // namespace qv::test
