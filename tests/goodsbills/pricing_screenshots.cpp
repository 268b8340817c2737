// Pictures of the price recall and of a report without the cost rights, for
// a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" pricing_screenshots <folder>
// writes delivery-last-price.png (a delivery line that took the customer's
// last price), delivery-price-history.png (the F8 list of past prices) and
// report-without-cost.png (the sales detail list of a clerk without
// "查看成本和毛利" and "查看进价") and
// purchase-summary-without-purchase-price.png (the same clerk's purchase
// summary: quantities only).

#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "reports/reportdef.h"
#include "reports/ui/reportwindow.h"
#include "security/columnrights.h"
#include "security/operator_rows.h"
#include "support/screenshots.h"
#include "support/scripted_pick_ui.h"
#include "support/seeding.h"
#include "support/test_database.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QSqlField>

namespace {

// One warehouse, one customer on the 批发价 price level, one supplier and three goods, then a receipt
// and three deliveries that build a price history for K001.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓')");
    runSql(db,
           "INSERT INTO Cust (Cust_No, Cust_Name, PriceLevel) VALUES ('K001', '华联商场有限公司', '批发价')");
    runSql(db, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S001', '宏达五金厂')");
    const char* goods[][7] = {
        {"A1001", "不锈钢羊角锤", "500g", "把", "28.5", "24", "19.2"},
        {"B2001", "LED节能灯泡", "9W E27", "只", "12.8", "11", "7.35"},
        {"C3001", "电工绝缘胶带", "18mm×10m", "卷", "3.5", "0", "1.8"},
    };
    // Price and WholesalePrice come from the table; AvgPrice and StockSum start at 0. C3001 has a
    // wholesale price of 0.
    for (const auto& g : goods)
        runSql(
            db,
            "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, WholesalePrice, AvgPrice, "
            "StockSum) VALUES (:no, :name, :spec, :unit, :price, :level, 0, 0)",
            {{"no", g[0]}, {"name", g[1]}, {"spec", g[2]}, {"unit", g[3]}, {"price", g[4]}, {"level", g[5]}});
    using qv::test::seedGoodsBill;
    // A receipt from S001 of all three goods, which puts them into stock for the deliveries after
    // it.
    seedGoodsBill(db, {"CG2026020300010001",
                       "01",
                       "S001",
                       {},
                       false,
                       {},
                       {{"A1001", 200, 19.2, 0}, {"B2001", 500, 7.35, 0}, {"C3001", 800, 1.8, 0}}});
    // Three earlier deliveries of A1001 to K001, at 25, then 26 with discount 0.95, then 25.5 on
    // 2026-03-09; these are the past prices the F8 list shows.
    seedGoodsBill(db, {"FH2026021800010001", "01", "K001", {}, false, {}, {{"A1001", 10, 25, 0}}});
    seedGoodsBill(db, {"FH2026030200010001",
                       "01",
                       "K001",
                       {},
                       false,
                       {},
                       {{"A1001", 6, 26, 0, 0.95}, {"B2001", 100, 10.5, 0}}});
    seedGoodsBill(db, {"FH2026030900010001", "01", "K001", {}, false, {}, {{"A1001", 12, 25.5, 0}}});
    // All four bills are posted as of 2026-03-09, before the fixed clock date set below.
    qv::test::postSeededBills(
        db, {"CG2026020300010001", "FH2026021800010001", "FH2026030200010001", "FH2026030900010001"},
        QDate(2026, 3, 9));
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // The output folder is the first argument or the working directory, created if it is missing.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    // A fixed clock makes the new bill's number and dates the same on every run; the empty value
    // at the end resets it.
    qv::setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::test::PrintedDialogs dialogs;
    qv::MainValues values;
    values.PostRight = values.UnpostRight = true;
    qv::test::ScriptedPickUi picks;
    {
        qv::LoginContext login;
        login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
        qv::AppContext context{*data, login, dialogs};
        qv::GoodsBillWindow window(context, values, *qv::billTypeByPrefix("FH"),
                                   qv::GoodsBillWindow::Mode::Editor, nullptr, &picks);
        window.resize(1100, 640);
        qv::GoodsBillController& bill = window.controller();
        bill.addBill();
        // Each queued pick is the answer to the pick dialog opened by the next call.
        picks.ok(qv::test::codeRow("Stock_no", "01"));
        bill.pickWarehouse();
        picks.ok(qv::test::codeRow("Cust_No", "K001"));
        bill.pickPartner();
        bill.scanBarcode("B2001");
        bill.setLineText(bill.currentLine(), "Qty", "50");
        bill.scanBarcode("A1001");
        bill.setLineText(bill.currentLine(), "Qty", "8");
        // This picture shows the lines with the prices they got when scanned, before any recall
        // from the history.
        qv::test::saveScreenshot(window, folder + "/delivery-level-price.png");
        QMenu* history = window.priceHistoryMenu();
        history->popup(window.mapToGlobal(QPoint(420, 300)));
        qv::test::saveScreenshot(*history, folder + "/delivery-price-history.png");
        // Triggering the first history entry puts that past price on the current line, the A1001
        // line scanned last; the picture after it shows the recalled price.
        history->actions().first()->trigger();
        history->close();
        qv::test::saveScreenshot(window, folder + "/delivery-last-price.png");
    }
    {
        // Operator 0002 is added with the cost and purchase-price right constants, and both
        // reports below run under that login.
        qv::test::addOperator(data->cntRemote(), "0002", "王店员", "",
                              {qv::kViewCostRight, qv::kViewPurchasePriceRight});
        qv::LoginContext login;
        login.SetLoginContext("0002", "王店员", "系统默认", "测试贸易公司", "北京路1号", "", "");
        qv::AppContext context{*data, login, dialogs};
        qv::ReportWindow report(context, *qv::reportDef("TFrmXSFHMXB"));
        report.resize(1200, 520);
        // February to March 2026 covers every seeded bill, from the receipt of 2026-02-03 to the
        // last delivery of 2026-03-09.
        report.dateFrom()->setDate({2026, 2, 1});
        report.dateTo()->setDate({2026, 3, 31});
        report.action("run")->trigger();
        qv::test::saveScreenshot(report, folder + "/report-without-cost.png");
        // The purchase summary is run for the same clerk over the same dates.
        qv::ReportWindow purchases(context, *qv::reportDef("TFrmCGJHHZTJB"));
        purchases.resize(1000, 420);
        purchases.dateFrom()->setDate({2026, 2, 1});
        purchases.dateTo()->setDate({2026, 3, 31});
        purchases.action("run")->trigger();
        qv::test::saveScreenshot(purchases, folder + "/purchase-summary-without-purchase-price.png");
    }
    qv::setFixedDateTimeForTests({});
    return 0;
}
