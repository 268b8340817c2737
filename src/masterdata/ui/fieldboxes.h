#pragma once

#include "masterdata/mastercontroller.h"

#include <QHash>
#include <QObject>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace qv {

// The edit boxes of a master-data window bound to its controller: a box per
// field with its caption as buddy, a "…" button beside the pick fields. Typing
// writes into the row being edited; a pick or another current row refills
// the boxes; the editing state enables them.
class FieldBoxes : public QObject {
public:
    FieldBoxes(MasterDataController& controller, QWidget* owner);

    // Lays the text, number and pick fields of the page out in a grid, pairs
    // of caption and box, perRow pairs to a row.
    QGridLayout* layoutPage(int page, int perRow);

    QLineEdit* box(const QString& column) const { return boxes_.value(column.toLower()); }
    QToolButton* pickButton(const QString& column) const { return buttons_.value(column.toLower()); }

    void refreshValues();
    void refreshStates();

private:
    QWidget* create(const MasterField& field);

    MasterDataController& controller_;
    QWidget* owner_;
    QHash<QString, QLineEdit*> boxes_;
    bool refreshing_ = false;
    QHash<QString, QToolButton*> buttons_;
};

} // namespace qv
