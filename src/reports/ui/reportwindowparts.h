#pragma once

#include <QStringList>

class QAction;
class QButtonGroup;
class QGridLayout;
class QToolBar;

namespace qv {

class ReportWindow;

// What the analyses and the document searches add to the report window's
// frame: a second choice group and buttons of their own.

QToolBar* reportToolBar(const ReportWindow* window);
// The grid of the filter panel: the date range in its first line, then the
// code filters.
QGridLayout* reportFilterGrid(const ReportWindow* window);

// A group of radio buttons named objectPrefix0, 1, ..., the first chosen,
// placed in the filter panel before the report's own choice group (first:
// true) or after it.
QButtonGroup* addChoiceGroup(ReportWindow* window, const QString& objectPrefix, const QStringList& items,
                             bool first);

// A tool bar button placed before `before` (nullptr: at the end).
QAction* insertToolButton(ReportWindow* window, const QString& caption, const QString& objectName,
                          QAction* before);

} // namespace qv
