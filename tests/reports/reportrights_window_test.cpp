// The operator's rights hold on every way a report window opens another one:
// a double click from a summary into its detail, "单据" into a bill's query
// window. The target of a withheld right does not open and the main window's
// no-right message is shown; with the right the same path opens it.
#include "analysis_fixture.h"
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "goodsbills/ui/goodsbillwindows.h"
#include "mainwindow/ui/mainwindow.h"
#include "moneybills/ui/moneybillwindows.h"
#include "report_fixture.h"
#include "reports/ui/analysiswindows.h"
#include "reports/ui/documentsearchwindow.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/reportwindows.h"
#include "security/operator_rows.h"
#include "security/securitycomponent.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QTableView>

namespace qv::test {
namespace {

// Each refused opening is expected to record exactly this text among the dialog texts. The tests
// compare the recorded texts against it verbatim, so any change in wording has to be made here as
// well.
const QString kNoRight = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");

// Each test builds a fresh main window for a new operator. SetUp registers the goods-bill,
// money-bill, report and analysis windows, so that opening a window by key and every drill path
// below have targets to open.
class ReportRightsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // The clock is fixed at 2027-01-10 09:00, so the date range set below on always-dated
        // windows covers the seeded bills whatever the real date is.
        setFixedDateTimeForTests(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
        seedAnalysisCompany(db());
        registerGoodsBillWindows();
        registerMoneyBillWindows();
        registerReportWindows();
        registerAnalysisWindows();
    }
    void TearDown() override {
        // The main window is destroyed first, before the clock is reset and before the engine's
        // own teardown, while the connection its security component was pointed at still exists.
        window.reset();
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // A shown main window of a new operator lacking the named rights.
    MainWindow& mainWindowWithout(const QStringList& rights) {
        // The previous main window refers to the login, security component and context that are
        // replaced just below. Destroying it first keeps it from outliving them.
        window.reset();
        // Ids are "09" followed by the counter padded to two digits: the first call gives "0901",
        // the second "0902". Each case thus gets a new operator, and rights withheld in one pass
        // never carry into the next.
        const QString id = QStringLiteral("09%1").arg(++operators_, 2, 10, QLatin1Char('0'));
        addOperator(db(), id, "张会计", "", rights);
        // A login is set once: each operator gets its own.
        login = std::make_unique<LoginContext>();
        login->SetLoginContext(id, "张会计", "系统默认", "测试公司", "", "", "");
        // The security component uses the same connection and logs in as the same id, so right
        // checks read the operator row that was just added.
        security = std::make_unique<SecurityComponent>();
        security->setDatabaseConnection(data().connectionName());
        security->setLogin(id, "张会计", "系统默认", "");
        // The context binds the shared dialogs, so every message a refused path shows is recorded
        // there for the checks.
        context = std::make_unique<AppContext>(AppContext{data(), *login, dialogs});
        window = std::make_unique<MainWindow>(*context, *security);
        window->show();
        return *window;
    }

    // Only visible top-level widgets whose windowKey property equals the key are counted. A window
    // that was refused, or was opened and then hidden, adds nothing.
    static int openWindowsOf(const QString& key) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->property("windowKey").toString() == key ? 1 : 0;
        return n;
    }

    // Closes every top-level widget that carries a windowKey. It then delivers the pending
    // deferred deletes, so windows that delete themselves on close are gone before the next pass
    // counts.
    static void closeAllOpened() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->property("windowKey").toString().isEmpty())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The members are declared in dependency order and destroyed in reverse: the main window goes
    // first, then the context, security component and login, and the dialogs go last. Each object
    // is therefore destroyed after everything that refers to it.
    RecordingDialogs dialogs;
    std::unique_ptr<LoginContext> login;
    std::unique_ptr<SecurityComponent> security;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
    int operators_ = 0;
};

