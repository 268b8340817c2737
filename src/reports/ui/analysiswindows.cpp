/*
 * Registers one window factory per analysis definition and one for each of the purchase and sales
 * document searches; each factory builds its window from the host's context and parent only when
 * called.
 */
#include "reports/ui/analysiswindows.h"

#include "core/ui/windowregistry.h"
#include "reports/documentsearch.h"
#include "reports/ui/analysiswindow.h"
#include "reports/ui/documentsearchwindow.h"

namespace qv {

void registerAnalysisWindows() {
    for (const AnalysisDef& analysis : analysisDefs()) {
        // The factory captures the address of the element in analysisDefs(), not a copy, so every
        // window built later reads that same definition.
        const AnalysisDef* a = &analysis;
        registerWindow(analysis.key, [a](const WindowHost& host) -> QWidget* {
            return new AnalysisWindow(host.context, *a, host.parent);
        });
    }
    for (const bool sales : {false, true})
        registerWindow(
            sales ? kSalesSearchKey : kPurchaseSearchKey,
            [sales](const WindowHost& host) -> QWidget* { return new DocumentSearchWindow(host, sales); });
}

} // namespace qv
