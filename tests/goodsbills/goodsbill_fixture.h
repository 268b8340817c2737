#pragma once

#include "core/appcontext.h"
#include "core/connection.h"
#include "goodsbills/goodsbillcontroller.h"
#include "picks/picks.h"
#include "picks/pickui.h"
#include "support/recording_dialogs.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QDate>
#include <memory>

namespace qv::test {

// A goods-bill row, as a test reads it back.
struct StoredLine {
    QString goodsNo;
    QVariant qty;
    double price = 0;
    double avgPrice = 0;
};

// Master data for the bill tests, the login of operator "0001" 张三, the clock
// fixed at 2026-03-15 10:00, and controllers of every type on their own
// connection.
//   warehouses 01 总仓, 02 分仓; customer K01 华联商场; supplier S01 宏达五金;
//   employee E01 李四; salesman Y01 王五;
//   goods G01 锤子 (price 10, cost 6), G02 螺丝 (0.125, 0.375),
//         G03 插座 (2.5, 12.345), G04 灯泡 (5, 3), G05 开关 (8, 4).
// G04 has a balance of 10 in warehouse 01.
class GoodsBillTest : public EngineTest {
protected:
    static inline const QDate kToday{2026, 3, 15};

    void SetUp() override;
    void TearDown() override;

    struct Window {
        std::unique_ptr<OwnConnection> connection;
        std::unique_ptr<GoodsBillController> controller;
        GoodsBillController* operator->() { return controller.get(); }
        GoodsBillController& operator*() { return *controller; }
    };
    Window open(const QString& prefix, GoodsBillController::Rights rights = {true, true},
                GoodsBillController::Mode mode = GoodsBillController::Mode::Editor);

    // The pick dialog answers OK on a row whose column holds value.
    void choose(const QString& column, const QString& value);
    // The goods pick with prices answers OK on this goods row.
    void chooseGoods(const QString& goodsNo, double price, double avgPrice);
    static QSqlRecord goodsRow(const QString& goodsNo, double price, double avgPrice);

    // A new bill with warehouse, partner (where the type has one) and the
    // given goods scanned in, saved; the controller shows it.
    QString enterBill(GoodsBillController& bill, const QStringList& goods, const QString& stock = "01",
                      const QString& partner = {});
    // Sets a cell of the current line by its field, as typed.
    void type(GoodsBillController& bill, const QString& field, const QString& text);

    QList<StoredLine> storedLines(const QString& billNo);
    int headerCount(const QString& billNo);
    QString postFlag(const QString& billNo);
    std::optional<double> balance(const QString& goodsNo, const QString& stockNo);
    std::optional<double> partnerBalance(bool receivable, const QString& custNo);
    double goodsAvgPrice(const QString& goodsNo);
    double goodsStock(const QString& goodsNo);
    void addBalance(const QString& goodsNo, const QString& stockNo, double qty);
    // The partner of a type that has one, for enterBill.
    static QString partnerOf(const QString& prefix);

    LoginContext login;
    RecordingDialogs dialogs;
    ScriptedPickUi pickUi;
    std::unique_ptr<Picks> picks;
    std::unique_ptr<AppContext> context;
};

} // namespace qv::test
