#pragma once

#include "core/appcontext.h"
#include "core/logincontext.h"
#include "masterdata/mastercontroller.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "support/recording_dialogs.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QSqlDatabase>
#include <memory>
#include <optional>

namespace qv::test {

// The row of table whose column equals value.
QSqlRecord storedRow(const QSqlDatabase& db, const QString& table, const QString& column,
                     const QString& value);

// A node of GoodsType or Area with its parent link only (no closure rows).
void addNode(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
             const QString& parent);
void addGoods(const QSqlDatabase& db, const QString& code, const QString& name, const QString& category);
void addPartner(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
                const QString& area);
// A goods-bill header (CRBillM) or money bill (ShouFuKBill) with only what
// the usage tests read.
void addBill(const QSqlDatabase& db, const QString& billNo, const SqlParams& columns);
void addMoneyBill(const QSqlDatabase& db, const QString& billNo, const QString& partner);

// "Indirect_no|Direct_no" of the closure rows of node, sorted.
QStringList closureOf(const QSqlDatabase& db, const QString& closureTable, const QString& node);
QString textOf(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// A database of each engine, the recording dialogs and scripted picks.
class MasterTest : public EngineTest {
protected:
    void SetUp() override;

    std::unique_ptr<MasterDataController> window(const QString& key);
    // The codes of the listed rows, in order.
    static QStringList codes(const MasterDataController& c);
    // The messages shown since the last call, then forgets them.
    QStringList shown();

    RecordingDialogs dialogs;
    ScriptedPickUi ui;
    std::unique_ptr<Picks> picks;
};

// A window test's company: the administrator logged in, the dialogs recorded.
class MasterWindowFixture : public EngineTest {
protected:
    void SetUp() override;

    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

} // namespace qv::test
