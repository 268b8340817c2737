#include "moneybills/ui/moneybillwindows.h"

#include "mainwindow/ui/windowregistry.h"
#include "moneybills/ui/moneybillwindow.h"
#include "moneybills/ui/openingbalancewindow.h"

namespace qv {

void registerMoneyBillWindows() {
    for (const MoneyBillType* type : {&receiptBillType(), &paymentBillType()}) {
        registerWindow(type->windowKey, [type](const WindowHost& host) -> QWidget* {
            return new MoneyBillWindow(host.context, host.values, *type, MoneyBillWindow::Mode::Edit,
                                       host.parent);
        });
        registerWindow(type->queryWindowKey, [type](const WindowHost& host) -> QWidget* {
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
