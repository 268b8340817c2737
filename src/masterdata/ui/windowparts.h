#pragma once

#include "masterdata/mastercontroller.h"

#include <QHash>
#include <QString>

class QAction;
class QLabel;
class QTableView;
class QToolBar;
class QWidget;

namespace qv {

// What the master-data windows share in their looks: no system close box
// (they close with "关闭"), a tool bar of captioned buttons and a heading with
// the caption. (The window registry centres every window it opens; the look
// of read-only boxes is the application's.)

// Title, flags and object name of a master-data window.
void prepareMasterWindow(QWidget* window, const QString& caption, const QString& objectName);

QToolBar* newToolBar(QWidget* parent);
// A button of the tool bar; hint empty: none.
QAction* addToolButton(QToolBar* bar, const QString& caption, const QString& hint, const QString& objectName);

// A little room between groups of buttons.
void addGap(QToolBar* bar);

// The buttons of the master-data frame by object name: close add edit
// delete cancel save, and with listButtons print export search.
QHash<QString, QAction*> addMasterButtons(QToolBar* bar, bool listButtons);

// A read-only grid of whole rows with the columns' widths.
void prepareGrid(QTableView* view, const QList<PickColumn>& columns);

// Enables the tool bar buttons a window has by the controller's states.
void enableCommands(const QHash<QString, QAction*>& actions, const MasterControlStates& states);

QLabel* newHeading(const QString& caption, QWidget* parent);

} // namespace qv
