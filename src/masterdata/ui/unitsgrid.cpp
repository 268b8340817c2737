/*
 * Shows the controller's unit rows as an editable table of five text columns and hands every
 * change back as the whole list. refreshValues fills the table from unitRows() with filling_ set,
 * so the itemChanged handler does not send that fill straight back. Typing in a cell, adding a row
 * or removing one rebuilds the full list in handOn and passes it to setUnitRows. refreshStates
 * allows cell editing and the two buttons only while the controller is editing, and commitEditor
 * moves an open editor's text into the table.
 */
#include "masterdata/ui/unitsgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The column order here is the order handOn and refreshValues use for TypedUnit: name, factor,
// barcode, inPrice, outPrice.
const QStringList kCaptions = {QStringLiteral("单位"), QStringLiteral("换算"), QStringLiteral("条码"),
                               QStringLiteral("进价"), QStringLiteral("售价")};

QPushButton* newButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // The object name lets the button be found with findChild; the accessible name repeats the
    // caption.
    button->setObjectName(name);
    button->setAccessibleName(caption);
    return button;
}

} // namespace

UnitsGrid::UnitsGrid(MasterDataController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("unitsGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* heading = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("其他单位（换算：一个单位合多少基本单位）"), this);
    table_ = new QTableWidget(0, static_cast<int>(kCaptions.size()), this);
    table_->setObjectName(QStringLiteral("unitsTable"));
    table_->setAccessibleName(QStringLiteral("其他单位"));
    caption->setBuddy(table_);
    add_ = newButton(QStringLiteral("增加单位"), QStringLiteral("addUnit"), this);
    remove_ = newButton(QStringLiteral("删除单位"), QStringLiteral("removeUnit"), this);
    heading->addWidget(caption);
    heading->addStretch();
    heading->addWidget(add_);
    heading->addWidget(remove_);
    layout->addLayout(heading);
    table_->setHorizontalHeaderLabels(kCaptions);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns are sized in widths of the digit 0 in the widget's font plus 16 pixels. With a
    // 7-pixel digit, column 2 (16 chars) gets 16 * 7 + 16 = 128 pixels.
    const int digit = fontMetrics().horizontalAdvance(u'0');
    for (const auto& [column, chars] : {std::pair{0, 8}, {1, 8}, {2, 16}, {3, 10}, {4, 10}})
        table_->setColumnWidth(column, chars * digit + 16);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The height fits the header plus four rows of font height plus 10 pixels each; further rows
    // scroll.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                           4 * (fontMetrics().height() + 10));
    layout->addWidget(table_);

    connect(table_, &QTableWidget::itemChanged, this, [this] {
        // itemChanged also fires for items set in code, so filling_ keeps refreshValues and row
        // insertion from calling handOn once per cell.
        if (!filling_)
            handOn();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        const int row = table_->rowCount();
        // The five empty items go in with filling_ set, so they do not call handOn five times. The
        // single handOn after them makes the controller's list gain the empty row as well.
        filling_ = true;
        table_->insertRow(row);
        for (int c = 0; c < table_->columnCount(); ++c)
            table_->setItem(row, c, new QTableWidgetItem);
        filling_ = false;
        handOn();
        table_->setCurrentCell(row, 0);
        table_->editItem(table_->item(row, 0));
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        // With no current row there is nothing to remove, and the controller is not told anything.
        if (table_->currentRow() < 0)
            return;
        table_->removeRow(table_->currentRow());
        handOn();
    });
}

// Reads every row, with a missing item read as an empty string, and gives the controller the whole
// list rather than the change.
void UnitsGrid::handOn() {
    QList<TypedUnit> rows;
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < table_->rowCount(); ++r)
        rows << TypedUnit{cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4)};
    controller_.setUnitRows(rows);
}

void UnitsGrid::refreshValues() {
    const QList<TypedUnit> rows = controller_.unitRows();
    filling_ = true;
    // Every cell gets a new item. setItem replaces, and the table deletes, the item that was there
    // before.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TypedUnit& u = rows.at(r);
        const QStringList texts = {u.name, u.factor, u.barcode, u.inPrice, u.outPrice};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts.at(c));
            // The factor and the two prices (columns 1, 3, 4) are right-aligned like numbers; the
            // unit name and barcode stay left.
            if (c == 1 || c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    filling_ = false;
}

void UnitsGrid::commitEditor() {
    // With no widget at the current index there is nothing to commit. commitData makes the view
    // write the editor's text into its item, which raises itemChanged and so handOn.
    QWidget* editor = table_->indexWidget(table_->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(table_->currentIndex());
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor);
}

void UnitsGrid::refreshStates() {
    const bool editing = controller_.isEditing();
    // The table accepts any edit trigger while the controller is editing and none otherwise.
    table_->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    add_->setEnabled(editing);
    remove_->setEnabled(editing);
}

} // namespace qv
