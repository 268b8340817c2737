#include "reports/ui/reportwindows.h"

#include "goodsbills/ui/showbillbyno.h"
#include "mainwindow/ui/windowregistry.h"
#include "reports/ledgerdefs.h"
#include "reports/ui/reportwindow.h"

namespace qv {

void registerReportWindows() {
    QList<const ReportDef*> defs;
    for (const ReportDef& def : reportDefs())
        defs << &def;
    for (const ReportDef& def : stockAndLedgerDefs())
        defs << &def;
    for (const ReportDef* d : defs) {
        registerWindow(d->key, [d](const WindowHost& host) -> QWidget* {
            auto* window = new ReportWindow(host.context, *d, host.parent);
            if (!d->openBillTypes.isEmpty())
                window->setBillOpener([&context = host.context, &values = host.values,
                                       parent = host.parent](const QString& billNo) {
                    ShowBillByNo(WindowHost{context, values, parent}, billNo);
                });
            return window;
        });
    }
}

} // namespace qv
