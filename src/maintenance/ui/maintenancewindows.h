#pragma once

namespace qv {

// Registers the maintenance windows under the main window's keys:
// TFrmBackup, CompactAndRepair (no window), TFrmDataCheck, TFrmTools and
// TFrmRebuild.
void registerMaintenanceWindows();

} // namespace qv
