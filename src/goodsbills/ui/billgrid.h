#pragma once

#include "goodsbills/ui/billlinesmodel.h"

#include <QLabel>
#include <QList>
#include <QTableView>

namespace qv {

// The line grid of a bill window. While a bill is edited, Enter and Tab move
// to the next cell that takes input and from the last one to the next line,
// past the last line to a new one; Down on the last line and Insert start a
// new line too, Esc takes back the line being typed, Ctrl+Del deletes it.
// Leaving the goods column and moving to another line are reported to the
// controller, which refills prices and writes finished lines.
class BillGrid : public QTableView {
    Q_OBJECT
public:
    BillGrid(GoodsBillController& controller, BillLinesModel& model, QWidget* parent = nullptr);

    // Widths from the type's column widths in characters.
    void applyColumnWidths();
    // Makes the controller's current line the grid's current row.
    void followController();
    BillLinesModel& linesModel() { return model_; }
    // Hands the text of an open cell editor to the model and closes it.
    void commitEditor();

Q_SIGNALS:
    // A double click; row -1 below the last line.
    void lineDoubleClicked(int row, int column);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int firstEditableColumn() const;
    int lastEditableColumn() const;
    bool isEditableColumn(int column) const;
    bool stopsAt(int row, int column) const;
    QModelIndex newLineIndex();

    GoodsBillController& controller_;
    BillLinesModel& model_;
    bool following_ = false;
    int lastColumn_ = 0;
};

// The footer row under the grid: a text per column, kept in line with the
// grid's columns as they are resized or scrolled.
class BillFooter : public QWidget {
    Q_OBJECT
public:
    // One alignment per grid column.
    BillFooter(QTableView* grid, const QList<Qt::Alignment>& alignments, QWidget* parent = nullptr);
    void setText(int column, const QString& text);
    QString text(int column) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QTableView* grid_;
    QList<QLabel*> labels_;
};

} // namespace qv
