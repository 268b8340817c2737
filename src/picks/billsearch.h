#pragma once

#include "core/lookups.h"
#include "core/sqlcondition.h"
#include "picks/pickdefs.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qv {

class Picks;

// One pick condition of a bill search dialog: a check box with the label, a
// read-only box with the chosen name, a ":::" button; the code stays hidden.
struct BillSearchPick {
    QString label;  // "仓    库"
    QString column; // the scratch column the pick writes and the bill column compared
    PickKind pick = PickKind::Stock;
    LookupTable names = LookupTable::Stock;
    bool enabled = true;
    bool ticked = false;
    QString code;
    QString name;
};

// The state of a bill search dialog ("查找"). The dialog only shows and edits
// it; the bill filters turn it into a condition.
class BillSearchForm {
public:
    // The design of the dialog named dialogName (TDlgFrmSearchCGD, ...),
    // dates preset to today, "未记帐" preselected. picks runs the ":::"
    // buttons and finds names.
    BillSearchForm(const QString& dialogName, Picks& picks);

    QString dialogName;
    QString title;
    bool dateTicked = false;
    QDate from;
    QDate to;
    QList<BillSearchPick> conditions;
    bool stateTicked = false;
    int state = 0; // 0 "未记帐", 1 "已记帐"
    // What the dialog shows for the two states (orders: "未审核", "已审核");
    // the condition compares with stateTexts() all the same.
    QStringList stateLabels = stateTexts();

    static const QStringList& stateTexts();

    // The ":::" button of condition i: lets the operator pick a code through
    // a scratch record and shows its name. A pick that is cancelled or
    // yields no code empties both, also when a code was chosen before.
    void choose(int i);

    // " AND ..." for every ticked condition, in the order date, pick
    // conditions (as the dialog lists them), state. A ticked pick condition
    // without a code adds nothing.
    SqlCondition condition() const;

    // Index of the condition whose scratch column is column, -1 if none.
    int indexOf(const QString& column) const;

    // The names of the nine dialog designs.
    static QStringList designs();

private:
    Picks* picks_;
};

} // namespace qv
