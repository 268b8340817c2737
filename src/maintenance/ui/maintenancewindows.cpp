/*
 * Fills the window registry with the maintenance keys. Each key gets a factory that the registry
 * calls with a WindowHost, and that factory builds its window from the host's context and parent.
 * CompactAndRepair opens no window: its factory runs the compaction at once through a temporary
 * BackupController and returns nullptr.
 */
#include "maintenance/ui/maintenancewindows.h"

#include "core/ui/windowregistry.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/ui/backupwindow.h"
#include "maintenance/ui/datacheckwindow.h"
#include "maintenance/ui/rebuildwindow.h"
#include "maintenance/ui/toolswindow.h"

namespace qv {

void registerMaintenanceWindows() {
    registerWindow(QStringLiteral("TFrmBackup"), [](const WindowHost& host) -> QWidget* {
        return new BackupWindow(host.context, host.parent);
    });
    registerWindow(QStringLiteral("CompactAndRepair"), [](const WindowHost& host) -> QWidget* {
        BackupController(host.context.data, host.context.dialogs).compact();
        return nullptr;
    });
    registerWindow(QStringLiteral("TFrmDataCheck"), [](const WindowHost& host) -> QWidget* {
        return new DataCheckWindow(host.context, host.parent);
    });
    registerWindow(QStringLiteral("TFrmTools"), [](const WindowHost& host) -> QWidget* {
        return new ToolsWindow(host.context, host.parent);
    });
    registerWindow(QStringLiteral("TFrmRebuild"), [](const WindowHost& host) -> QWidget* {
        return new RebuildWindow(host.context, host.parent);
    });
}

} // namespace qv
