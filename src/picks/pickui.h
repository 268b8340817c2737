#pragma once

#include "picks/pickdefs.h"

#include <QSqlRecord>
#include <functional>
#include <optional>

namespace qv {

class BillSearchForm;
struct ListSearchForm;

// What a pick routine asks of its dialog.
struct PickRequest {
    const PickDef& def;
    // Goods pick with prices only: "添加到单据" hands the current goods row
    // here and the dialog stays open.
    std::function<void(const QSqlRecord& goods)> addToBill;
};

struct PickAnswer {
    bool accepted = false;         // closed with OK
    std::optional<QSqlRecord> row; // the current row then; none when the list had none
};

// The seam between the pick and search routines and their modal dialogs.
// The program passes WidgetPickUi (src/picks/ui), which builds the real
// dialogs; logic tests pass a scripted one that answers without widgets.
class PickUi {
public:
    virtual ~PickUi() = default;
    // Shows the pick dialog of request.def modally.
    virtual PickAnswer showPick(const PickRequest& request) = 0;
    // Shows a bill search dialog bound to form; true when closed with "查 找".
    virtual bool showBillSearch(BillSearchForm& form) = 0;
    // Shows a list search dialog bound to form; true when closed with "查找".
    virtual bool showListSearch(ListSearchForm& form) = 0;
};

} // namespace qv
