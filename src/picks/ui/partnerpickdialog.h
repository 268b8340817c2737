#pragma once

#include "picks/pickui.h"
#include "picks/ui/pickwidgets.h"

#include <QSqlDatabase>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// The customer and supplier picks: the area tree on the left; clicking an
// area lists the partners under it; "过滤" searches the whole table by code,
// name or telephone. A double click on a partner confirms; "取消" or a
// double click on the tree closes without a choice.
class PartnerPickDialog : public PickDialog {
    Q_OBJECT
public:
    PartnerPickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    PickGrid* grid() const { return grid_; }
    PickAnswer answer() const;

    void showArea(const QString& areaNo);
    void filter();

private:
    void areaChosen(QTreeWidgetItem* item);

    QSqlDatabase db_;
    QString table_;
    CodeTree areas_;
    QString shownArea_;
    QTreeWidget* tree_;
    PickGrid* grid_;
    QLineEdit* codeBox_;
    QLineEdit* nameBox_;
    QLineEdit* telBox_;
};

} // namespace qv
