#include "reports/ui/reportwindows.h"

#include "mainwindow/ui/windowregistry.h"
#include "reports/ui/reportwindow.h"

namespace qv {

void registerReportWindows() {
    for (const ReportDef& def : reportDefs()) {
        const ReportDef* d = &def;
        registerWindow(def.key, [d](const WindowHost& host) -> QWidget* {
            return new ReportWindow(host.context, *d, host.parent);
        });
    }
}

} // namespace qv
