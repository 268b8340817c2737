#pragma once

#include "core/ui/windowframe.h"
#include "picks/codetree.h"
#include "picks/pickdefs.h"

#include <QDialog>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <optional>

class QLabel;
class QLineEdit;
class QSqlQueryModel;
class QTreeWidget;

namespace qv {

// Base of the pick and search dialogs: Enter in an input moves the focus to
// the next control, as everywhere in the program.
class PickDialog : public QDialog {
    Q_OBJECT
public:
    PickDialog(const QString& objectName, const QString& caption, QWidget* parent);

protected:
    // Call once the controls exist.
    void enableEnterMovesFocus();
    bool eventFilter(QObject* watched, QEvent* event) override;
    static bool isEnterKey(const QEvent* event);
};

// A read-only grid over a query, whole rows selected. The model reads rows
// as the view scrolls, so a long list opens at once.
class PickGrid : public QTableView {
    Q_OBJECT
public:
    explicit PickGrid(QList<PickColumn> columns, QWidget* parent = nullptr);

    // Shows the rows of an executed, scrollable query; the first row becomes
    // the current one. Columns the grid does not list are hidden.
    void load(QSqlQuery&& query);
    // The current row, none when the list is empty.
    std::optional<QSqlRecord> currentRecord() const;
    // Rows read so far.
    int rowCount() const;
    QSqlQueryModel* queryModel() const { return model_; }

Q_SIGNALS:
    // A double click on a row, or Enter.
    void rowChosen();
    void currentRowChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColumns();

    QList<PickColumn> columns_;
    QSqlQueryModel* model_;
};

// A tree of code rows with the given columns; each item keeps its node
// index in Qt::UserRole.
void fillCodeTree(QTreeWidget* tree, const CodeTree& codes, const QList<PickColumn>& columns);
QTreeWidget* newCodeTree(const QList<PickColumn>& columns, const QString& accessibleName, QWidget* parent);

// A caption label that names its input.
QLabel* buddyLabel(const QString& text, QWidget* input, QWidget* parent);

// Width a view needs to show all its visible columns without scrolling.
int preferredWidth(const QAbstractItemView* view);

} // namespace qv
