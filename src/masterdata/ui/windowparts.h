#pragma once

#include "core/ui/windowframe.h"
#include "masterdata/mastercontroller.h"

#include <QHash>
#include <QString>

class QAction;
class QToolBar;

namespace qv {

// The buttons of the master-data frame by object name: close add edit
// delete cancel save, and with listButtons print export search.
QHash<QString, QAction*> addMasterButtons(QToolBar* bar, bool listButtons);

// Enables the tool bar buttons a window has by the controller's states.
void enableCommands(const QHash<QString, QAction*>& actions, const MasterControlStates& states);

} // namespace qv
