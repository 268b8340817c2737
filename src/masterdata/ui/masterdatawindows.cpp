/*
 * Registers a window factory under the key of each master-data definition. TFrmUsers gets its own
 * operators window instead of the generic MasterWindow. Afterwards the customer price window and
 * the company window are added under their own keys.
 */
#include "masterdata/ui/masterdatawindows.h"

#include "core/ui/windowregistry.h"
#include "masterdata/masterdef.h"
#include "masterdata/ui/companywindow.h"
#include "masterdata/ui/custpricewindow.h"
#include "masterdata/ui/masterwindow.h"
#include "masterdata/ui/userswindow.h"

namespace qv {

void registerMasterDataWindows() {
    for (const MasterDef& def : masterDefs()) {
        if (def.key == u"TFrmUsers") {
            registerWindow(def.key, [](const WindowHost& host) -> QWidget* {
                return new UsersWindow(host.context, host.parent);
            });
            continue;
        }
        registerWindow(def.key, [&def](const WindowHost& host) -> QWidget* {
            return new MasterWindow(host.context, def, host.parent, host.values);
        });
    }
    registerWindow(QStringLiteral("TFrmCustPrice"), [](const WindowHost& host) -> QWidget* {
        return new CustPriceWindow(host.context, host.parent);
    });
    registerWindow(QStringLiteral("TFrmDanWei"), [](const WindowHost& host) -> QWidget* {
        // The company window receives the UnpostRight flag from the main window's values.
        return new CompanyWindow(host.context, host.parent, host.values.UnpostRight);
    });
}

} // namespace qv
