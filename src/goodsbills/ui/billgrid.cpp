/*
 * Builds the bill window's line grid and its totals footer on BillLinesModel and
 * GoodsBillController. The grid moves the cursor and reports to the controller: row changes,
 * leaving the goods column, new lines, Esc and Ctrl+Del. The controller's current line is mirrored
 * back through followController, and following_ keeps that mirroring from being reported again.
 * Edit triggers and Tab navigation follow gridEditable on each stateChanged. The footer is a row
 * of labels laid over the grid's column positions.
 */
#include "goodsbills/ui/billgrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace qv {

namespace {

// The unit cell offers the units of the line's goods.
class UnitDelegate : public QStyledItemDelegate {
public:
    UnitDelegate(GoodsBillController& controller, QObject* parent)
        : QStyledItemDelegate(parent), controller_(controller) {}

    // The choices are fetched for the row each time an editor opens, since each line's goods has
    // its own units.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("unitBox"));
        box->setAccessibleName(QStringLiteral("单位"));
        box->addItems(controller_.unitChoices(index.row()));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A text not among the choices selects the first entry rather than none.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The chosen unit name goes back as text through setData, which hands it to the
        // controller.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    GoodsBillController& controller_;
};

} // namespace

BillGrid::BillGrid(GoodsBillController& controller, BillLinesModel& model, QWidget* parent)
    : QTableView(parent), controller_(controller), model_(model) {
    setModel(&model_);
    setObjectName(QStringLiteral("lineGrid"));
    setAccessibleName(QStringLiteral("单据明细"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    applyColumnWidths();
    // Only columns of kind LineUnit get the combo box; the others keep the default editor.
    for (int c = 0; c < model_.columnCount(); ++c)
        if (model_.column(c).kind == LineColumnKind::LineUnit)
            setItemDelegateForColumn(c, new UnitDelegate(controller_, this));
    // A model reload and a change of the controller's current line both put the cursor back on the
    // controller's line.
    connect(&model_, &BillLinesModel::linesReloaded, this, &BillGrid::followController);
    connect(&controller_, &GoodsBillController::currentLineChanged, this, [this] { followController(); });
    connect(&controller_, &GoodsBillController::stateChanged, this, [this] {
        const bool editing = controller_.controlStates().gridEditable;
        setEditTriggers(editing ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::SelectedClicked)
                                : QAbstractItemView::NoEditTriggers);
        setTabKeyNavigation(editing);
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
}

void BillGrid::applyColumnWidths() {
    // The width is the larger of widthChars digits plus 12 and the caption plus 20. Example:
    // widthChars 10 with a 7-pixel digit gives 82, a 40-pixel caption gives 60, so the width is
    // 82.
    const int digit = fontMetrics().horizontalAdvance(u'0');
    for (int i = 0; i < model_.columnCount(); ++i) {
        const LineColumn& c = model_.column(i);
        const int caption = horizontalHeader()->fontMetrics().horizontalAdvance(c.caption) + 20;
        setColumnWidth(i, std::max(c.widthChars * digit + 12, caption));
    }
}

void BillGrid::followController() {
    const int row = controller_.currentLine();
    // While this is set, currentChanged does not report the move, so placing the cursor does not
    // call back into the controller.
    following_ = true;
    if (row >= 0 && row < model_.rowCount()) {
        // The column stays where the user was, or is the last one used when there is no current
        // cell, clamped into range; a row outside the model moves nothing.
        const int column = std::clamp(currentIndex().isValid() ? currentIndex().column() : lastColumn_, 0,
                                      model_.columnCount() - 1);
        const QModelIndex target = model_.index(row, column);
        if (currentIndex() != target)
            setCurrentIndex(target);
        scrollTo(target);
    }
    following_ = false;
}

void BillGrid::commitEditor() {
    // Only an editor open on the current cell is committed; with none open nothing happens.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool BillGrid::isEditableColumn(int column) const {
    return column >= 0 && column < model_.columnCount() && model_.column(column).editable;
}

bool BillGrid::stopsAt(int row, int column) const {
    // Enter and Tab pass the unit of goods that have no other unit.
    return model_.column(column).kind != LineColumnKind::LineUnit || controller_.unitChoices(row).size() > 1;
}

int BillGrid::firstEditableColumn() const {
    for (int c = 0; c < model_.columnCount(); ++c)
        if (isEditableColumn(c))
            return c;
    return 0;
}

int BillGrid::lastEditableColumn() const {
    for (int c = model_.columnCount() - 1; c >= 0; --c)
        if (isEditableColumn(c))
            return c;
    return 0;
}

QModelIndex BillGrid::newLineIndex() {
    const int row = controller_.appendLine();
    // If the controller adds no line (a row outside the model), the cursor stays where it is.
    return row >= 0 && row < model_.rowCount() ? model_.index(row, firstEditableColumn()) : currentIndex();
}

QModelIndex BillGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Only next/previous moves made while editing are redirected; arrow keys, and every move on a
    // read-only bill, keep the table's behaviour.
    if (!controller_.controlStates().gridEditable || (action != MoveNext && action != MovePrevious))
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex at = currentIndex();
    // With no current cell the move goes to the first input cell of the first line, or to a new
    // line when the grid is empty.
    if (!at.isValid())
        return model_.rowCount() > 0 ? model_.index(0, firstEditableColumn()) : newLineIndex();
    const int row = at.row();
    if (action == MoveNext) {
        for (int c = at.column() + 1; c < model_.columnCount(); ++c)
            if (isEditableColumn(c) && stopsAt(row, c))
                return model_.index(row, c);
        // Past the last stop of a line, the move goes to the first input column of the next line;
        // on the last line it starts a new line.
        if (row + 1 < model_.rowCount())
            return model_.index(row + 1, firstEditableColumn());
        return newLineIndex();
    }
    for (int c = at.column() - 1; c >= 0; --c)
        if (isEditableColumn(c) && stopsAt(row, c))
            return model_.index(row, c);
    // Going back past the first stop leads to the last input column of the line above; on the
    // first line the cursor stays.
    return row > 0 ? model_.index(row - 1, lastEditableColumn()) : at;
}

void BillGrid::keyPressEvent(QKeyEvent* event) {
    const bool editing = controller_.controlStates().gridEditable;
    // While a cell editor is open, none of the shortcuts below apply.
    const bool inEditor = state() == QAbstractItemView::EditingState;
    if (editing && !inEditor) {
        const QModelIndex at = currentIndex();
        // No current cell counts as being on the last line, so Down on an empty grid also starts a
        // line.
        const bool lastRow = !at.isValid() || at.row() == model_.rowCount() - 1;
        if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && lastRow) ||
            event->key() == Qt::Key_Insert) {
            const QModelIndex target = newLineIndex();
            if (target.isValid())
                setCurrentIndex(target);
            event->accept();
            return;
        }
        // Typing into a grid without lines starts the first one.
        if (!at.isValid() && !event->text().trimmed().isEmpty() && event->text().at(0).isPrint()) {
            const QModelIndex target = newLineIndex();
            if (target.isValid())
                setCurrentIndex(target);
            // The key is passed on after the line is made, so the table's own key handling can
            // open the new cell with that character.
            QTableView::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            controller_.cancelLine();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            controller_.deleteLine();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void BillGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // Below the last line the row is -1 and the column is the goods column; the base handler is
    // not called.
    const QModelIndex at = indexAt(event->position().toPoint());
    Q_EMIT lineDoubleClicked(at.isValid() ? at.row() : -1, at.isValid() ? at.column() : model_.goodsColumn());
    event->accept();
}

void BillGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        lastColumn_ = current.column();
    // Moves made by followController, and a cleared current cell, are not reported.
    if (following_ || !current.isValid())
        return;
    // GridWork holds back the model resets that the controller causes until this handler has
    // returned.
    BillLinesModel::GridWork work(model_);
    // A new row is reported as a line change; a move within the same row is reported only when it
    // leaves the goods column.
    if (!previous.isValid() || current.row() != previous.row())
        controller_.setCurrentLine(current.row());
    else if (previous.column() == model_.goodsColumn() && current.column() != model_.goodsColumn())
        controller_.leaveGoodsColumn();
}

BillFooter::BillFooter(QTableView* grid, const QList<Qt::Alignment>& alignments, QWidget* parent)
    : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("footer"));
    setAccessibleName(QStringLiteral("合计"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xee, 0xf2, 0xf8));
    setPalette(p);
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < alignments.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFont(bold);
        label->setAlignment(Qt::AlignVCenter | alignments.at(i));
        label->setObjectName(QStringLiteral("footer%1").arg(i));
        labels_ << label;
    }
    setFixedHeight(fontMetrics().height() + 12);
    // Column resizes, header geometry changes and horizontal scrolling all shift the columns, so
    // each one re-places the labels.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, &BillFooter::relayout);
    connect(grid_->horizontalHeader(), &QHeaderView::geometriesChanged, this, &BillFooter::relayout);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &BillFooter::relayout);
}

void BillFooter::setText(int column, const QString& text) {
    // Columns beyond the labels made from the alignments are ignored.
    if (column < 0 || column >= labels_.size())
        return;
    labels_[column]->setText(text);
    labels_[column]->setToolTip(text);
}

QString BillFooter::text(int column) const {
    return column >= 0 && column < labels_.size() ? labels_.at(column)->text() : QString();
}

void BillFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void BillFooter::relayout() {
    // The footer sits right under the grid, so its x offsets are the grid's.
    const int left = grid_->frameWidth() + grid_->verticalHeader()->width();
    QHeaderView* header = grid_->horizontalHeader();
    for (int i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i];
        // Example: with a 30-pixel left edge and a column at viewport position 100 that is 80
        // wide, the label spans 134 to 206; a column scrolled fully off either side is hidden.
        const int x = left + header->sectionViewportPosition(i);
        const int width = header->sectionSize(i);
        label->setGeometry(x + 4, 0, std::max(0, width - 8), height());
        label->setVisible(x + width > left && x < this->width());
    }
}

} // namespace qv
