// Pictures of the master-data windows for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" masterdata_screenshots <folder>
// writes goods.png, goods-editing.png, operators.png, categories.png,
// customers.png and company.png into the folder.

#include "support/screenshots.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "masterdata/treemaintenance.h"
#include "masterdata/ui/companywindow.h"
#include "masterdata/ui/masterwindow.h"
#include "masterdata/ui/userswindow.h"
#include "support/test_database.h"

#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <iostream>

namespace {

// Seeds six categories on two levels, nine goods, four areas, three customers and three users,
// then builds the category and area closure tables so the trees can be shown. The user flags are
// bound from the two parameters :y (true) and :n (false).
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    const char* categories[][3] = {{"0001", "五金工具", "0000"}, {"0002", "手动工具", "0001"},
                                   {"0003", "电动工具", "0001"}, {"0004", "电工电料", "0000"},
                                   {"0005", "灯具照明", "0004"}, {"0006", "开关插座", "0004"}};
    for (const auto& c : categories)
        runSql(db, "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES (:c, :n, :p)",
               {{"c", c[0]}, {"n", c[1]}, {"p", c[2]}});
    // Each goods row holds code, name, spec, unit, category, price and StockMax in this order.
    // StockMin is fixed at 5 for every row.
    const char* goods[][7] = {
        {"A1001", "不锈钢羊角锤", "500g", "把", "0002", "28.5", "200"},
        {"A1002", "十字螺丝刀套装（六件）", "PH0-PH3", "套", "0002", "45", "100"},
        {"A1003", "活动扳手", "10寸", "把", "0002", "32", "80"},
        {"A2001", "充电式电钻", "12V", "台", "0003", "268", "30"},
        {"A2002", "角磨机", "100mm 850W", "台", "0003", "198", "20"},
        {"B1001", "LED节能灯泡", "9W E27", "只", "0005", "12.8", "1000"},
        {"B1002", "LED吸顶灯", "24W 圆形", "盏", "0005", "89", "60"},
        {"B2001", "五孔墙壁插座", "86型 10A", "个", "0006", "16", "500"},
        {"B2002", "单开单控开关", "86型", "个", "0006", "9.5", "500"},
    };
    for (const auto& g : goods)
        runSql(db,
               "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockMax, "
               "StockMin, Remark) VALUES (:no, :name, :spec, :unit, :type, :price, :max, 5, '')",
               {{"no", g[0]},
                {"name", g[1]},
                {"spec", g[2]},
                {"unit", g[3]},
                {"type", g[4]},
                {"price", g[5]},
                {"max", g[6]}});
    qv::MakeTree(db, {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});

    runSql(db, "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES ('0001', '华东区', '0000'), "
               "('0002', '杭州', '0001'), ('0003', '宁波', '0001'), ('0004', '华南区', '0000')");
    qv::MakeTree(db, {"Area", "Area_no", "Prevno", "AreaTree"});
    const char* customers[][6] = {
        {"K001", "华联商场有限公司", "0002", "王经理", "0571-87651234", "杭州市延安路 188 号"},
        {"K002", "西湖五金批发部", "0002", "李老板", "0571-86543210", "杭州市文三路 77 号"},
        {"K003", "甬城建材市场", "0003", "陈先生", "0574-83215678", "宁波市江东北路 12 号"},
    };
    for (const auto& c : customers)
        runSql(
            db,
            "INSERT INTO Cust (Cust_No, Cust_Name, Area_no, LianXR, TelNo, AddRess) VALUES (:c, :n, :a, :l, "
            ":t, :d)",
            {{"c", c[0]}, {"n", c[1]}, {"a", c[2]}, {"l", c[3]}, {"t", c[4]}, {"d", c[5]}});

    runSql(db,
           "INSERT INTO Users (UserId, User_name, N20, N27, N21, N28, N53, JIzhang, N3, N4, N9, N13, N14) "
           "VALUES ('0002', '张晓燕', :y, :y, :y, :y, :y, :y, :y, :y, :y, :y, :y), "
           "('0003', '李建国', :y, :n, :n, :n, :n, :n, :n, :n, :n, :n, :n), "
           "('000101', '王明', :n, :n, :y, :y, :n, :n, :n, :y, :n, :n, :n)",
           {{"y", true}, {"n", false}});
}

void save(QWidget& window, const QDir& folder, const char* name) {
    // The name is taken as a file name inside the output folder.
    qv::test::saveScreenshot(window, folder.filePath(QString::fromUtf8(name)));
}

// A missing code leaves the tree unchanged. Otherwise the item is made current and itemClicked is
// emitted directly, so the window reacts as it would to a click without any mouse event.
void chooseNode(QTreeWidget* tree, const QString& code) {
    const auto items = tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (items.isEmpty())
        return;
    tree->setCurrentItem(items.first());
    Q_EMIT tree->itemClicked(items.first(), 0);
}

} // namespace

int main(int argc, char** argv) {
    // The application object is created and styled before any argument check or window, since
    // widgets need it.
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Without an output folder, the program prints its usage and exits with 2.
    if (argc < 2) {
        std::cerr << "usage: masterdata_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder, and any missing parents, when it does not exist yet.
    folder.mkpath(".");

    // Seeds a SQLite test database and logs in user 0001, so the windows show the seeded data
    // under that company name.
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    seed(data->cntRemote());
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司", "", "", "");
    qv::test::PrintedDialogs dialogs;
    qv::AppContext context{*data, login, dialogs};

    {
        qv::MasterWindow goods(context, qv::masterDef("TFrmGoods"));
        goods.show();
        chooseNode(goods.tree(), "0001");
        // Makes the second listed goods row current, then add puts the window into editing for the
        // second picture.
        goods.list()->setCurrentIndex(goods.list()->model()->index(1, 0));
        save(goods, folder, "goods.png");
        goods.action("add")->trigger();
        save(goods, folder, "goods-editing.png");
    }
    {
        qv::UsersWindow users(context);
        users.show();
        // Makes the third user current, and the second picture shows the page at index 2 of the
        // same window.
        users.grid()->setCurrentIndex(users.grid()->model()->index(2, 0));
        save(users, folder, "operators.png");
        users.pages()->setCurrentIndex(2);
        save(users, folder, "operators-masterdata.png");
    }
    {
        qv::MasterWindow types(context, qv::masterDef("TFrmGoodsType"));
        chooseNode(types.tree(), "0005");
        save(types, folder, "categories.png");
    }
    {
        qv::MasterWindow customers(context, qv::masterDef("TFrmCust"));
        customers.show();
        chooseNode(customers.tree(), "0001");
        save(customers, folder, "customers.png");
    }
    {
        qv::MasterWindow units(context, qv::masterDef("TFrmUnit"));
        save(units, folder, "units.png");
    }
    {
        qv::CompanyWindow company(context);
        save(company, folder, "company.png");
    }
    return 0;
}
