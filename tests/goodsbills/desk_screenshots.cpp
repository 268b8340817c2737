// Pictures of the sales desk, for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" desk_screenshots <folder>
// a sales order with its header 交货日期, approved (审核 captions); a
// customer's own prices in "客户价格"; the rebuild window with its choice of
// keeping the orders.

#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "maintenance/ui/rebuildwindow.h"
#include "mainwindow/ui/entermovesfocus.h"
#include "masterdata/ui/custpricewindow.h"
#include "support/screenshots.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QSqlField>
#include <QTableView>
#include <QTest>
#include <iostream>

namespace {

// Seeds one warehouse, one customer with a price level, and four goods whose columns match the
// insert below in order. Empty retail or wholesale text is stored as NULL.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓')");
    runSql(db,
           "INSERT INTO Cust (Cust_No, Cust_Name, PriceLevel) VALUES ('K001', '华联商场有限公司', '批发价')");
    const char* goods[][8] = {
        {"A1001", "不锈钢羊角锤", "500g", "把", "28.5", "19.2", "32", "25"},
        {"B2001", "LED节能灯泡", "9W E27", "只", "12.8", "7.35", "14.5", "11"},
        {"C3001", "电工绝缘胶带", "18mm×10m", "卷", "3.5", "1.8", "", "3"},
        {"C3002", "PVC电线管", "Φ20 3m", "根", "6.4", "4.15", "", ""},
    };
    for (const auto& g : goods) {
        const auto orNull = [](const char* text) {
            // A QVariant built from the double meta type is a typed null, so the bound parameter
            // is NULL rather than zero.
            return *text ? QVariant(QString::fromUtf8(text).toDouble())
                         : QVariant(QMetaType::fromType<double>());
        };
        runSql(db,
               "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, AvgPrice, RetailPrice, "
               "WholesalePrice) VALUES (:no, :name, :spec, :unit, :price, :avg, :retail, :wholesale)",
               {{"no", g[0]},
                {"name", g[1]},
                {"spec", g[2]},
                {"unit", g[3]},
                {"price", g[4]},
                {"avg", g[5]},
                {"retail", orNull(g[6])},
                {"wholesale", orNull(g[7])}});
    }
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    app.installEventFilter(new qv::EnterMovesFocus(&app));
    // The first argument names the output folder, with the current directory as the default;
    // mkpath creates missing parent folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    // The pictures come from a fresh SQLite test database, seeded before any window opens.
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};
    qv::MainValues values;
    // Both rights are set on before the order is posted further down.
    values.PostRight = values.UnpostRight = true;
    qv::test::ScriptedPickUi picks;

    // A customer's own prices: two goods below their level price.
    qv::CustPriceWindow prices(context, nullptr, &picks);
    prices.showRow("K001");
    for (const char* goods : {"A1001", "B2001", "C3001"}) {
        // The scripted pick UI answers the next pick with this goods row, so each add trigger puts
        // one goods on the list.
        picks.ok(qv::test::codeRow("Goods_no", QString::fromUtf8(goods)));
        prices.action("add")->trigger();
    }
    QAbstractItemModel* model = prices.grid()->model();
    // The price is taken to be the last grid column; setData with EditRole enters the text the way
    // typing would.
    const int priceColumn = model->columnCount() - 1;
    model->setData(model->index(0, priceColumn), "24.8", Qt::EditRole);
    model->setData(model->index(1, priceColumn), "10.5", Qt::EditRole);
    model->setData(model->index(2, priceColumn), "2.9", Qt::EditRole);
    prices.action("save")->trigger();
    // A fourth goods is added after saving and left without a price, so the picture shows a line
    // still waiting for it.
    picks.ok(qv::test::codeRow("Goods_no", "C3002"));
    prices.action("add")->trigger(); // waiting for its price
    qv::test::saveScreenshot(prices, folder + "/1-customer-prices.png");

    // A sales order due on one day; the own price is where its lines start.
    qv::GoodsBillWindow order(context, values, *qv::billTypeByPrefix("XD"), qv::GoodsBillWindow::Mode::Editor,
                              nullptr, &picks);
    qv::GoodsBillController& o = order.controller();
    o.addBill();
    picks.ok(qv::test::codeRow("Stock_no", "01"));
    o.pickWarehouse();
    picks.ok(qv::test::codeRow("Cust_No", "K001"));
    o.pickPartner();
    // The header due date is 14 days ahead, and the second line gets its own due date 30 days
    // ahead in yyyy-MM-dd form.
    order.dueDateEdit()->setDate(QDate::currentDate().addDays(14));
    o.scanBarcode("A1001");
    o.setLineText(o.currentLine(), "Qty", "120");
    o.scanBarcode("B2001");
    o.setLineText(o.currentLine(), "Qty", "300");
    o.setLineText(o.currentLine(), "DueDate", QDate::currentDate().addDays(30).toString("yyyy-MM-dd"));
    qv::test::saveScreenshot(order, folder + "/2-sales-order-editing.png");
    // Saving and then posting gives the approved picture its captions.
    o.saveBill();
    o.postBill();
    qv::test::saveScreenshot(order, folder + "/3-sales-order-approved.png");

    qv::RebuildWindow rebuild(context);
    qv::test::saveScreenshot(rebuild, folder + "/4-rebuild.png");
    // Returns without entering the event loop; each picture is already written.
    return 0;
}