TEST_P(ReportRightsTest, DrillDownAndBillPathsHoldTheTargetsRight) {
    // DoubleClick calls openRow on the chosen row. BillButton makes that row current in the grid,
    // then triggers the "bill" action.
    enum class Path { DoubleClick, BillButton };
    struct Case {
        QString source;
        QString picks;   // "filter=code" the source needs for a run, comma separated
        QString rowBill; // the row to use: the first whose bill number starts so; empty: row 0
        Path path;
        QString target;
        QString right; // withheld: the target's, not the source's
    };
    const QList<Case> cases = {
        {"TFrmCGJHHZTJB", {}, {}, Path::DoubleClick, "TFrmCGJHMXB", "CGJHMX"},
        {"TFrmCGTHHZTJB", {}, {}, Path::DoubleClick, "TFrmCGJHMXB", "CGJHMX"},
        {"TFrmXSFHHZTJB", {}, {}, Path::DoubleClick, "TFrmXSFHMXB", "XSFHMX"},
        {"TFrmXSTHHZTJB", {}, {}, Path::DoubleClick, "TFrmXSFHMXB", "XSFHMX"},
        {"TFrmSKBillHZTJB", {}, {}, Path::DoubleClick, "TFrmYSZKMXZ", "N42"},
        {"TFrmFKBillHZTJB", {}, {}, Path::DoubleClick, "TFrmYFZKMXZ", "N73"},
        {"TFrmCGJHMXB", {}, "CG", Path::BillButton, "TFrmCGJHBillCX", "N20"},
        {"TFrmCGJHMXB", {}, "CT", Path::DoubleClick, "TFrmCGTHBillCX", "N27"},
        {"TFrmXSFHMXB", {}, "FH", Path::BillButton, "TFrmXSFHBillCX", "N21"},
        {"TFrmSKMXB", {}, "SK", Path::BillButton, "TFrmSkBillCX", "N50"},
        {"TFrmFKMXB", {}, "FK", Path::DoubleClick, "TFrmFkBillCX", "N67"},
        {"TFrmCKHPMXZ", "0=S1,1=G02", "LL", Path::BillButton, "TFrmLLBillCX", "N501"},
        {"TFrmYSZKMXZ", "0=K1", "SK", Path::BillButton, "TFrmSkBillCX", "N50"},
        {"TFrmYFZKMXZ", "0=P1", "CG", Path::DoubleClick, "TFrmCGJHBillCX", "N20"},
    };
    // Each case runs twice: first with the target's right withheld, then granted. Each run has its
    // own operator and its own main window.
    for (const Case& k : cases) {
        for (const bool withheld : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 -> %2 %3")
                             .arg(k.source, k.target, withheld ? "withheld" : "granted")
                             .toStdString());
            MainWindow& main = mainWindowWithout(withheld ? QStringList{k.right} : QStringList{});
            // The cast gives null if the key opened nothing or opened a window that is not a
            // report window, and the assertion then ends the pass.
            auto* source = qobject_cast<ReportWindow*>(main.openWindowByKey(k.source));
            ASSERT_NE(source, nullptr);
            // Always-dated windows (date edits but no date box) get 2026-11-01 to 2027-01-10,
            // which covers the seeded bills. Windows that do have a box keep their defaults.
            if (source->dateFrom() && !source->dateBox()) {
                source->dateFrom()->setDate({2026, 11, 1});
                source->dateTo()->setDate({2027, 1, 10});
            }
            // "0=S1,1=G02" becomes setFilterCode(0, "S1") and setFilterCode(1, "G02"), set on the
            // controller without any dialog. An empty picks string makes no calls at all.
            for (const QString& pick : k.picks.split(u',', Qt::SkipEmptyParts))
                source->controller().setFilterCode(pick.section(u'=', 0, 0).toInt(), pick.section(u'=', 1));
            source->action("run")->trigger();
            int row = 0;
            if (!k.rowBill.isEmpty()) {
                const DataTable& result = source->controller().result();
                const int at = result.columnIndex("BillNo");
                // The row starts at -1, so a prefix that matches no bill number fails the
                // assertion below instead of silently using row 0. The loop stops at the first
                // match.
                row = -1;
                for (int r = 0; r < result.rows.size() && row < 0; ++r)
                    if (result.rows[r].value(at).toString().startsWith(k.rowBill))
                        row = r;
            }
            ASSERT_GE(row, 0);
            // Both paths act on the grid rather than on the result, so the chosen row must exist
            // in the view's model.
            ASSERT_LT(row, source->grid()->model()->rowCount());
            // Earlier messages are cleared, so the check below sees only what the opening path
            // itself showed.
            dialogs.clear();
            if (k.path == Path::BillButton) {
                source->grid()->setCurrentIndex(source->grid()->model()->index(row, 0));
                source->action("bill")->trigger();
            } else {
                source->openRow(row);
            }
            // A granted operator sees exactly one target window. A refused operator sees none, and
            // sees only the no-right message.
            EXPECT_EQ(openWindowsOf(k.target), withheld ? 0 : 1);
            EXPECT_EQ(dialogs.texts(), withheld ? QStringList{kNoRight} : QStringList{});
            closeAllOpened();
        }
    }
}

TEST_P(ReportRightsTest, ASearchWindowOpensABillOnlyWithItsRight) {
    for (const bool withheld : {true, false}) {
        SCOPED_TRACE(withheld ? "withheld" : "granted");
        MainWindow& main = mainWindowWithout(withheld ? QStringList{"N21"} : QStringList{});
        auto* search = qobject_cast<DocumentSearchWindow*>(main.openWindowByKey("TFrmSearchXSFHTHD"));
        ASSERT_NE(search, nullptr);
        search->action("run")->trigger(); // every delivery and return
        ASSERT_GT(search->grid()->model()->rowCount(), 0);
        search->grid()->setCurrentIndex(search->grid()->model()->index(0, 0));
        dialogs.clear();
        // The QPointer is null when nothing was opened. It would also become null if the opened
        // window were deleted.
        const QPointer<QWidget> opened = search->openCurrentBill();
        EXPECT_EQ(opened.isNull(), withheld);
        EXPECT_EQ(openWindowsOf("TFrmXSFHBillCX"), withheld ? 0 : 1);
        EXPECT_EQ(dialogs.texts(), withheld ? QStringList{kNoRight} : QStringList{});
        closeAllOpened();
    }
}

TEST_P(ReportRightsTest, ASourceSharingTheTargetsRightDoesNotOpenEither) {
    // The stock windows share one right: the withheld operator never reaches
    // the overview, so its drill into the stock ledger cannot be the way in.
    MainWindow& main = mainWindowWithout({"N5"});
    EXPECT_EQ(main.openWindowByKey("TFrmCKSFYLB"), nullptr);
    // The same window is opened through the registry directly, bypassing the main window's menu
    // path. Each of the two refusals records one message.
    EXPECT_EQ(openWindow("TFrmCKHPMXZ", WindowHost{*context, main.values(), &main}), nullptr)
        << "the registry itself refuses";
    EXPECT_EQ(dialogs.texts(), (QStringList{kNoRight, kNoRight}));
}

QV_INSTANTIATE_FOR_ENGINES(ReportRightsTest);

} // namespace
} // namespace qv::test
