#pragma once

#include "core/appcontext.h"

namespace qv {

class BackupStatusPanel;
class HomePage;
class MainWindow;

// The parts other families give the main window, put in place here so that
// neither the families nor the main window need to know one another.

// The home page in the window's centre, opening the windows behind its
// figures as the menu would, rights checked.
HomePage* installHomePage(MainWindow& window, AppContext& context);

// The backup status in the status bar, and the automatic backups of this
// program; the backup at the close runs when the application quits. The
// panel opens the backup window as its menu entry does, rights checked.
BackupStatusPanel* installAutoBackup(MainWindow& window);

} // namespace qv
