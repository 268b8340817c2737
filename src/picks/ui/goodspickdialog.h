#pragma once

#include "picks/pickui.h"
#include "picks/ui/pickwidgets.h"

#include <QSqlDatabase>
#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// The goods picks, with prices (bill lines) and without (report filters):
// the category tree on the left; clicking a category lists its goods and
// those of every category below it; "过滤" lists by code or name.
class GoodsPickDialog : public PickDialog {
    Q_OBJECT
public:
    // addToBill: what "添加到单据" does with the current goods row; only the
    // dialog with prices has the button.
    GoodsPickDialog(const PickDef& def, const QSqlDatabase& db,
                    std::function<void(const QSqlRecord&)> addToBill = {}, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    PickGrid* grid() const { return grid_; }
    PickAnswer answer() const;

    // Lists the goods of the category with this code and all below it.
    void showCategory(const QString& goodsTypeNo);
    void filter();

private:
    void categoryChosen(QTreeWidgetItem* item);
    void updateButtons();

    QSqlDatabase db_;
    std::function<void(const QSqlRecord&)> addToBill_;
    CodeTree categories_;
    QString shownCategory_;
    QTreeWidget* tree_;
    PickGrid* grid_;
    QLineEdit* nameBox_;
    QLineEdit* codeBox_;
    QPushButton* addButton_ = nullptr;
};

} // namespace qv
