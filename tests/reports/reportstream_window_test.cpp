// Detail lists longer than one batch: the first screen comes before the rest,
// scrolling or the background fetches the rest, the totals cover every row,
// a header click reads again in that order, export and print read every row
// from the database and can be cancelled.
#include "core/logincontext.h"
#include "core/sql.h"
#include "import/sheetfile.h"
#include "report_fixture.h"
#include "reports/ui/reportwindow.h"
#include "support/recording_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace qv::test {
namespace {

// Sets the rows per fetch through the static setFetchBatchRows call. Because the setting is static
// and shared by every window, TearDown puts back 1000 so later tests are not streamed in batches
// of 20.
constexpr int kBatch = 20;
constexpr int kBills = 60; // five lines each: 300 lines beside the company's own

class ReportStreamTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedReportCompany(db());
        // Quantities 1000..1299 in bill order: the largest is the very last line.
        const QStringList goods = {"G01", "G02", "G03", "G01", "G02"};
        for (int b = 0; b < kBills; ++b) {
            QList<FixtureLine> lines;
            for (int l = 0; l < 5; ++l)
                lines << FixtureLine{goods[l], 1000.0 + b * 5 + l, 2.5, 1, l == 4 ? 0.9 : 1};
            addGoodsBill(db(), QStringLiteral("FH20261203%10001").arg(b, 4, 10, QLatin1Char('0')), "S1",
                         b % 2 ? "K1" : "K2", "Y1", lines);
        }
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        ReportWindow::setFetchBatchRows(kBatch);
    }
    void TearDown() override {
        ReportWindow::setFetchBatchRows(1000);
        EngineTest::TearDown();
    }

    // Every row the list selects, read whole by the controller without batches.
    DataTable wholeList() {
        // This controller has no window, so it runs with the definition's default dates and
        // filters, the same ones a freshly opened window starts with. That is what makes its rows
        // comparable with the streamed ones.
        ReportController whole(*reportDef("TFrmXSFHMXB"), data(), dialogs, nullptr);
        whole.run();
        return whole.gridTable();
    }

    // A missing caption records a failure but returns -1 rather than aborting, so the test goes on
    // to report its other mismatches.
    static int columnOf(QTableView* grid, const QString& caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return -1;
    }

    // Returns the display text, which is already formatted. Comparisons against raw values must
    // therefore pass through formatCell.
    static QString cell(QTableView* grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    }

    // Runs the event loop until the list has every row and its totals.
    static void settle(ReportWindow& window) {
        // Events are processed in 20 ms slices until neither rows nor totals are pending. The
        // 20-second cap makes a stuck fetch fail the assertions that follow instead of hanging the
        // run.
        QElapsedTimer t;
        t.start();
        while ((window.controller().fetching() || window.controller().totalsPending()) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

TEST_P(ReportStreamTest, FirstScreenComesFirstScrollingFetchesTheRestTotalsCoverEveryRow) {
    const DataTable whole = wholeList();
    // 60 bills of five lines give 300 lines, and the company's own bills add more, so the list
    // spans well over one batch.
    ASSERT_GT(whole.rows.size(), 300);
    ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
    window.show();
    // With the background fetch off, rows beyond the first batch arrive only when the grid is
    // scrolled. This makes the row counts below deterministic.
    window.controller().setBackgroundFetch(false); // only scrolling fetches
    window.runReport();
    QTableView* grid = window.grid();
    EXPECT_EQ(grid->model()->rowCount(), kBatch) << "the first screen does not wait for every row";
    EXPECT_TRUE(window.controller().fetching());
    // With kBatch at 20, the status must start with "已显示 20 行" while rows are still pending.
    EXPECT_TRUE(window.fetchStatus()->text().startsWith(QStringLiteral("已显示 20 行")))
        << window.fetchStatus()->text().toStdString();
    EXPECT_TRUE(window.stopFetchButton()->isVisible());

    // The totals come from the database while only the first screen is shown.
    QElapsedTimer t;
    // Only the totals are awaited here. The grid still holds just 20 rows afterwards, which shows
    // the totals were read from the database and not summed from the rows on screen.
    t.start();
    while (window.controller().totalsPending() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(grid->model()->rowCount(), kBatch);
    QStringList totals, expected;
    for (int c = 0; c < window.totalsRow()->model()->columnCount(); ++c)
        totals << window.totalsRow()->model()->index(0, c).data().toString();
    expected = whole.totals;
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(window.controller().totalRows(), whole.rows.size());

    // Scrolling to the end asks for the next batch until none is left.
    for (int step = 0; step < 100 && window.controller().fetching(); ++step) {
        grid->scrollToBottom();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(window.controller().fetching());
    ASSERT_EQ(grid->model()->rowCount(), whole.rows.size());
    // Rows 0, 20 and the last row are checked: the first row of the first batch, the first row of
    // the second batch, and the final row.
    for (int c : {columnOf(grid, "单据号"), columnOf(grid, "数量"), columnOf(grid, "金额")})
        for (int r : {0, kBatch, int(whole.rows.size()) - 1})
            EXPECT_EQ(cell(grid, r, c), formatCell(whole.rows[r][c], whole.columns[c].format))
                << r << " " << c;
    // Once every row is in, the status reads "共 N 行" and the stop button is hidden.
    EXPECT_EQ(window.fetchStatus()->text(), QStringLiteral("共 %1 行").arg(whole.rows.size()));
    EXPECT_FALSE(window.stopFetchButton()->isVisible());
}

// A long period streams in pieces of days that double: every row comes, once,
// in the order of the whole list, across the pieces' bounds and both types.
TEST_P(ReportStreamTest, ALongPeriodComesInPiecesInTheOrderOfTheWholeList) {
    // Eighty bills are added nine days apart from 2025-01-01. Every third bill (b % 3 == 0) is an
    // XT bill and the rest are FH bills, each with two lines, so the list mixes both types across
    // the period.
    for (int b = 0; b < 80; ++b) {
        const QDate day = QDate(2025, 1, 1).addDays(b * 9);
        const QString type = b % 3 == 0 ? QStringLiteral("XT") : QStringLiteral("FH");
        addGoodsBill(db(), type + day.toString("yyyyMMdd") + QStringLiteral("00020001"), "S1", "K1", "Y1",
                     {FixtureLine{"G02", 1.0 + b, 3.0, 1, 1}, FixtureLine{"G01", 2.0 + b, 4.0, 1, 1}});
    }
    // Each pass has a reference controller and a window with the same date setting. One pass
    // covers all dates and the other covers 2025-03-17 to 2026-03-16.
    for (const bool dated : {false, true}) {
        SCOPED_TRACE(dated ? "a year" : "all dates");
        ReportController whole(*reportDef("TFrmXSFHMXB"), data(), dialogs, nullptr);
        whole.setDateChecked(dated);
        whole.setDateRange(QDate(2025, 3, 17), QDate(2026, 3, 16));
        ASSERT_TRUE(whole.run());
        ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
        window.dateBox()->setChecked(dated);
        window.dateFrom()->setDate(QDate(2025, 3, 17));
        window.dateTo()->setDate(QDate(2026, 3, 16));
        window.runReport();
        settle(window);
        const DataTable& streamed = window.controller().result();
        ASSERT_EQ(streamed.rows.size(), whole.result().rows.size());
        // Within that year the bills run from b = 9 (day 81, 2025-03-23) to b = 48 (day 432,
        // 2026-03-09): 40 bills giving 80 lines, hence more than 70.
        EXPECT_GT(streamed.rows.size(), dated ? 70 : 400);
        // Lines of one goods item in one bill may come in either order.
        const auto ordered = [](const DataTable& t) {
            const int billNo = t.columnIndex("BillNo"), goods = t.columnIndex("Goods_no");
            QStringList keys, rows;
            for (const QVariantList& row : t.rows) {
                keys << row.value(billNo).toString() + u'/' + row.value(goods).toString();
                QStringList cells;
                for (const QVariant& v : row)
                    cells << v.toString();
                rows << cells.join(u'|');
            }
            rows.sort();
            return std::pair{keys, rows};
        };
        EXPECT_EQ(ordered(streamed), ordered(whole.result()));
    }
}

TEST_P(ReportStreamTest, HeaderClickReadsAgainInThatOrder) {
    const qsizetype all = wholeList().rows.size();
    ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
    window.show();
    window.runReport();
    settle(window);
    QTableView* grid = window.grid();
    const int qty = columnOf(grid, "数量");
    QHeaderView* header = grid->horizontalHeader();

    // Ascending, then descending: the largest quantity is the last line the
    // statement reads, so only a new read can show it first.
    window.controller().setBackgroundFetch(false);
    // The first click sorts ascending and the second sorts descending by quantity. With the
    // background fetch off, the new read holds one batch.
    Q_EMIT header->sectionClicked(qty);
    Q_EMIT header->sectionClicked(qty);
    EXPECT_TRUE(window.controller().sortDescending());
    EXPECT_EQ(grid->model()->rowCount(), kBatch);
    EXPECT_EQ(cell(grid, 0, qty), "1299");
    EXPECT_EQ(cell(grid, 1, qty), "1298");
    window.controller().setBackgroundFetch(true);
    // fetchMore is called directly until the controller stops fetching, with no event loop
    // involved.
    while (window.controller().fetching())
        window.controller().fetchMore();
    ASSERT_EQ(grid->model()->rowCount(), all);
    EXPECT_EQ(cell(grid, int(all) - 1, qty), "1");
    // Equal values keep bill-number order.
    Q_EMIT header->sectionClicked(columnOf(grid, "单价"));
    settle(window);
    const int billNo = columnOf(grid, "单据号");
    QStringList bills;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (cell(grid, r, columnOf(grid, "单价")) == "2.50")
            bills << cell(grid, r, billNo);
    ASSERT_EQ(bills.size(), kBills * 5);
    QStringList sorted = bills;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bills, sorted);
    // By a name the grid computes: the database orders by the name itself.
    Q_EMIT header->sectionClicked(columnOf(grid, "货品名称"));
    settle(window);
    const QStringList names = [&] {
        QStringList n;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            n << cell(grid, r, columnOf(grid, "货品名称"));
        return n;
    }();
    QStringList namesSorted = names;
    // The names must already be in non-decreasing order. A stable sort of a sorted list leaves it
    // unchanged.
    std::stable_sort(namesSorted.begin(), namesSorted.end());
    EXPECT_EQ(names, namesSorted);
}

TEST_P(ReportStreamTest, ClosingOrCancellingDuringTheFetchIsClean) {
    {
        // This window lives on the stack and is destroyed at the end of the block while it is
        // still fetching.
        ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
        window.show();
        window.controller().setBackgroundFetch(false);
        window.runReport();
        ASSERT_TRUE(window.controller().fetching());
        // Stopping keeps the rows already shown, ends fetching, and states the cancellation in the
        // status.
        window.stopFetchButton()->click();
        EXPECT_FALSE(window.controller().fetching());
        EXPECT_EQ(window.grid()->model()->rowCount(), kBatch) << "the rows shown stay";
        EXPECT_EQ(window.fetchStatus()->text(), QStringLiteral("已显示 20 行，已取消读取其余的行"));
    }
    // The second window deletes itself on close, and it is closed in the middle of a fetch.
    auto* window = new ReportWindow(*context, *reportDef("TFrmXSFHMXB"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->runReport();
    ASSERT_TRUE(window->controller().fetching());
    QPointer<ReportWindow> alive(window);
    window->close();
    QCoreApplication::processEvents();
    // processEvents does not run deferred deletes from here. Delivering them explicitly lets the
    // QPointer show that the window really was deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // The company is still there to write to.
    runSql(db(), "UPDATE goods SET Goods_name = '螺丝刀' WHERE Goods_no = 'G01'");
}

TEST_P(ReportStreamTest, ExportWritesEveryRowAndACancelLeavesNoFile) {
    const DataTable whole = wholeList();
    const qsizetype all = whole.rows.size();
    ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
    window.show();
    // With the background fetch off, the grid holds only 20 rows. The export therefore has to read
    // the rest from the database itself.
    window.controller().setBackgroundFetch(false);
    window.runReport();
    ASSERT_EQ(window.grid()->model()->rowCount(), kBatch);
    QTemporaryDir folder;
    const QString path = folder.filePath("销售明细.xlsx");
    // The chooser returns a name with no extension. The export writes it with ".xlsx" appended, as
    // the existence check on the path shows.
    window.setFileChooser([&] { return folder.filePath("销售明细"); });
    window.exportData();
    ASSERT_TRUE(QFile::exists(path));
    const import::Sheet sheet = import::readSheet(path);
    ASSERT_EQ(sheet.rows.size(), all) << "every row, not only those the grid holds";
    // The sheet's column count follows the controller's export columns, not the columns of the
    // grid.
    EXPECT_EQ(sheet.header.size(), window.controller().exportColumns().size());
    const int qty = int(sheet.header.indexOf("数量"));
    const int billNo = int(sheet.header.indexOf("单据号"));
    ASSERT_GE(qty, 0);
    ASSERT_GE(billNo, 0);
    QStringList bills, quantities;
    for (const import::SheetRow& row : sheet.rows) {
        bills << row.cells.value(billNo);
        quantities << row.cells.value(qty);
    }
    QStringList expectedBills;
    for (int r = 0; r < whole.rows.size(); ++r)
        expectedBills << whole.value(r, "BillNo").toString();
    EXPECT_EQ(bills, expectedBills);
    EXPECT_TRUE(quantities.contains("1299"));
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Info).value(0),
              QStringLiteral("已导出 %1 行数据到 %2").arg(all).arg(QDir::toNativeSeparators(path)));

    // Cancelled at its first batch: the old file is gone only if replaced; a new name is never written.
    const QString other = folder.filePath("取消.xlsx");
    window.setFileChooser([&] { return other; });
    // The timer fires once the export starts processing events. If a progress dialog named
    // "streamProgress" exists by then, it cancels that dialog at the first batch.
    QTimer::singleShot(0, &window, [&] {
        if (auto* progress = window.findChild<QProgressDialog*>("streamProgress"))
            progress->cancel();
    });
    window.exportData();
    // A cancelled export leaves neither the target file nor its ".part" file, and only the earlier
    // export remains in the folder.
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(other + ".part"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"销售明细.xlsx"});
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Info).value(1),
              QStringLiteral("导出已取消，没有写入文件 %1").arg(QDir::toNativeSeparators(other)));
}

