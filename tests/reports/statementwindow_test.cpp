// The statement windows on the offscreen platform: opened from their menu
// keys, a partner picked in its dialog and a period run, the grid shows what
// the engine gives; export, print to PDF and the batch with its messages.
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "mainwindow/navigation.h"
#include "posting/postingservice.h"
#include "printing/renderer.h"
#include "report_fixture.h"
#include "reports/ui/statementwindow.h"
#include "reportwindow_fixture.h"
#include "security/rights.h"
#include "support/recording_dialogs.h"
#include "xlsx_reader.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qv::test {
namespace {

class StatementWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedReportCompany(db());
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        registerStatementWindows();
    }

    // Opens the window registered under the menu key with a null parent. The QPointer yields null
    // if the window is destroyed while it opens, and qobject_cast yields null if the key opens
    // some other class, so callers assert on null before use.
    StatementWindow* open(const QString& key) {
        QPointer<QWidget> opened = openWindow(key, WindowHost{*context, values, nullptr});
        return qobject_cast<StatementWindow*>(opened.data());
    }

    // Collects the action captions of the first toolbar found, dropping actions with empty text
    // such as separators. It assumes the window has a toolbar.
    static QStringList toolBar(QWidget* window) {
        QStringList captions;
        for (QAction* a : window->findChild<QToolBar*>()->actions())
            if (!a->text().isEmpty())
                captions << a->text();
        return captions;
    }

    // The table as the grid shows it, cell by cell.
    static QList<QStringList> shown(QTableView* grid) {
        QList<QStringList> rows;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
            rows << cells;
        }
        return rows;
    }
    // Builds the expected text from the engine's table by running each cell through formatCell
    // with its column's format. row.value(c) gives an empty QVariant when a row is shorter than
    // the column list.
    static QList<QStringList> formatted(const DataTable& t) {
        QList<QStringList> rows;
        for (const QVariantList& row : t.rows) {
            QStringList cells;
            for (int c = 0; c < t.columns.size(); ++c)
                cells << formatCell(row.value(c), t.columns[c].format);
            rows << cells;
        }
        return rows;
    }

    LoginContext login;
    RecordingDialogs dialogs;
    MainValues values;
    // Built in SetUp only after login has been filled, so the context sees the test operator and
    // company.
    std::unique_ptr<AppContext> context;
};

// For each of the two statement windows this checks its navigation entry and that some right both
// names the entry's right column and lists its caption. It then opens the window, checks the
// toolbar order and triggers a run with no partner chosen.
TEST_P(StatementWindowTest, EachOpensFromItsMenuUnderItsOwnRight) {
    for (const auto& [key, caption, menu, right] :
         {std::tuple{"TFrmKHDZD", "客户对账单", "【销 售 管 理 】", "KHDZD"},
          std::tuple{"TFrmGYSDZD", "供应商对账单", "【采 购 管 理 】", "GYSDZD"}}) {
        SCOPED_TRACE(key);
        const NavEntry* entry = entryByWindow(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->caption, caption);
        EXPECT_EQ(entry->menu, menu);
        EXPECT_EQ(entry->right, right);
        bool guarded = false;
        // Any one matching right definition sets guarded; the others leave it as it was.
        for (const RightDef& r : rightsTable())
            guarded |= r.column == right && r.menuEntries.contains(caption);
        EXPECT_TRUE(guarded);

        StatementWindow* window = open(key);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(toolBar(window),
                  (QStringList{"关闭", "查询", "打印", "单据", "打印格式", "导出数据", "批量打印"}));
        // Print stays disabled until a run has filled the grid.
        EXPECT_FALSE(window->action("print")->isEnabled()) << "waits for the first run";
        window->action("run")->trigger();
        EXPECT_EQ(dialogs.texts().last(),
                  key == QString("TFrmKHDZD") ? "请选择客户名称!" : "请选择供应商名称!");
        window->close();
    }
}

