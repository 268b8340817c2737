#pragma once

#include <QString>
#include <QStringList>

class QTableView;

namespace qv::test {

// Chooses the row (or tree node) that shows code in the next pick dialog;
// the goods and partner dialogs are first filtered by the code.
void pickInNextDialog(const QString& code);

// The texts of one column of a grid, top to bottom.
QStringList gridColumn(QTableView* grid, int column);

} // namespace qv::test
