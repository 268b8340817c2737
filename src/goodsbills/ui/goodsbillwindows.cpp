/*
 * Registers a window factory for each entry of billTypes(): an editor-mode GoodsBillWindow under
 * the type's window key, plus a query-mode one under its prefix and query key when the type has a
 * query window. Each lambda holds a reference to the BillType entry it was built from. A last
 * factory opens the replenishment window under TFrmBuHuo.
 */
#include "goodsbills/ui/goodsbillwindows.h"

#include "core/ui/showbillbyno.h"
#include "goodsbills/billtype.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/replenishmentwindow.h"

namespace qv {

void registerGoodsBillWindows() {
    for (const BillType& type : billTypes()) {
        registerWindow(type.windowKey, [&type](const WindowHost& host) -> QWidget* {
            return new GoodsBillWindow(host.context, host.values, type, GoodsBillWindow::Mode::Editor,
                                       host.parent);
        });
        if (type.hasQueryWindow())
            registerQueryWindow(type.prefix, type.queryWindowKey,
                                [&type](const WindowHost& host) -> QWidget* {
                                    return new GoodsBillWindow(host.context, host.values, type,
                                                               GoodsBillWindow::Mode::Query, host.parent);
                                });
    }
    registerWindow(QStringLiteral("TFrmBuHuo"), [](const WindowHost& host) -> QWidget* {
        return new ReplenishmentWindow(host.context, host.parent);
    });
}

} // namespace qv
