#include "app/windows.h"

#include "goodsbills/ui/goodsbillwindows.h"
#include "import/ui/importwindow.h"
#include "maintenance/ui/maintenancewindows.h"
#include "masterdata/ui/masterdatawindows.h"
#include "moneybills/ui/moneybillwindows.h"
#include "reports/ui/analysiswindows.h"
#include "reports/ui/reportwindows.h"
#include "reports/ui/statementwindow.h"

namespace qv {

// One line per subsystem that builds windows: its own function registers its
// windows under their keys, e.g.
//     registerGoodsBillWindows(); // goodsbills/ui/goodsbillwindows.h
// Keys nobody registers stay in the menus and tell the operator that the
// function is not there yet.
void registerAllWindows() {
    registerGoodsBillWindows();
    registerMoneyBillWindows();
    registerMasterDataWindows();
    registerMaintenanceWindows();
    import::ImportWindow::registerWindow();
    registerReportWindows();
    registerAnalysisWindows();
    registerStatementWindows();
}

} // namespace qv
