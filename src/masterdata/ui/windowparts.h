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
// (they close with "关闭"), centred on the screen, a tool bar of captioned
// buttons and a heading with the caption.

// The look of the boxes and check boxes, set on every master-data window.
QString masterWindowStyle();

// Title, flags and object name of a master-data window.
void prepareMasterWindow(QWidget* window, const QString& caption, const QString& objectName);
// Centres the window on the screen it is on (prepareMasterWindow does it
// when the window is first shown).
void centreOnScreen(QWidget* window);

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
