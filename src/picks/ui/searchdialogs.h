#pragma once

#include "picks/billsearch.h"
#include "picks/searchfilters.h"
#include "picks/ui/pickwidgets.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qv {

// The bill search dialogs behind "查找": one design, the members differ in
// title and pick conditions (the form says which). "查 找" confirms; any
// other way of closing cancels.
class BillSearchDialog : public PickDialog {
    Q_OBJECT
public:
    explicit BillSearchDialog(BillSearchForm& form, QWidget* parent = nullptr);

private:
    struct Row {
        QCheckBox* tick;
        QLineEdit* name;
    };
    void choose(int i);
    void confirm();

    BillSearchForm& form_;
    QCheckBox* dateTick_;
    QDateEdit* from_;
    QDateEdit* to_;
    QList<Row> rows_;
    QCheckBox* stateTick_;
    QComboBox* state_;
};

// The list searches of the customer, supplier and goods lists: labelled
// boxes and "查找".
class ListSearchDialog : public PickDialog {
    Q_OBJECT
public:
    explicit ListSearchDialog(ListSearchForm& form, QWidget* parent = nullptr);

private:
    ListSearchForm& form_;
    QList<QLineEdit*> boxes_;
};

} // namespace qv
