// Pictures of the bill window for a look at it on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" goodsbills_screenshots <folder>
// writes sales-delivery.png (a saved delivery with lines) and
// sales-delivery-query.png (the same in its query window) and
// stock-taking.png (a stock-taking being entered) into the folder.

#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "support/screenshots.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QDir>
#include <QSqlField>
#include <QTest>
#include <iostream>

namespace {

// Two warehouses, one customer, one salesman and six goods, each with 500 in stock.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓'), ('02', '东区分仓')");
    runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K001', '华联商场有限公司')");
    runSql(db, "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('Y01', '王小明')");
    const char* goods[][6] = {
        {"A1001", "不锈钢羊角锤", "500g", "把", "28.5", "19.2"},
        {"A1002", "十字螺丝刀套装（六件）", "PH0-PH3", "套", "45", "31.75"},
        {"B2001", "LED节能灯泡", "9W E27", "只", "12.8", "7.35"},
        {"B2002", "五孔墙壁插座", "86型 10A", "个", "16", "9.6"},
        {"C3001", "电工绝缘胶带", "18mm×10m", "卷", "3.5", "1.8"},
        {"C3002", "PVC电线管", "Φ20 3m", "根", "6.4", "4.15"},
    };
    // Each row gives the code, name, spec, unit, price and average price; StockSum is 500 for all.
    for (const auto& g : goods)
        runSql(
            db,
            "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, StockSum) "
            "VALUES (:no, :name, :spec, :unit, :price, :avg, 500)",
            {{"no", g[0]}, {"name", g[1]}, {"spec", g[2]}, {"unit", g[3]}, {"price", g[4]}, {"avg", g[5]}});
    // A balance row in warehouse 01 of 500 for each goods item, matching StockSum.
    for (const auto& g : goods)
        runSql(
            db,
            "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty)"
            " VALUES (:d, '当前余额', :g, '01', 500, 500, 0, 0)",
            {{"d", QDate(2026, 3, 1)}, {"g", g[0]}});
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // The filter is installed for the whole application, so Enter behaves in these windows as it
    // does in use.
    app.installEventFilter(new qv::EnterMovesFocus(&app));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    // A fixed clock makes bill numbers and dates repeatable; it is reset before exit.
    qv::setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};
    qv::MainValues values;
    values.PostRight = values.UnpostRight = true;
    qv::test::ScriptedPickUi picks;

    {
        qv::GoodsBillWindow window(context, values, *qv::billTypeByPrefix("FH"),
                                   qv::GoodsBillWindow::Mode::Editor, nullptr, &picks);
        qv::GoodsBillController& bill = window.controller();
        // The header is filled through the pick UI: each queued row answers the pick call right
        // after it.
        bill.addBill();
        picks.ok(qv::test::codeRow("Stock_no", "01"));
        bill.pickWarehouse();
        picks.ok(qv::test::codeRow("Cust_No", "K001"));
        bill.pickPartner();
        picks.ok(qv::test::codeRow("YeWuYuan_No", "Y01"));
        bill.pickSalesman();
        bill.setAddress("北京市朝阳区建国路88号");
        bill.setRemark("月底前送达");
        // Each line is code, quantity, price and discount; an empty price or discount keeps what
        // the scan filled in.
        const QList<QStringList> lines = {{"A1001", "12", "", "0.95"},
                                          {"A1002", "5", "", ""},
                                          {"B2001", "240", "11.5", "0.9"},
                                          {"B2002", "36", "", ""},
                                          {"C3001", "1200", "3.2", ""}};
        for (const QStringList& line : lines) {
            bill.scanBarcode(line[0]);
            bill.setLineText(bill.currentLine(), "Qty", line[1]);
            if (!line[2].isEmpty())
                bill.setLineText(bill.currentLine(), "Price", line[2]);
            if (!line[3].isEmpty())
                bill.setLineText(bill.currentLine(), "ZheKou", line[3]);
        }
        // The bill is saved before the picture, so it shows a stored delivery rather than one
        // being entered.
        bill.saveBill();
        qv::test::saveScreenshot(window, folder + "/sales-delivery.png");
        // The query window gets no pick UI and loads the saved bill by its number.
        qv::GoodsBillWindow query(context, values, *qv::billTypeByPrefix("FH"),
                                  qv::GoodsBillWindow::Mode::Query);
        query.showBill(bill.billNo());
        qv::test::saveScreenshot(query, folder + "/sales-delivery-query.png");
    }
    {
        qv::GoodsBillWindow window(context, values, *qv::billTypeByPrefix("PD"),
                                   qv::GoodsBillWindow::Mode::Editor, nullptr, &picks);
        qv::GoodsBillController& bill = window.controller();
        bill.addBill();
        picks.ok(qv::test::codeRow("Stock_no", "01"));
        bill.pickWarehouse();
        // Counted quantities against the 500 on the books: two short, one even and one over.
        const QList<QPair<QString, QString>> counted = {
            {"A1001", "498"}, {"B2001", "500"}, {"B2002", "503"}, {"C3002", "487.5"}};
        for (const auto& [code, qty] : counted) {
            bill.scanBarcode(code);
            bill.setLineText(bill.currentLine(), "ShiJiQty", qty);
        }
        // The last line is finished and the cursor put on the third line, B2002, so the picture
        // shows a bill still being entered.
        bill.finishLine();
        bill.setCurrentLine(2);
        qv::test::saveScreenshot(window, folder + "/stock-taking.png");
        // The save comes only after the picture has been taken.
        bill.saveBill();
    }
    qv::setFixedDateTimeForTests({});
    return 0;
}
