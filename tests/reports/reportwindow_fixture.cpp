/*
 * Sets up the answer to the next modal pick dialog and reads grid columns for the report window
 * tests. pickInNextDialog gives onNextModal a callback that receives the dialog. The callback
 * first narrows a goods or partner dialog by the code. It then selects the first cell or tree item
 * whose text equals the code and accepts the dialog. If nothing matches, it records a non-fatal
 * test failure and rejects the dialog. gridColumn reads one column's display texts.
 */
#include "reportwindow_fixture.h"

#include "picks/ui/goodspickdialog.h"
#include "support/modal.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace qv::test {

void pickInNextDialog(const QString& code) {
    // The code is captured by value because the callback runs later, once the dialog is shown,
    // after this function has returned.
    onNextModal([code](QDialog& dialog) {
        if (auto* goods = qobject_cast<GoodsPickDialog*>(&dialog)) {
            dialog.findChild<QLineEdit*>("goodsCode")->setText(code);
            goods->filter();
        }
        // The partner dialog lists nothing before an area or a filter is chosen.
        if (auto* partnerCode = dialog.findChild<QLineEdit*>("partnerCode")) {
            partnerCode->setText(code);
            dialog.findChild<QPushButton*>("filter")->click();
        }
        // Grids are searched before trees, row by row and then column by column, so the first
        // exact match in that order is the one selected.
        for (QTableView* grid : dialog.findChildren<QTableView*>())
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->index(r, c).data().toString() == code) {
                        grid->setCurrentIndex(grid->model()->index(r, c));
                        dialog.accept();
                        return;
                    }
        for (QTreeWidget* tree : dialog.findChildren<QTreeWidget*>())
            if (const QList<QTreeWidgetItem*> found =
                    tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive);
                !found.isEmpty()) {
                tree->setCurrentItem(found.first());
                dialog.accept();
                return;
            }
        // ADD_FAILURE does not stop the test, and rejecting the dialog still closes the modal so
        // the calling test can go on.
        ADD_FAILURE() << "no row " << code.toStdString();
        dialog.reject();
    });
}

// Gives an empty list for an empty model; each cell's display data is read as a string.
QStringList gridColumn(QTableView* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, column).data().toString();
    return cells;
}

} // namespace qv::test