TEST_P(ReportStreamTest, PrintReadsEveryRowAndCanBeCancelled) {
    const DataTable whole = wholeList();
    ReportWindow window(*context, *reportDef("TFrmXSFHMXB"));
    window.show();
    window.controller().setBackgroundFetch(false);
    window.runReport();
    QElapsedTimer t;
    t.start();
    // The totals are awaited first, so the total label compared below has been computed.
    while (window.controller().totalsPending() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window.grid()->model()->rowCount(), kBatch);
    // The print data is read with the grid still holding 20 rows, so its "DBPipelineD" source must
    // contain every row from the database.
    const std::optional<layout::ReportData> data = window.readPrintData();
    ASSERT_TRUE(data);
    const layout::DataSource& lines = data->sources.value("DBPipelineD");
    ASSERT_EQ(lines.rowCount(), whole.rows.size());
    for (int r : {0, kBatch, int(whole.rows.size()) - 1}) {
        EXPECT_EQ(lines.value(r, "BillNo"), whole.value(r, "BillNo"));
        EXPECT_EQ(lines.value(r, "Qty"), whole.value(r, "Qty"));
    }
    EXPECT_EQ(data->labels.value(layout::totalLabel("Qty")), whole.total("Qty"));

    // With the progress dialog cancelled, readPrintData returns an empty optional rather than
    // partial data.
    QTimer::singleShot(0, &window, [&] {
        if (auto* progress = window.findChild<QProgressDialog*>("streamProgress"))
            progress->cancel();
    });
    EXPECT_FALSE(window.readPrintData());
}

QV_INSTANTIATE_FOR_ENGINES(ReportStreamTest);

} // namespace
} // namespace qv::test
