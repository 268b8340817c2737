/*
 * Builds the goods pick dialog: a category tree loaded once from the goods-type pick's query, a
 * grid of goods and a filter row. Choosing a category or pressing "过滤" reloads the grid from a new
 * query, and shownCategory_ remembers what the grid lists so repeated signals do not query again.
 * OK, a double click or Enter on a row accepts, and answer() reports the result with the grid's
 * current row. With prices, "添加到单据" hands the current row to the caller's callback without
 * closing.
 */
#include "picks/ui/goodspickdialog.h"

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

namespace {

const PickDef& categoryDef() {
    return pickDef(PickKind::GoodsType);
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// categories_ is declared before tree_, so the codes are loaded before the widget that shows them
// is built.
GoodsPickDialog::GoodsPickDialog(const PickDef& def, const QSqlDatabase& db,
                                 std::function<void(const QSqlRecord&)> addToBill, QWidget* parent)
    : PickDialog(def.dialogName, def.caption, parent), db_(db), addToBill_(std::move(addToBill)),
      categories_(loadCodeTree(db, categoryDef().sql, categoryDef().keyColumn, categoryDef().parentColumn)),
      tree_(newCodeTree(goodsTypeTreeColumns(), QStringLiteral("货品类别"), this)),
      grid_(new PickGrid(def.columns, this)), nameBox_(new QLineEdit(this)), codeBox_(new QLineEdit(this)) {
    // Stays in front of the bill window and is left only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    fillCodeTree(tree_, categories_, goodsTypeTreeColumns());
    tree_->sortByColumn(0, Qt::AscendingOrder);
    grid_->setAccessibleName(QStringLiteral("货品列表"));
    nameBox_->setObjectName("goodsName");
    codeBox_->setObjectName("goodsCode");
    // Loading the empty goods query gives the grid its columns, captions and widths before any
    // goods are listed; preferredWidth below measures them.
    grid_->load(runScrollableSql(db_, emptyGoodsQuery().text));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(1, 1);
    const int treeWidth = preferredWidth(tree_);
    const int gridWidth = preferredWidth(grid_);
    splitter->setSizes({treeWidth, gridWidth});

    // Created in the order they stand, which is the tab order.
    auto* filterButton = button(QStringLiteral("过滤"), "filter", this);
    if (def.withPrices)
        addButton_ = button(QStringLiteral("添加到单据"), "addToBill", this);
    auto* okButton = button(QStringLiteral("确定"), "ok", this);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(buddyLabel(QStringLiteral("货品名称"), nameBox_, this));
    filterRow->addWidget(nameBox_, 2);
    filterRow->addWidget(buddyLabel(QStringLiteral("货品编码"), codeBox_, this));
    filterRow->addWidget(codeBox_, 1);
    filterRow->addWidget(filterButton);
    filterRow->addSpacing(24);
    if (addButton_)
        filterRow->addWidget(addButton_);
    filterRow->addWidget(okButton);
    if (def.withPrices) {
        auto* cancelButton = button(QStringLiteral("取消"), "cancel", this);
        filterRow->addWidget(cancelButton);
        connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(filterRow);

    // A tree takes its first node as current when it gets the focus; that
    // must not fill the list, which starts empty: make the first node current
    // beforehand, unselected and unlisted.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &GoodsPickDialog::categoryChosen);
    // itemClicked also catches a click on the node that is already current, such as the first node
    // made current without listing it, because such a click changes no current item.
    connect(tree_, &QTreeWidget::itemClicked, this, &GoodsPickDialog::categoryChosen);
    connect(filterButton, &QPushButton::clicked, this, &GoodsPickDialog::filter);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &PickGrid::rowChosen, this, &QDialog::accept);
    connect(grid_, &PickGrid::currentRowChanged, this, &GoodsPickDialog::updateButtons);
    if (addButton_) {
        // The dialog stays open; nothing happens while no row is current.
        connect(addButton_, &QPushButton::clicked, this, [this] {
            if (const auto goods = grid_->currentRecord(); goods && addToBill_)
                addToBill_(*goods);
        });
    }
    // Sets the add button for the initial empty grid before any row signal arrives.
    updateButtons();
    enableEnterMovesFocus();
    // The grid starts empty: nothing is listed until a category is chosen.
    nameBox_->setFocus();
    resize(treeWidth + gridWidth + 40, 540);
}

void GoodsPickDialog::categoryChosen(QTreeWidgetItem* item) {
    // currentItemChanged may pass null when no item is current.
    if (!item)
        return;
    // fillCodeTree stored the node's index under Qt::UserRole. A click emits both connected
    // signals, and the same-code check keeps it to one query.
    const CodeTree::Node& node = categories_.nodes[item->data(0, Qt::UserRole).toInt()];
    if (node.code != shownCategory_)
        showCategory(node.code);
}

void GoodsPickDialog::showCategory(const QString& goodsTypeNo) {
    const SqlCondition query = goodsOfCategoryQuery(goodsTypeNo);
    grid_->load(runScrollableSql(db_, query.text, query.params));
    shownCategory_ = goodsTypeNo;
}

// When goodsFilterQuery gives no query the grid keeps its rows. Clearing shownCategory_ makes a
// later click on the category shown before list it again.
void GoodsPickDialog::filter() {
    const auto query = goodsFilterQuery(nameBox_->text(), codeBox_->text());
    if (!query)
        return;
    grid_->load(runScrollableSql(db_, query->text, query->params));
    shownCategory_.clear();
}

void GoodsPickDialog::updateButtons() {
    // Enabled only while the grid has a current row, so an empty list disables it.
    if (addButton_)
        addButton_->setEnabled(grid_->currentIndex().isValid());
}

PickAnswer GoodsPickDialog::answer() const {
    // row is empty when the grid has no current row, which Picks treats as cancelling the pending
    // row.
    return {result() == QDialog::Accepted, grid_->currentRecord()};
}

} // namespace qv
