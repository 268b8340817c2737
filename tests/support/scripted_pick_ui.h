#pragma once

#include "picks/billsearch.h"
#include "picks/pickui.h"
#include "picks/searchfilters.h"

#include <QSqlRecord>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace qv::test {

// Answers the pick and search dialogs from a script, without widgets.
//
// Picks: ok(), okWithoutRow() and cancel() queue the answers, `during` lets a
// test act while a dialog is open; an unexpected pick fails the test. Bill
// searches go to onBillSearch (none: cancelled). List searches go to
// onListSearch when it is set; otherwise search() queues the texts of the
// boxes (nullopt cancels), the dialog's title joins `captions`, and an
// unexpected search fails the test.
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
    void search(std::optional<QStringList> texts) { searches.push_back(std::move(texts)); }

    std::deque<Answer> answers;
    std::deque<std::optional<QStringList>> searches;
    QStringList captions; // of every pick dialog shown, and of scripted list searches
    std::function<bool(BillSearchForm&)> onBillSearch;
    std::function<bool(ListSearchForm&)> onListSearch;
};

} // namespace qv::test
