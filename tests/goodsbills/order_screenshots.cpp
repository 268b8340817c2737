// Pictures of the order windows, a clerk's day with orders:
//     xvfb-run -a -s "-screen 0 1600x1000x24" order_screenshots <folder>
// a sales order of two goods, a delivery of part of it through "引用订单",
// the execution report with what is open, and "补货建议" with the purchase
// order it made.

#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/orderlinesdialog.h"
#include "goodsbills/ui/replenishmentwindow.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "reports/orderdefs.h"
#include "reports/ui/reportwindow.h"
#include "support/screenshots.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDir>
#include <QSqlField>
#include <QTest>
#include <iostream>

namespace {

// Fills a fresh database with one warehouse, one customer, one supplier and four goods. Each goods
// row gets a StockSum of 240 and a matching CKMXZ balance row for warehouse 01, so the later bills
// have stock to move.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓')");
    runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K001', '华联商场有限公司')");
    runSql(db, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S001', '宏达五金制品厂')");
    // Columns for each goods: code, name, spec, unit, price, the value bound to AvgPrice, then the
    // two values bound to StockMin and StockMax. C3002 has both of those at zero.
    const char* goods[][8] = {
        {"A1001", "不锈钢羊角锤", "500g", "把", "28.5", "19.2", "50", "200"},
        {"B2001", "LED节能灯泡", "9W E27", "只", "12.8", "7.35", "200", "600"},
        {"C3001", "电工绝缘胶带", "18mm×10m", "卷", "3.5", "1.8", "300", "800"},
        {"C3002", "PVC电线管", "Φ20 3m", "根", "6.4", "4.15", "0", "0"},
    };
    for (const auto& g : goods) {
        runSql(db,
               "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, StockSum, "
               "StockMin,"
               " StockMax) VALUES (:no, :name, :spec, :unit, :price, :avg, 240, :min, :max)",
               {{"no", g[0]},
                {"name", g[1]},
                {"spec", g[2]},
                {"unit", g[3]},
                {"price", g[4]},
                {"avg", g[5]},
                {"min", g[6]},
                {"max", g[7]}});
        // The balance row has opening and closing quantities of 240 and no stock-in or stock-out,
        // so it agrees with the StockSum written just above.
        runSql(
            db,
            "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty)"
            " VALUES (:d, '当前余额', :g, '01', 240, 240, 0, 0)",
            {{"d", QDate(2026, 12, 1)}, {"g", g[0]}});
    }
}

} // namespace

// Builds one SQLite database and runs a clerk's sequence through the real windows. After each step
// it saves a screenshot into the folder given as the first argument, or into the current
// directory, creating the folder if needed. It returns 1 if the delivery finds no open order
// lines.
int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Installed as an event filter on the application itself, so it sees the events of every
    // widget the windows create.
    app.installEventFilter(new qv::EnterMovesFocus(&app));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};
    qv::MainValues values;
    // Both rights are set so that postBill can approve the order and post the delivery.
    values.PostRight = values.UnpostRight = true;
    qv::test::ScriptedPickUi picks;
    // The due dates are relative to the current day, so one order line is overdue by three days
    // and the other is not, whenever the program runs.
    const QString overdue = QDate::currentDate().addDays(-3).toString("yyyy-MM-dd");
    const QString later = QDate::currentDate().addDays(10).toString("yyyy-MM-dd");

    // A sales order of two goods, one of them due three days ago, approved.
    qv::GoodsBillWindow order(context, values, *qv::billTypeByPrefix("XD"), qv::GoodsBillWindow::Mode::Editor,
                              nullptr, &picks);
    qv::GoodsBillController& o = order.controller();
    o.addBill();
    // picks.ok queues the row that the next pick takes, so each ok must come right before its
    // pickWarehouse or pickPartner call.
    picks.ok(qv::test::codeRow("Stock_no", "01"));
    o.pickWarehouse();
    picks.ok(qv::test::codeRow("Cust_No", "K001"));
    o.pickPartner();
    o.scanBarcode("A1001");
    o.setLineText(o.currentLine(), "Qty", "120");
    o.setLineText(o.currentLine(), "DueDate", overdue);
    o.scanBarcode("B2001");
    o.setLineText(o.currentLine(), "Qty", "300");
    o.setLineText(o.currentLine(), "ZheKou", "0.95");
    o.setLineText(o.currentLine(), "DueDate", later);
    o.saveBill();
    o.postBill();
    qv::test::saveScreenshot(order, folder + "/1-sales-order.png");

    // A delivery of part of it through "引用订单".
    qv::GoodsBillWindow delivery(context, values, *qv::billTypeByPrefix("FH"),
                                 qv::GoodsBillWindow::Mode::Editor, nullptr, &picks);
    qv::GoodsBillController& d = delivery.controller();
    d.addBill();
    picks.ok(qv::test::codeRow("Stock_no", "01"));
    d.pickWarehouse();
    picks.ok(qv::test::codeRow("Cust_No", "K001"));
    d.pickPartner();
    qv::test::saveScreenshot(delivery, folder + "/2-delivery-new.png");
    // openOrderLines gives no value when the customer has no open order line, and then the rest of
    // the sequence cannot run.
    const auto open = d.openOrderLines();
    if (!open)
        return 1;
    // The dialog is built directly, not through the window's button, so that it can be captured
    // before its choice is taken into the delivery.
    qv::OrderLinesDialog choose(*open, data->lookups(), &delivery);
    qv::test::saveScreenshot(choose, folder + "/3-reference-order.png");
    d.addOrderLines(choose.chosen());
    choose.hide();
    // Lowers the delivered quantities to 80 of the 120 A1001 and 100 of the 300 B2001, which
    // leaves both order lines partly open.
    for (int row = 0; row < d.lineCount(); ++row) {
        d.setCurrentLine(row);
        d.setLineText(row, "Qty", d.line(row).value("Goods_no").toString() == "A1001" ? "80" : "100");
    }
    d.saveBill();
    d.postBill();
    qv::test::saveScreenshot(delivery, folder + "/4-delivery-posted.png");

    // Reloading the order shows its state after the delivery was posted.
    o.showBill(o.billNo());
    qv::test::saveScreenshot(order, folder + "/5-sales-order-partly.png");

    // What is open, the overdue line marked.
    qv::ReportWindow report(context, *qv::reportDef("TFrmXSDDZXQK"));
    report.applyDrill(qv::DrillRequest{"TFrmXSDDZXQK", false, {}, {}, 1, {}, {}, {}});
    report.resize(1200, 420);
    qv::test::saveScreenshot(report, folder + "/6-execution-report.png");

    // Replenishment: stock plus purchase orders less sales orders against the limits.
    qv::ReplenishmentWindow replenish(context);
    qv::test::saveScreenshot(replenish, folder + "/7-replenishment.png");
    // createOrder saves a purchase order built from the suggestions and returns its number, which
    // the CD window then loads for the last picture.
    const QString purchase = replenish.createOrder();
    qv::GoodsBillWindow cd(context, values, *qv::billTypeByPrefix("CD"), qv::GoodsBillWindow::Mode::Editor,
                           nullptr, &picks);
    cd.showBill(purchase);
    qv::test::saveScreenshot(cd, folder + "/8-purchase-order.png");
    return 0;
}
