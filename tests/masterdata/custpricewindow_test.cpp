// The "客户价格" window: reached from the customer window with its customer,
// goods added through the pick, prices typed into the grid, deleted and
// saved; the cost column only for those who may see costs.
#include "core/logincontext.h"
#include "core/sql.h"
#include "core/ui/windowregistry.h"
#include "masterdata/treemaintenance.h"
#include "masterdata/ui/custpricewindow.h"
#include "masterdata/ui/masterdatawindows.h"
#include "masterdata/ui/masterwindow.h"
#include "masterdata_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlField>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace qv::test {
namespace {

// Builds a one-column record such as a pick returns, e.g. Cust_No = "K01", for ScriptedPickUi::ok
// to hand to the next pick.
QSqlRecord codeRow(const QString& column, const QString& value) {
    QSqlRecord record;
    record.append(QSqlField(column, QMetaType(QMetaType::QString)));
    record.setValue(0, value);
    return record;
}

// Collects the horizontal header texts of every model column in order, hidden columns included, as
// the model reports them.
QStringList captions(const QTableView* grid) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts << grid->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

class CustPriceWindowTest : public MasterWindowFixture {
protected:
    // Seeds one area with two customers, builds the area closure, and adds two goods. G02 has a
    // NULL WholesalePrice, so its column can show an empty value.
    void SetUp() override {
        MasterWindowFixture::SetUp();
        if (IsSkipped())
            return;
        addNode(db(), "Area", "0001", "华东", "0000");
        addPartner(db(), "Cust", "K01", "杭州百货公司", "0001");
        addPartner(db(), "Cust", "K02", "宁波五金店", "0001");
        MakeTree(db(), {"Area", "Area_no", "Prevno", "AreaTree"});
        runSql(db(),
               "INSERT INTO goods (Goods_no, Goods_name, Unit_name, Price, WholesalePrice, AvgPrice) "
               "VALUES ('G01', '羊角锤', '把', 28.5, 25, 19.2), ('G02', '灯泡', '只', 12.8, NULL, 7.35)");
    }
    // Reads what CustPrice holds for a customer as "Goods=Price" pairs, sorted by goods code and
    // joined by spaces. QString::number drops trailing zeros, so 24.00 reads "24" and 11.50 reads
    // "11.5". A customer with no rows gives an empty string.
    QString stored(const QString& custNo) {
        QSqlQuery q =
            runSql(db(), "SELECT Goods_no, Price FROM CustPrice WHERE Cust_No = :c ORDER BY Goods_no",
                   {{"c", custNo}});
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + "=" + QString::number(q.value(1).toDouble());
        return rows.join(' ');
    }

    // The scripted pick UI given to each CustPriceWindow; the record passed to ok() before a pick
    // is what that pick returns.
    ScriptedPickUi picks;
};

TEST_P(CustPriceWindowTest, TheCustomerWindowOpensItForTheChosenCustomer) {
    // Registers the master-data windows before the customer window is built, because its row
    // action opens the price window through them.
    registerMasterDataWindows();
    MasterWindow customers(*context, masterDef("TFrmCust"));
    customers.show();
    QAction* prices = customers.action("row");
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->text(), "专用价格");
    // With no customer current, the action only shows the prompt and opens nothing.
    prices->trigger();
    EXPECT_EQ(dialogs.texts().last(), "请先选择客户！");

