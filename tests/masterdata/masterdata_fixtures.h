#pragma once

#include "masterdata/mastercontroller.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QSqlDatabase>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qv::test {

// Answers the pick and search dialogs from a script, without widgets.
class ScriptedPickUi : public PickUi {
public:
    PickAnswer showPick(const PickRequest& request) override;
    bool showBillSearch(BillSearchForm&) override { return false; }
    bool showListSearch(ListSearchForm& form) override;

    void ok(const QSqlRecord& row) { picks.push_back({true, row}); }
    void okWithoutRow() { picks.push_back({true, std::nullopt}); }
    // The next list search: the texts of its boxes in order; nullopt cancels.
    void search(std::optional<QStringList> texts) { searches.push_back(std::move(texts)); }

    std::deque<PickAnswer> picks;
    std::deque<std::optional<QStringList>> searches;
    QStringList captions;
};

// The row of table whose column equals value.
QSqlRecord rowOf(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value);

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

} // namespace qv::test