TEST_P(StatementWindowTest, GridShowsWhatTheEngineGivesAndPrintsIt) {
    StatementWindow* window = open("TFrmKHDZD");
    ASSERT_NE(window, nullptr);
    // Queued before the click, so the partner dialog opened by pickPartner selects K1 by itself.
    pickInNextDialog("K1");
    QTest::mouseClick(window->findChild<QToolButton*>("pickPartner"), Qt::LeftButton);
    EXPECT_EQ(window->partnerName()->text(), "杭州百货");
    window->dateFrom()->setDate({2026, 12, 1});
    window->dateTo()->setDate({2026, 12, 31});
    window->action("run")->trigger();

    // The reference comes straight from the engine with the same kind, code and period, and is
    // laid out with the window's own grid columns. Any difference in the grid is therefore the
    // window's doing.
    const PartnerStatement expected = readStatement(db(), data().lookups(), PartnerKind::Customer, "K1",
                                                    QDate(2026, 12, 1), QDate(2026, 12, 31));
    const DataTable engine = statementTable(expected, window->gridColumns());
    // Three bills keep the grid comparison from passing on an empty table.
    ASSERT_EQ(expected.bills.size(), 3);
    EXPECT_EQ(shown(window->grid()), formatted(engine));
    EXPECT_EQ(window->grid()->model()->headerData(1, Qt::Horizontal).toString(), "单据号");
    // The closing balance is the opening balance plus charges less receipts: -10.00 + 46.97 -
    // 109.99 = -73.02.
    EXPECT_EQ(window->balances()->text(),
              "期初余额：-10.00    本期应收：46.97    本期收款及退货：109.99    期末余额：-73.02");
    EXPECT_TRUE(window->action("print")->isEnabled());

    // A period the wrong way round is refused and leaves the grid as it was.
    window->dateFrom()->setDate({2027, 1, 1});
    // The start is now 2027-01-01 and the end 2026-12-31, so the run is refused before the grid is
    // touched.
    window->action("run")->trigger();
    EXPECT_EQ(dialogs.texts().last(), "开始日期不能晚于结束日期!");
    EXPECT_EQ(shown(window->grid()), formatted(engine));
    // Restores the period so the print data below covers December again.
    window->dateFrom()->setDate({2026, 12, 1});

    QTemporaryDir folder;
    window->setFileChooser([&] { return folder.filePath("对账单"); });
    window->action("export")->trigger();
    const QString book = folder.filePath("对账单.xlsx");
    ASSERT_TRUE(QFile::exists(book));
    // Text cells of an xlsx workbook are kept in the shared-strings part, so headers, bill numbers
    // and goods names are searched there.
    const QString strings = QString::fromUtf8(readZipEntry(book, "xl/sharedStrings.xml"));
    for (const char* text : {"单据号", "收款及退货", "期初余额", "FH2026120200010001", "螺丝刀"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;

    const QString pdf = folder.filePath("K1.pdf");
    const layout::LayoutTemplate t = window->printTemplate();
    // The PDF is written from the window's template and print data directly, so no printer dialog
    // is involved.
    layout::writePdf(pdf, t, layout::layoutPages(t, window->printData()));
    QProcess pdftotext;
    // Runs the external pdftotext tool with "-" so the text goes to stdout. If the tool cannot
    // start, waitForFinished returns false and the assertion fails.
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* part : {"测试公司", "杭州百货", "K1", "2026-12-01", "2026-12-31", "-73.02", "对方确认：",
                             "XT2026120600010001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    window->close();
}

TEST_P(StatementWindowTest, BatchSaysHowManyItWroteOrThatItWasCancelled) {
    StatementWindow* window = open("TFrmGYSDZD");
    ASSERT_NE(window, nullptr);
    window->dateFrom()->setDate({2026, 12, 1});
    window->dateTo()->setDate({2026, 12, 31});
    QTemporaryDir folder;
    // The chooser stands in for the folder dialog and points the batch at a temporary folder.
    window->setFolderChooser([&] { return folder.path(); });
    window->action("batch")->trigger();
    // One file per supplier, named by code and name, listed in name order.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name),
              (QStringList{"P1 华东五金厂.pdf", "P2 南方工具公司.pdf"}));
    EXPECT_EQ(
        dialogs.texts().last(),
        QString("已生成 2 个对账单 PDF 文件，保存在“%1”。").arg(QDir::toNativeSeparators(folder.path())));

    // A code range with nobody in it writes nothing and says so.
    window->codeFrom()->setText("X1");
    window->action("batch")->trigger();
    EXPECT_EQ(dialogs.texts().last(), "所选范围内没有期间内有余额或发生额的供应商，没有生成文件。");

    // "取消" in the progress dialog stops before the next partner.
    window->codeFrom()->clear();
    QTemporaryDir second;
    window->setFolderChooser([&] {
        // The zero-delay timer fires only once the batch lets the event loop run. By then the
        // progress dialog named batchProgress exists and is cancelled; if it is not found, nothing
        // is cancelled.
        QTimer::singleShot(0, window, [window] {
            if (auto* progress = window->findChild<QProgressDialog*>("batchProgress"))
                progress->cancel();
        });
        return second.path();
    });
    window->action("batch")->trigger();
    EXPECT_EQ(QDir(second.path()).entryList({"*.pdf"}, QDir::Files), QStringList{"P1 华东五金厂.pdf"});
    EXPECT_EQ(dialogs.texts().last(),
              QString("批量打印已取消，取消前已生成 1 个对账单 PDF 文件，保存在“%1”。")
                  .arg(QDir::toNativeSeparators(second.path())));

    // A cancelled folder dialog does nothing at all.
    const auto before = dialogs.messages().size();
    window->setFolderChooser([] { return QString(); });
    window->action("batch")->trigger();
    EXPECT_EQ(dialogs.messages().size(), before);
    window->close();
}

// Runs every test of the fixture once per database engine.
QV_INSTANTIATE_FOR_ENGINES(StatementWindowTest);

} // namespace
} // namespace qv::test