    // A customer row only exists under a chosen area node, so the node is selected before K02 is
    // made current.
    customers.controller().selectNode("0001");
    customers.controller().setCurrentRow(customers.controller().indexOfCode("K02"));
    prices->trigger();
    // The trigger hands back no window, so the test scans the visible top-level widgets for the
    // CustPriceWindow it opened.
    CustPriceWindow* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CustPriceWindow*>(w); found && found->isVisible())
            opened = found;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "客户价格");
    EXPECT_EQ(opened->customerBox()->text(), "K02 宁波五金店");
    // The QPointer turns null once the widget is destroyed. Flushing the DeferredDelete events
    // after close shows that the window deletes itself when closed.
    QPointer<QWidget> alive(opened);
    opened->action("close")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_P(CustPriceWindowTest, PricesTypedInTheGridAreSavedAndDeletedOnesGo) {
    CustPriceWindow window(*context, nullptr, &picks);
    window.show();
    // Saving stays disabled until a customer has been chosen.
    EXPECT_FALSE(window.action("save")->isEnabled()) << "no customer yet";
    picks.ok(codeRow("Cust_No", "K01"));
    // Clicking the pick button runs the scripted pick, which fills the customer box with code and
    // name.
    QTest::mouseClick(window.customerPick(), Qt::LeftButton);
    EXPECT_EQ(window.customerBox()->text(), "K01 杭州百货公司");
    // Each add runs one scripted goods pick, so two passes add G01 and G02 as two rows.
    for (const char* goods : {"G01", "G02"}) {
        picks.ok(codeRow("Goods_no", QString::fromUtf8(goods)));
        window.action("add")->trigger();
    }
    QAbstractItemModel* model = window.grid()->model();
    ASSERT_EQ(model->rowCount(), 2);
    // The own price is the last column, wherever the other columns fall.
    const int price = model->columnCount() - 1;
    EXPECT_EQ(model->headerData(price, Qt::Horizontal).toString(), "专用价格");
    EXPECT_EQ(model->index(0, 4).data().toString(), "") << "G01 has no 零售价";
    EXPECT_EQ(model->index(0, 5).data().toString(), "25.00");
    EXPECT_TRUE(model->flags(model->index(0, price)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    // Text that is not a number is refused: setData returns false and a message names the
    // offending text.
    EXPECT_FALSE(model->setData(model->index(0, price), "二十", Qt::EditRole));
    QCoreApplication::processEvents(); // the grid's messages wait for the editor
    EXPECT_EQ(dialogs.texts().last(), "专用价格必须是数字：“二十”");
    EXPECT_TRUE(model->setData(model->index(0, price), "24", Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(1, price), "11.5", Qt::EditRole));
    // Prices are shown with two decimals, so 11.5 reads "11.50".
    EXPECT_EQ(model->index(1, price).data().toString(), "11.50");
    window.action("save")->trigger();
    EXPECT_EQ(dialogs.texts().last(), "已保存客户“杭州百货公司”的专用价格，共2种货品。");
    EXPECT_EQ(stored("K01"), "G01=24 G02=11.5");

    // Delete acts on the current row, so row 0 (G01) is made current first; the following save
    // removes it from the table.
    window.grid()->setCurrentIndex(model->index(0, 0));
    window.action("delete")->trigger();
    window.action("save")->trigger();
    EXPECT_EQ(stored("K01"), "G02=11.5");

    // Unsaved changes are given up only after the question.
    picks.ok(codeRow("Goods_no", "G01"));
    window.action("add")->trigger();
    // The answer is recorded before close() asks, so "no" makes close() return false and keeps the
    // window open.
    dialogs.answer(false);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(dialogs.texts().last(), "是否放弃未保存的修改？");
    dialogs.answer(true);
    EXPECT_TRUE(window.close());
}

// The cost is for those who may see costs: without the right the column is
// not there at all.
TEST_P(CustPriceWindowTest, TheCostColumnFollowsTheRight) {
    const struct {
        bool viewCost;
        bool shown;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewCost);
        // User 0001 is the one MasterWindowFixture logs in. Each case builds its window after this
        // update, so that window sees the new ViewCost value.
        runSql(db(), "UPDATE Users SET ViewCost = :v WHERE UserId = '0001'", {{"v", c.viewCost}});
        CustPriceWindow window(*context, nullptr, &picks);
        const QStringList shown = captions(window.grid());
        EXPECT_EQ(shown.contains("成本价"), c.shown) << shown.join(' ').toStdString();
        // Only the cost column depends on the right; 售价 and the trailing own-price column are
        // there in both cases.
        EXPECT_TRUE(shown.contains("售价"));
        EXPECT_EQ(shown.last(), "专用价格");
    }
}

QV_INSTANTIATE_FOR_ENGINES(CustPriceWindowTest);

} // namespace
} // namespace qv::test
