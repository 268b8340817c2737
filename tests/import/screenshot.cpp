// Not a test: saves the import window's preview of a file with bad rows as a
// picture, for a look at it. Run it under Xvfb or offscreen:
//   import_screenshot /tmp/import-preview.png
#include "core/logincontext.h"
#include "core/sql.h"
#include "import/importtemplate.h"
#include "import/ui/importwindow.h"
#include "masterdata/treemaintenance.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

// Seeds a SQLite database, writes a goods workbook whose rows go wrong in several ways, opens the
// import window on it and saves a picture of the window.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/import-preview.png");
    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    const QSqlDatabase db = data->cntRemote();
    // Only the units 个 and 把 exist, so the unit 盒 in the file has no matching unit.
    qv::runSql(db,
               "INSERT INTO unit (Unit_no, Unit_name, Remark) VALUES ('0001', '个', ''), ('0002', '把', '')");
    qv::runSql(db, "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Remark, Prevno) VALUES "
                   "('0001', '五金', '', '0000'), ('0002', '手动工具', '', '0001')");
    qv::runSql(db,
               "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('010003', '旧货品', '0002')");
    // Builds GoodsTypeTree from the Prevno links of the categories just inserted.
    qv::MakeTree(db, {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});

    QTemporaryDir dir;
    const QString file = dir.filePath("货品.xlsx");
    // The rows mix a repeated code, a blank name, an existing code, a blank code, a price written
    // in words, a negative price and an extra 颜色 column.
    qv::import::writeWorkbook(file, "货品",
                              {"货品编码", "货品名称", "规格", "单位", "货品类别", "销售价", "备注", "颜色"},
                              {{"010001", "羊角锤", "500g", "把", "五金/手动工具", "25.5", "", "红"},
                               {"010002", "", "", "个", "五金/手动工具", "8", "", ""},
                               {"010001", "尖嘴钳", "6寸", "把", "五金/手动工具", "12", "", ""},
                               {"010003", "旧货品", "", "个", "0002", "3", "", ""},
                               {"", "卷尺", "5米", "盒", "五金/测量工具", "十元", "", ""},
                               {"010005", "水平尺", "", "个", "五金/测量工具", "-2", "", ""}},
                              {0});
    qv::test::RecordingDialogs dialogs;
    qv::LoginContext login;
    login.SetLoginContext("0001", "系统管理员", "", "", "", "", "");
    qv::AppContext context{*data, login, dialogs};
    // The window offers only goods and opening stock.
    qv::import::ImportWindow window(context,
                                    {qv::import::ImportKind::Goods, qv::import::ImportKind::OpeningStock});
    window.show();
    window.loadFile(file);
    // The delay gives the window time to lay out and paint before grab; quit then ends app.exec().
    QTimer::singleShot(200, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
