// Pictures of goods in several units as a clerk goes through them, for a look
// on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" units_screenshots <folder>
// writes goods-units.png (a drink with 箱 and 包 under its base unit 瓶),
// receipt-scanned-cases.png (a receipt in 箱 made by scanning, with the note
// of an unknown code), delivery-bottles.png (a delivery in 瓶 and 包) and
// stock-auxiliary-qty.png, stock-overview-auxiliary-qty.png (the stock
// reports with 辅助数量).

#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "masterdata/ui/masterwindow.h"
#include "reports/reportdef.h"
#include "reports/ui/reportwindow.h"
#include "support/screenshots.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QSqlField>
#include <QTableView>
#include <QTest>

namespace {

// Fills the empty database with one warehouse, one customer, one supplier and one category with
// its tree row, then two goods under that category, so the windows below have codes to pick and
// scan.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('01', '总仓')");
    runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K001', '华联超市有限公司')");
    runSql(db, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S001', '东方饮料批发部')");
    runSql(db,
           "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES ('0001', '饮料', '0000')");
    runSql(db, "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES ('0001', '0001', '0001')");
    // Each row holds code, name, spec, base unit, price and barcode, in the order bound to :no,
    // :name, :spec, :unit, :price and :code below.
    const char* goods[][6] = {
        {"D1001", "可口可乐", "330ml 罐装", "瓶", "3.5", "6901234567885"},
        {"D1002", "矿泉水", "550ml", "瓶", "2", "6901234567861"},
    };
    for (const auto& g : goods)
        runSql(
            db,
            "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, AvgPrice,"
            " StockSum, BarCode) VALUES (:no, :name, :spec, :unit, '0001', :price, 0, 0, :code)",
            {{"no", g[0]}, {"name", g[1]}, {"spec", g[2]}, {"unit", g[3]}, {"price", g[4]}, {"code", g[5]}});
    // D1001 gets 箱 of 24 and 包 of 6, each with its own barcode. Its 箱 carries both an in and an
    // out price, while its 包 has only an out price. D1002 gets a 箱 of 12 with no prices at all.
    runSql(db, "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, InPrice, OutPrice) VALUES"
               " ('D1001', '箱', 24, '6901234567892', 48, 78), ('D1001', '包', 6, '6901234567878', NULL, 20),"
               " ('D1002', '箱', 12, '6901234567854', NULL, NULL)");
}

// Types a code into the bill's barcode box as a scanner would, with key clicks followed by Return.
// selectAll first, so the typed code replaces any text the box still holds from a refused scan.
void scan(qv::GoodsBillWindow& window, const QString& code) {
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("barcodeEdit"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // The folder is the first argument, or the current directory when none is given. mkpath
    // creates it together with any missing parents.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    // Pins the clock so that bill numbers and report dates come out the same in every picture; the
    // fixed time is cleared again before main returns.
    qv::setFixedDateTimeForTests(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::test::PrintedDialogs dialogs;
    qv::MainValues values;
    // Gives the session both rights, so the postBill calls in the bill lambda go through.
    values.PostRight = values.UnpostRight = true;
    qv::test::ScriptedPickUi picks;
    qv::LoginContext login;
    login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
    qv::AppContext context{*data, login, dialogs};
    {
        // The block scope destroys the goods window before any bill window opens. Category 0001 is
        // selected and D1001 made current, so its unit rows appear in the picture.
        qv::MasterWindow goods(context, qv::masterDef("TFrmGoods"));
        goods.show();
        goods.controller().selectNode("0001");
        goods.controller().setCurrentRow(goods.controller().indexOfCode("D1001"));
        qv::test::saveScreenshot(goods, folder + "/goods-units.png");
    }
    // Each call opens an editor for the bill type of the prefix and adds a bill. It picks
    // warehouse 01 and the partner, scans the codes and takes the picture. Only after that does it
    // save and post, so the reports later see the movement.
    const auto bill = [&](const QString& prefix, const QString& partnerColumn, const QString& partner,
                          const QStringList& scans, const QString& file) {
        qv::GoodsBillWindow window(context, values, *qv::billTypeByPrefix(prefix),
                                   qv::GoodsBillWindow::Mode::Editor, nullptr, &picks);
        window.resize(1100, 560);
        window.show();
        qv::GoodsBillController& controller = window.controller();
        controller.addBill();
        // picks.ok queues the row that the next pick returns, so it must come before pickWarehouse
        // and pickPartner.
        picks.ok(qv::test::codeRow("Stock_no", "01"));
        controller.pickWarehouse();
        picks.ok(qv::test::codeRow(partnerColumn, partner));
        controller.pickPartner();
        for (const QString& code : scans)
            scan(window, code);
        // Lets the grid and the scan note repaint after the last Return before the window is
        // grabbed.
        QCoreApplication::processEvents();
        qv::test::saveScreenshot(window, folder + "/" + file);
        controller.saveBill();
        controller.postBill();
    };
    // A receipt from S001. It has two single 箱 scans, three more 箱 through the "3*" prefix and
    // D1002's 箱. The last code is one no goods owns, so its note stays in the picture.
    bill("CG", "Cust_No", "S001",
         {"6901234567892", "6901234567892", "3*6901234567892", "6901234567854", "6900000000000"},
         "receipt-scanned-cases.png");
    // A delivery to K001 with five 瓶 of D1001 through "5*", one 包, and D1002 entered by its goods
    // code.
    bill("FH", "Cust_No", "K001", {"5*6901234567885", "6901234567878", "D1002"}, "delivery-bottles.png");
    // Runs the ledger and the overview report over the month, so the posted receipt and delivery
    // show with their 辅助数量.
    for (const auto& [key, file] : {std::pair{"TFrmLedger", "stock-auxiliary-qty.png"},
                                    std::pair{"TFrmCKSFYLB", "stock-overview-auxiliary-qty.png"}}) {
        qv::ReportWindow report(context, *qv::reportDef(key));
        report.resize(1250, 420);
        // A report without date fields returns null for them, so each date is set only where it
        // exists.
        if (report.dateFrom())
            report.dateFrom()->setDate({2026, 3, 1});
        if (report.dateTo())
            report.dateTo()->setDate({2026, 3, 31});
        report.action("run")->trigger();
        qv::test::saveScreenshot(report, folder + "/" + file);
    }
    qv::setFixedDateTimeForTests({});
    return 0;
}
