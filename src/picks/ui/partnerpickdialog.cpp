/*
 * Builds the customer and supplier pick dialog over the table named by the pick definition, with
 * an area tree loaded from the area pick's query and linked by Area_no and Prevno. Choosing an
 * area or pressing "过滤" reloads the grid, and shownArea_ keeps the listed area so duplicate
 * signals do not query again. There is no OK button: only a double click or Enter on a grid row
 * accepts, and answer() returns the grid's current row.
 */
#include "picks/ui/partnerpickdialog.h"

#include "core/sql.h"
#include "picks/pickqueries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

PartnerPickDialog::PartnerPickDialog(const PickDef& def, const QSqlDatabase& db, QWidget* parent)
    : PickDialog(def.dialogName, def.caption, parent), db_(db), table_(def.partnerTable),
      areas_(
          loadCodeTree(db, pickDef(PickKind::Area).sql, QStringLiteral("Area_no"), QStringLiteral("Prevno"))),
      tree_(newCodeTree(areaTreeColumns(), QStringLiteral("区域"), this)),
      grid_(new PickGrid(def.columns, this)), codeBox_(new QLineEdit(this)), nameBox_(new QLineEdit(this)),
      telBox_(new QLineEdit(this)) {
    // The table name alone selects the supplier captions; any other table gets the customer ones.
    const bool supplier = table_ == QLatin1String("GongYing");
    fillCodeTree(tree_, areas_, areaTreeColumns());
    codeBox_->setObjectName("partnerCode");
    nameBox_->setObjectName("partnerName");
    telBox_->setObjectName("partnerTel");
    grid_->setAccessibleName(supplier ? QStringLiteral("供应商列表") : QStringLiteral("客户列表"));
    // Loading the empty partner query gives the grid its columns before any area is chosen.
    grid_->load(runScrollableSql(db_, emptyPartnerQuery(table_).text));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(1, 1);
    // Sixteen columns do not fit: show the first ones, the rest scroll.
    const int treeWidth = preferredWidth(tree_);
    splitter->setSizes({treeWidth, 720});

    auto* filterButton = new QPushButton(QStringLiteral("过滤"), this);
    filterButton->setObjectName("filter");
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName("cancel");

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(
        buddyLabel(supplier ? QStringLiteral("供应商编码") : QStringLiteral("客户编码"), codeBox_, this));
    filterRow->addWidget(codeBox_, 1);
    filterRow->addWidget(
        buddyLabel(supplier ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"), nameBox_, this));
    filterRow->addWidget(nameBox_, 2);
    filterRow->addWidget(buddyLabel(QStringLiteral("电话"), telBox_, this));
    filterRow->addWidget(telBox_, 1);
    filterRow->addWidget(filterButton);
    filterRow->addSpacing(24);
    filterRow->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(filterRow);

    // A tree takes its first node as current when it gets the focus; that
    // must not fill the list, which starts empty: make the first node current
    // beforehand, unselected and unlisted.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &PartnerPickDialog::areaChosen);
    connect(tree_, &QTreeWidget::itemClicked, this, &PartnerPickDialog::areaChosen);
    // The tree does not expand on a double click, so a double click on it has only this meaning:
    // close without a choice.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &QDialog::reject);
    connect(filterButton, &QPushButton::clicked, this, &PartnerPickDialog::filter);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &PickGrid::rowChosen, this, &QDialog::accept);
    // Called after every input exists, because only the children present now get the Enter filter.
    enableEnterMovesFocus();
    codeBox_->setFocus();
    resize(treeWidth + 760, 560);
}

void PartnerPickDialog::areaChosen(QTreeWidgetItem* item) {
    if (!item)
        return;
    const CodeTree::Node& node = areas_.nodes[item->data(0, Qt::UserRole).toInt()];
    // A click emits both connected signals; the comparison with shownArea_ keeps it to one query.
    if (node.code != shownArea_)
        showArea(node.code);
}

void PartnerPickDialog::showArea(const QString& areaNo) {
    const SqlCondition query = partnersOfAreaQuery(table_, areaNo);
    grid_->load(runScrollableSql(db_, query.text, query.params));
    shownArea_ = areaNo;
}

// With no query the grid stays as it is. After a filter the grid lists no area, so shownArea_ is
// cleared and the next area click reloads.
void PartnerPickDialog::filter() {
    const auto query = partnerFilterQuery(table_, codeBox_->text(), nameBox_->text(), telBox_->text());
    if (!query)
        return;
    grid_->load(runScrollableSql(db_, query->text, query->params));
    shownArea_.clear();
}

PickAnswer PartnerPickDialog::answer() const {
    // row is empty when the grid has no current row.
    return {result() == QDialog::Accepted, grid_->currentRecord()};
}

} // namespace qv
