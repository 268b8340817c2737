/*
 * Builds the list and tree pick dialogs from a PickDef over a database. Each dialog turns its
 * final state into a PickAnswer: whether it was accepted, plus the current row, or none when
 * nothing is current.
 */
#include "picks/ui/simplepickdialogs.h"

#include "core/sql.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

ListPickDialog::ListPickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent)
    : PickDialog(def.dialogName, def.caption, parent), grid_(new PickGrid(def.columns, this)) {
    grid_->setAccessibleName(def.caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    // The grid is loaded in the constructor, so the dialog opens with the first row current.
    grid_->load(runScrollableSql(db, def.sql));
    connect(grid_, &PickGrid::rowChosen, this, &QDialog::accept);

    // The width is what the columns need plus 24, at least 320: a grid needing 250 opens at 320,
    // one needing 400 opens at 424.
    resize(std::max(preferredWidth(grid_) + 24, 320), 380);
}

PickAnswer ListPickDialog::answer() const {
    return {result() == QDialog::Accepted, grid_->currentRecord()};
}

TreePickDialog::TreePickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent)
    : PickDialog(def.dialogName, def.caption, parent),
      codes_(loadCodeTree(db, def.sql, def.keyColumn, def.parentColumn)),
      tree_(newCodeTree(def.columns, def.caption, this)) {
    fillCodeTree(tree_, codes_, def.columns);
    // The first node is made current, so Enter or the OK button still returns a row without a
    // click.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName("ok");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(buttons);
    enableEnterMovesFocus();

    resize(std::max(preferredWidth(tree_) + 24, 360), 440);
}

bool TreePickDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a node confirms it, as a double click does.
    if (watched == tree_ && isEnterKey(event)) {
        accept();
        return true;
    }
    return PickDialog::eventFilter(watched, event);
}

PickAnswer TreePickDialog::answer() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return {result() == QDialog::Accepted, std::nullopt};
    // The item's Qt::UserRole holds its index into codes_.nodes, which maps it back to its stored
    // row.
    return {result() == QDialog::Accepted, codes_.nodes[item->data(0, Qt::UserRole).toInt()].row};
}

} // namespace qv
