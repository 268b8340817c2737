#pragma once

#include "picks/pickui.h"
#include "picks/ui/pickwidgets.h"

#include <QSqlDatabase>

class QTreeWidget;

namespace qv {

// The simple lists (warehouse, salesman, employee, unit, settlement method):
// a grid; a double click on a row or Enter confirms, Esc or closing cancels.
class ListPickDialog : public PickDialog {
    Q_OBJECT
public:
    ListPickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent = nullptr);
    PickGrid* grid() const { return grid_; }
    PickAnswer answer() const;

private:
    PickGrid* grid_;
};

// The trees (areas, goods categories): a double click on a node or "确定"
// confirms.
class TreePickDialog : public PickDialog {
    Q_OBJECT
public:
    TreePickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return tree_; }
    PickAnswer answer() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CodeTree codes_;
    QTreeWidget* tree_;
};

} // namespace qv
