/*
 * Provides the shared parts of the pick dialogs: a dialog base whose inputs treat Enter as a move
 * to the next field, a read-only single-row grid over a query model that shows only a pick
 * definition's columns, and helpers that build, fill and size the code trees beside the grids. A
 * grid reports a chosen row through rowChosen, on a double click or Enter, and its current row
 * through currentRowChanged; the dialogs connect these to accept and to their buttons.
 */
#include "picks/ui/pickwidgets.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace qv {

namespace {

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Ctrl or Alt with Enter is left alone; Shift or the keypad modifier still counts as Enter.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Numbers in full (quantities and costs are never rounded), right-aligned.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (isNumber(value))
            return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return QStyledItemDelegate::displayText(value, locale);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (isNumber(index.data()))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    static bool isNumber(const QVariant& value) {
        // Only these types count as numbers; a numeric string stays left-aligned text.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

PickDialog::PickDialog(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // These dialogs give Enter its meanings themselves (next field, or pick
    // the row): the application-wide Enter rule leaves them alone.
    setProperty("keepEnter", true);
}

void PickDialog::enableEnterMovesFocus() {
    // Only children that exist now are filtered, so a dialog calls this after building its inputs.
    // The grid is none of these types, so Enter there still reaches PickGrid::keyPressEvent and
    // picks the row.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QTreeWidget*>(w))
            w->installEventFilter(this);
    }
}

bool PickDialog::isEnterKey(const QEvent* event) {
    return isEnter(event);
}

bool PickDialog::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        // Moves along the tab order and swallows the key, so the dialog's own Enter handling never
        // sees it.
        focusNextPrevChild(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

PickGrid::PickGrid(QList<PickColumn> columns, QWidget* parent)
    : QTableView(parent), columns_(std::move(columns)), model_(new QSqlQueryModel(this)) {
    // setModel comes first because it installs the selection model that is connected below.
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // The same height that fillCodeTree gives the tree rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowChosen();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &PickGrid::currentRowChanged);
}

void PickGrid::load(QSqlQuery&& query) {
    model_->setQuery(std::move(query));
    // Makes the first row current, so Enter or OK right after a load picks it. The signal is
    // emitted even for an empty list, so listeners see that no row is current.
    applyColumns();
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(0, 0));
    Q_EMIT currentRowChanged();
}

void PickGrid::applyColumns() {
    const QSqlRecord record = model_->record();
    QHeaderView* header = horizontalHeader();
    // Hides every field, then shows those named in columns_, moving each to the next visual
    // position; fields missing from the query are skipped. With columns_ {Goods_Name, Goods_No}
    // over a query that returns Goods_No first, Goods_Name is shown first.
    for (int c = 0; c < record.count(); ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const PickColumn& column : std::as_const(columns_)) {
        const int c = record.indexOf(column.field);
        if (c < 0)
            continue;
        setColumnHidden(c, false);
        model_->setHeaderData(c, Qt::Horizontal, column.caption);
        header->moveSection(header->visualIndex(c), visual++);
        setColumnWidth(c, qv::columnWidth(this, column));
    }
}

std::optional<QSqlRecord> PickGrid::currentRecord() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The record of the current row, whichever cell is current.
    return model_->record(current.row());
}

int PickGrid::rowCount() const {
    return model_->rowCount();
}

void PickGrid::keyPressEvent(QKeyEvent* event) {
    // Enter on an empty grid falls through to the table view's own handling.
    if (isEnter(event) && currentIndex().isValid()) {
        Q_EMIT rowChosen();
        return;
    }
    QTableView::keyPressEvent(event);
}

QTreeWidget* newCodeTree(const QList<PickColumn>& columns, const QString& accessibleName, QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setAccessibleName(accessibleName);
    tree->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const PickColumn& column : columns)
        captions << column.caption;
    tree->setHeaderLabels(captions);
    tree->header()->setDefaultAlignment(Qt::AlignCenter);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(false);
    for (int c = 0; c < columns.size(); ++c)
        tree->setColumnWidth(c, columnWidth(tree, columns[c]) + (c == 0 ? 3 * tree->indentation() : 0));
    return tree;
}

void fillCodeTree(QTreeWidget* tree, const CodeTree& codes, const QList<PickColumn>& columns) {
    tree->clear();
    // Rows as tall as the grids' beside them.
    const QSize rowSize(1, tree->fontMetrics().height() + 8);
    // Each item stores its node index under Qt::UserRole, which the dialogs use to find the node
    // again.
    auto makeItem = [&](int n) {
        auto* item = new QTreeWidgetItem;
        item->setSizeHint(0, rowSize);
        for (int c = 0; c < columns.size(); ++c)
            item->setText(c, codes.nodes[n].row.value(columns[c].field).toString());
        item->setData(0, Qt::UserRole, n);
        return item;
    };
    // Built without recursion: the links are loop-free, but may be deep.
    QList<QPair<int, QTreeWidgetItem*>> pending;
    for (int root : codes.roots) {
        QTreeWidgetItem* item = makeItem(root);
        tree->addTopLevelItem(item);
        pending << qMakePair(root, item);
    }
    while (!pending.isEmpty()) {
        // Taking from the end builds the tree depth first; children are still added in their
        // listed order.
        const auto [n, item] = pending.takeLast();
        for (int child : codes.nodes[n].children) {
            QTreeWidgetItem* childItem = makeItem(child);
            item->addChild(childItem);
            pending << qMakePair(child, childItem);
        }
    }
    // Larger trees start collapsed.
    if (codes.nodes.size() <= 500)
        tree->expandAll();
}

QLabel* buddyLabel(const QString& text, QWidget* input, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(input);
    // The accessible name drops extra spaces: "规    格" would become "规 格".
    input->setAccessibleName(text.simplified());
    return label;
}

int preferredWidth(const QAbstractItemView* view) {
    // Both frame edges, a vertical scroll bar and a small margin, plus the column widths: hidden
    // table columns are skipped, and all tree columns count. With a 1-pixel frame, a 16-pixel
    // scroll bar and visible columns of 80 and 120, the result is 2 + 16 + 4 + 200 = 222.
    int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (!table->isColumnHidden(c))
                width += table->columnWidth(c);
    } else if (const auto* tree = qobject_cast<const QTreeView*>(view)) {
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            width += tree->columnWidth(c);
    }
    return width;
}

} // namespace qv
