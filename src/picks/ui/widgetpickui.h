#pragma once

#include "picks/pickui.h"
#include "security/columnrights.h"

class QWidget;

namespace qv {

class DmData;

// The program's dialogs for the pick and search routines: each call builds
// the dialog over the shared connection, shows it modally in front of the
// active window and frees it when the choice has been read.
//
//     WidgetPickUi ui(data);
//     Picks picks(data, ui);
//     SearchFilters filters(picks);
class WidgetPickUi : public PickUi {
public:
    explicit WidgetPickUi(DmData& data) : data_(data) {}
    // The lists leave out the columns these rights hide (the goods' cost).
    void setColumnRights(const ColumnRights& rights) { rights_ = rights; }

    PickAnswer showPick(const PickRequest& request) override;
    bool showBillSearch(BillSearchForm& form) override;
    bool showListSearch(ListSearchForm& form) override;

private:
    static QWidget* parentWindow();
    DmData& data_;
    ColumnRights rights_ = ColumnRights::all();
};

} // namespace qv
