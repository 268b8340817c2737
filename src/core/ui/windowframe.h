#pragma once

#include "core/datatable.h"

#include <QString>

class QAction;
class QLabel;
class QTableView;
class QToolBar;
class QWidget;

namespace qv {

// What the list, report and master-data windows share in their looks: no
// system close box (they close with "关闭"), centred on the screen, a tool bar
// of captioned buttons and a heading with the caption. (The look of read-only
// and disabled boxes is the application's, the same in every window.)

// Title, flags and object name of such a window; it is centred when first
// shown.
void prepareFrameWindow(QWidget* window, const QString& caption, const QString& objectName);
void centreOnScreen(QWidget* window);
// Centres the window the first time it is shown, unless it fills the screen.
void centreWhenFirstShown(QWidget* window);

QToolBar* newToolBar(QWidget* parent);
// A button of the tool bar; hint empty: the caption.
QAction* addToolButton(QToolBar* bar, const QString& caption, const QString& hint, const QString& objectName);
// A little room between groups of buttons.
void addGap(QToolBar* bar);

QLabel* newHeading(const QString& caption, QWidget* parent);

// Width in pixels of a column of `chars` digits, widened for its caption.
int columnWidth(const QWidget* view, const TableColumn& column);

// A read-only grid of whole rows with the columns' widths.
void prepareGrid(QTableView* view, const QList<TableColumn>& columns);

} // namespace qv
