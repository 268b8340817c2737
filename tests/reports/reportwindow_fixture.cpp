#include "reportwindow_fixture.h"

#include "picks/ui/goodspickdialog.h"
#include "support/modal.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace qv::test {

void pickInNextDialog(const QString& code) {
    onNextModal([code](QDialog& dialog) {
        if (auto* goods = qobject_cast<GoodsPickDialog*>(&dialog)) {
            dialog.findChild<QLineEdit*>("goodsCode")->setText(code);
            goods->filter();
        }
        for (QTableView* grid : dialog.findChildren<QTableView*>())
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->index(r, c).data().toString() == code) {
                        grid->setCurrentIndex(grid->model()->index(r, c));
                        dialog.accept();
                        return;
                    }
        ADD_FAILURE() << "no row " << code.toStdString();
        dialog.reject();
    });
}

QStringList gridColumn(QTableView* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, column).data().toString();
    return cells;
}

} // namespace qv::test
