/*
 * Registers one window factory per report definition, gathered from the three definition lists and
 * keyed by each definition's key. Each factory builds a ReportWindow over the definition. Where
 * the definition lists bill types or a drill target, the factory also gives the window the
 * matching opener.
 */
#include "reports/ui/reportwindows.h"

#include "core/ui/showbillbyno.h"
#include "core/ui/windowregistry.h"
#include "reports/ledgerdefs.h"
#include "reports/orderdefs.h"
#include "reports/ui/reportwindow.h"

namespace qv {

void registerReportWindows() {
    QList<const ReportDef*> defs;
    for (const ReportDef& def : reportDefs())
        defs << &def;
    for (const ReportDef& def : stockAndLedgerDefs())
        defs << &def;
    for (const ReportDef& def : orderReportDefs())
        defs << &def;
    for (const ReportDef* d : defs) {
        registerWindow(d->key, [d](const WindowHost& host) -> QWidget* {
            auto* window = new ReportWindow(host.context, *d, host.parent);
            if (!d->openBillTypes.isEmpty())
                window->setBillOpener([&context = host.context, &values = host.values,
                                       parent = host.parent](const QString& billNo) {
                    ShowBillByNo(WindowHost{context, values, parent}, billNo);
                });
            if (!d->drill.target.isEmpty())
                window->setDrillOpener([&context = host.context, &values = host.values,
                                        parent = host.parent](const DrillRequest& request) {
                    // The drill opens its target through the registry and applies the request only
                    // when the opened window is a ReportWindow.
                    if (auto* target = qobject_cast<ReportWindow*>(
                            openWindow(request.target, WindowHost{context, values, parent})))
                        target->applyDrill(request);
                });
            return window;
        });
    }
}

} // namespace qv
