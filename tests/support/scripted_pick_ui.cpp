/*
 * Pick dialogs and scripted list searches each take the front entry of their queue, one entry per
 * dialog. An empty queue marks the test failed and reports cancellation.
 */
#include "support/scripted_pick_ui.h"

#include <gtest/gtest.h>

namespace qv::test {

PickAnswer ScriptedPickUi::showPick(const PickRequest& request) {
    // The caption is recorded before the queue check, so an unexpected dialog still shows in
    // captions.
    captions << request.def.caption;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected pick dialog " << request.def.caption.toStdString();
        return {};
    }
    Answer answer = answers.front();
    answers.pop_front();
    if (answer.during)
        answer.during(request);
    return {answer.accepted, answer.row};
}

bool ScriptedPickUi::showBillSearch(BillSearchForm& form) {
    return onBillSearch ? onBillSearch(form) : false;
}

bool ScriptedPickUi::showListSearch(ListSearchForm& form) {
    if (onListSearch)
        return onListSearch(form);
    // A search handled by onListSearch adds no caption.
    captions << form.title;
    if (searches.empty()) {
        ADD_FAILURE() << "unexpected search dialog";
        return false;
    }
    const std::optional<QStringList> texts = searches.front();
    searches.pop_front();
    if (!texts)
        return false;
    // Texts fill the boxes in order; with two texts and three boxes, only the first two boxes are
    // set.
    for (int i = 0; i < texts->size() && i < form.fields.size(); ++i)
        form.fields[i].text = texts->at(i);
    return true;
}

} // namespace qv::test
