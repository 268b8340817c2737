// The home page in the real main window on the offscreen platform: shown
// after login with the small company's figures, tiles opening their windows,
// the oldest unposted bill opened in its bill window, and the operator's
// rights hiding the tiles of windows he may not open.
#include "analysis_fixture.h"
#include "app/mainwindowparts.h"
#include "app/windows.h"
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/ui/windowregistry.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "mainwindow/ui/mainwindow.h"
#include "reports/ui/homepage.h"
#include "security/operator_rows.h"
#include "security/securitycomponent.h"
#include "support/recording_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

namespace qv::test {
namespace {

class HomePageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedAnalysisCompany(db());
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 26), QTime(10, 30)));
        registerAllWindows();
    }
    void TearDown() override {
        window.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // The main window of operator "0002" without the named rights, shown,
    // its home page read.
    HomePage& homeFor(const QStringList& withoutRights) {
        addOperator(db(), "0002", "王经理", "", withoutRights);
        login.SetLoginContext("0002", "王经理", "系统默认", "测试公司", "", "", "");
        security.setDatabaseConnection(data().connectionName());
        security.setLogin("0002", "王经理", "系统默认", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        window = std::make_unique<MainWindow>(*context, security);
        HomePage* page = installHomePage(*window, *context);
        window->resize(1366, 768);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->isRefreshing() && !page->figures().today.isNull(); }, 10000));
        return *page;
    }

    static QStringList shownTiles(HomePage& page) {
        QStringList keys;
        for (const char* key :
             {"todaySales", "todayProfit", "monthSales", "monthProfit", "receivables", "payables", "alarm", "unposted"})
            if (page.tile(key)->isVisible())
                keys << key;
        return keys;
    }

    static QWidget* topWindowTitled(const QString& title) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().remove(u' ') == title)
                return w;
        return nullptr;
    }

    LoginContext login;
    SecurityComponent security;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
};

TEST_P(HomePageTest, ShowsTheFiguresAfterLoginAndTilesOpenTheirWindows) {
    HomePage& page = homeFor({});
    EXPECT_TRUE(window->homePageShown());
    EXPECT_EQ(shownTiles(page).size(), 8);
    // The 26th: a return of 10.00; December so far 157.98 net; November none.
    EXPECT_EQ(page.tile("todaySales")->figureText(), "-10.00");
    EXPECT_EQ(page.tile("todayProfit")->figureText(), "-6.00");
    EXPECT_EQ(page.tile("monthSales")->figureText(), "157.98");
    EXPECT_TRUE(page.tile("monthSales")->noteText().contains("上月 0.00")) << page.tile("monthSales")->noteText().toStdString();
    EXPECT_EQ(page.tile("unposted")->figureText(), "4 张");
    EXPECT_TRUE(page.chartBox()->isVisible());
    ASSERT_EQ(page.topGoodsTable()->rowCount(), 2);
    EXPECT_EQ(page.topGoodsTable()->item(0, 2)->text(), "螺丝刀");
    EXPECT_EQ(page.topGoodsTable()->item(0, 4)->text(), "106.98");

    page.tile("alarm")->click();
    EXPECT_NE(topWindowTitled("库存报警查询"), nullptr);
    page.tile("receivables")->click();
    EXPECT_NE(topWindowTitled("应收帐款汇总统计"), nullptr);

    // The oldest unposted delivery in the delivery window, ready to post.
    QPointer<QWidget> bill = page.openUnposted("FH");
    ASSERT_TRUE(bill);
    auto* goodsBill = dynamic_cast<GoodsBillWindow*>(bill.data());
    ASSERT_NE(goodsBill, nullptr);
    EXPECT_EQ(goodsBill->controller().header().value("BillNo").toString(), "FH2026120500010001");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // Another group's buttons replace the page; "首页" brings it back, read anew.
    window->chooseSideItem("销售管理");
    EXPECT_FALSE(window->homePageShown());
    runSql(db(), "UPDATE CRBillM SET PostFlag = '已记帐' WHERE BillNo = 'CG2026120200010002'");
    window->chooseSideItem("首页");
    EXPECT_TRUE(window->homePageShown());
    EXPECT_TRUE(QTest::qWaitFor([&page] { return page.tile("unposted")->figureText() == "3 张"; }, 10000));
}

TEST_P(HomePageTest, RightsHideTheTilesOfWindowsTheOperatorMayNotOpen) {
    // No sales analyses (N33) and no receivables (N42): their tiles, the
    // chart and the best sellers go; the rest close up.
    HomePage& page = homeFor({"N33", "N42"});
    EXPECT_EQ(shownTiles(page), (QStringList{"payables", "alarm", "unposted"}));
    EXPECT_FALSE(page.chartBox()->isVisible());
    EXPECT_FALSE(page.topGoodsTable()->isVisible());
}

TEST_P(HomePageTest, ScreenshotsAtTheUsualScreenSizes) {
    HomePage& page = homeFor({});
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        // QUORVEL_SCREENSHOTS=<folder> keeps the pictures for a look.
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QStringLiteral("%1/home-%2x%3.png").arg(folder).arg(size.width()).arg(size.height()));
        // Every tile's figure fits its tile.
        for (const char* key : {"todaySales", "monthSales", "receivables", "unposted"}) {
            HomeTile* tile = page.tile(key);
            const QLabel* figure = tile->findChildren<QLabel*>().value(1);
            ASSERT_NE(figure, nullptr);
            EXPECT_LE(figure->sizeHint().width(), tile->width()) << key;
        }
    }
}

} // namespace

QV_INSTANTIATE_FOR_ENGINES(HomePageTest);

} // namespace qv::test
