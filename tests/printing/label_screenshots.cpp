// Pictures of the barcode labels, for a look on a real display:
//     xvfb-run -a -s "-screen 0 1600x1000x24" label_screenshots <folder>
// writes goods-window-labels.png (the goods window with 打印标签 and
// 生成条码), label-dialog.png (the numbers of labels per goods and unit),
// label-designer.png (the label layout with its 条码 element chosen) and
// label-sheet-preview.png (the print preview of a sheet of labels).

#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "masterdata/masterdef.h"
#include "masterdata/treemaintenance.h"
#include "masterdata/ui/masterwindow.h"
#include "printing/labelprint.h"
#include "printing/ui/designcanvas.h"
#include "printing/ui/labeldialog.h"
#include "printing/ui/layoutdesigner.h"
#include "printing/ui/printpreview.h"
#include "support/screenshots.h"
#include "support/test_database.h"

#include <QDir>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Seeds one goods type and three goods for the label windows to show; two of the goods get a box
// unit that carries its own barcode.
void seed(const QSqlDatabase& db) {
    using qv::runSql;
    runSql(db, "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Remark, Prevno) VALUES "
               "('0001', '酒水饮料', '', '0000')");
    // Builds GoodsTypeTree from GoodsType_no and Prevno once the type row exists.
    qv::MakeTreeRows(db, {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});
    const char* goods[][6] = {
        {"A1001", "青岛啤酒经典", "500ml", "瓶", "4.5", "6901035603652"},
        {"A1002", "可口可乐", "330ml", "罐", "3", "6954767423579"},
        {"B2001", "不锈钢羊角锤", "500g", "把", "28.5", ""},
    };
    for (const auto& g : goods)
        runSql(db,
               "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, Price, BarCode, GoodsType_no) "
               "VALUES (:no, :name, :spec, :unit, :price, :code, '0001')",
               {{"no", g[0]}, {"name", g[1]}, {"spec", g[2]}, {"unit", g[3]}, {"price", g[4]},
                {"code", *g[5] ? QVariant(QString::fromUtf8(g[5])) : QVariant(QMetaType(QMetaType::QString))}});
    runSql(db, "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES "
               "('A1001', '箱', 12, '2000000000015'), ('A1002', '箱', 24, '2000000000022')");
}

void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    // Pictures go to the folder given as the first argument, or to the current folder when none is
    // given.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    qv::test::TestDatabase database(qv::test::Engine::Sqlite);
    auto data = database.open();
    const QSqlDatabase db = data->cntRemote();
    seed(db);
    qv::test::PrintedDialogs dialogs;
    qv::LoginContext login;
    login.SetLoginContext("0001", "张三", "系统默认", "测试贸易公司", "北京路1号", "", "");
    qv::AppContext context{*data, login, dialogs};

    {
        // Each window lives in its own block, so it is destroyed after its picture is taken and
        // the next window is shown alone.
        qv::MasterWindow goods(context, qv::masterDef("TFrmGoods"));
        goods.resize(1180, 640);
        goods.show();
        QTreeWidgetItem* node = goods.tree()->topLevelItem(0);
        goods.tree()->setCurrentItem(node);
        // setCurrentItem does not emit itemClicked, so the signal is sent by hand for the window
        // to act on the first type node.
        Q_EMIT goods.tree()->itemClicked(node, 0);
        qv::test::saveScreenshot(goods, folder + "/goods-window-labels.png");
    }

    // Gets the label rows for all three goods. Rows without a unit name are the base unit and get
    // four labels; each further unit gets one.
    QList<qv::layout::LabelRequest> requests = qv::layout::goodsLabelRequests(db, {"A1001", "A1002", "B2001"});
    for (qv::layout::LabelRequest& r : requests)
        r.count = r.unitName.isEmpty() ? 4 : 1;
    {
        qv::layout::LabelDialog dialog(context, db, requests);
        qv::test::saveScreenshot(dialog, folder + "/label-dialog.png");
    }
    {
        qv::layout::LayoutDesigner designer(qv::layout::defaultLabelTemplate(), database.folder() + "/x.rtm",
                                            qv::layout::goodsLabelData(db, login, requests), dialogs);
        designer.resize(1300, 760);
        designer.show();
        qv::layout::DesignCanvas* canvas = designer.canvas();
        // The rect returned for {0, 6} is scaled by the zoom, and a click at its centre selects
        // the element under it.
        canvas->setZoom(9);
        const QRectF code = designer.model().designRect({0, 6});
        click(canvas, code.center() * canvas->zoom());
        qv::test::saveScreenshot(designer, folder + "/label-designer.png");
    }
    {
        // The timer is started before showPrintPreview, so it fires while the preview is the
        // active modal widget. It saves a picture of the preview and closes it, which lets main
        // reach its return.
        QTimer::singleShot(800, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                if (!preview->grab().save(folder + "/label-sheet-preview.png"))
                    std::cerr << "cannot write the preview\n";
                preview->close();
            }
        });
        qv::layout::showPrintPreview(nullptr, dialogs, qv::layout::defaultLabelTemplate(),
                                     qv::layout::goodsLabelData(db, login, requests));
    }
    return 0;
}
