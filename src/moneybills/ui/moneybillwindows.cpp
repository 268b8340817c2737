/*
 * Registers the window factories. For each money bill type it registers an edit window under the
 * window key and a query window under the prefix and query key, and it adds one opening-balance
 * window per ledger. Each factory makes a new window on each call, with the host's context and
 * parent.
 */
#include "moneybills/ui/moneybillwindows.h"

#include "core/ui/showbillbyno.h"
#include "moneybills/ui/moneybillwindow.h"
#include "moneybills/ui/openingbalancewindow.h"

namespace qv {

void registerMoneyBillWindows() {
    for (const MoneyBillType* type : {&receiptBillType(), &paymentBillType()}) {
        // The lambda captures the type pointer, which stays valid because both types are
        // function-local statics.
        registerWindow(type->windowKey, [type](const WindowHost& host) -> QWidget* {
            return new MoneyBillWindow(host.context, host.values, *type, MoneyBillWindow::Mode::Edit,
                                       host.parent);
        });
        registerQueryWindow(type->prefix, type->queryWindowKey, [type](const WindowHost& host) -> QWidget* {
            return new MoneyBillWindow(host.context, host.values, *type, MoneyBillWindow::Mode::Query,
                                       host.parent);
        });
    }
    registerWindow("TFrmYSZKCSH", [](const WindowHost& host) -> QWidget* {
        return new OpeningBalanceWindow(host.context, PartnerLedger::Receivable, host.parent);
    });
    registerWindow("TFrmYFZKCSH", [](const WindowHost& host) -> QWidget* {
        return new OpeningBalanceWindow(host.context, PartnerLedger::Payable, host.parent);
    });
}

} // namespace qv
