#pragma once

#include "picks/billsearch.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "support/test_database.h"

#include <QSqlDatabase>
#include <deque>
#include <functional>

namespace qv::test {

// A bill line list in memory: what the bill editor will implement over its
// line dataset. Records what the picks do to it.
class RecordingLines : public BillLineTarget {
public:
    RecordingLines() : lines{{}} {}
    void setValue(const QString& column, const QVariant& value) override {
        lines[current].insert(column.toLower(), value);
    }
    QVariant value(const QString& column) const override { return lines[current].value(column.toLower()); }
    void cancelPendingRow() override {
        ++cancels;
        lines[current].clear();
    }
    void saveLineAndAppend() override {
        ++saved;
        lines << QVariantMap{};
        current = int(lines.size()) - 1;
    }

    QList<QVariantMap> lines;
    int current = 0;
    int cancels = 0;
    int saved = 0;
};

// The first row of a statement whose column equals value.
QSqlRecord rowOf(const QSqlDatabase& db, const QString& sql, const QString& column, const QString& value);

// Answers the dialogs from a script, without widgets.
class ScriptedPickUi : public PickUi {
public:
    struct Answer {
        bool accepted = false;
        std::optional<QSqlRecord> row;
        std::function<void(const PickRequest&)> during; // what the operator does before closing
    };

    PickAnswer showPick(const PickRequest& request) override;
    bool showBillSearch(BillSearchForm& form) override;
    bool showListSearch(ListSearchForm& form) override;

    void ok(const QSqlRecord& row) { answers.push_back({true, row, {}}); }
    void okWithoutRow() { answers.push_back({true, std::nullopt, {}}); }
    void cancel() { answers.push_back({false, std::nullopt, {}}); }

    std::deque<Answer> answers;
    QStringList captions; // of every pick dialog shown
    std::function<bool(BillSearchForm&)> onBillSearch;
    std::function<bool(ListSearchForm&)> onListSearch;
};

// Customers, suppliers, areas, goods, categories with their closure rows,
// warehouses, salesmen, employees, units and settlement methods.
void seedMasterData(const QSqlDatabase& db);
// Inserts a category (or area) and the closure rows of its ancestors.
void addTreeNode(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
                 const QString& parent);

} // namespace qv::test
