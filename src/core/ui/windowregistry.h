#pragma once

#include "core/appcontext.h"
#include "core/mainvalues.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace qv {

// How windows join the main window without the main window knowing them.
//
// Every menu entry and side-bar button names a window key (the `window`
// column of mainwindow/navigation.cpp: "TFrmCGJHBill", "TFrmXSFHBill",
// "TFrmSkBill", "TFrmCGJHHZTJB", "TFrmArea", "TFrmUsers", "TFrmBackup",
// "CompactAndRepair", ...). A subsystem that builds windows registers a
// factory per key in a function of its own, and adds one call of that
// function to registerAllWindows() (app/windows.cpp):
//
//     void registerGoodsBillWindows() {
//         qv::registerWindow("TFrmXSFHBill", [](const qv::WindowHost& host) -> QWidget* {
//             return new GoodsBillWindow(host.context, host.values, billTypeXSFH(), host.parent);
//         });
//     }
//
// When the operator picks the entry, the main window first applies its right
// and open check, then calls the factory. The factory gets the program's
// context, the main window's values (PostRight, UnpostRight, the three print
// counts, DatabaseFilePath) and the main window as parent, and returns a new
// window, which openWindow() makes a top-level window in front of the main
// window, deleted when closed, non-modal, and shows. A factory that does its
// work without a window (compact and repair) returns nullptr. An entry whose
// key nobody registered tells the operator that the function is not there yet.
//
// The host is handed over for the call only; a window keeps the references it
// holds (they live as long as the program), not the host's address.
struct WindowHost {
    AppContext& context;
    const MainValues& values;
    QWidget* parent; // the main window
};

using WindowFactory = std::function<QWidget*(const WindowHost&)>;

// A later registration under the same key replaces the earlier one.
void registerWindow(const QString& key, WindowFactory factory);
void unregisterWindow(const QString& key);
bool isWindowRegistered(const QString& key);
QStringList registeredWindowKeys();

// The one check of the operator's rights that every opening passes: menu,
// side bar, a drill-down, "单据", a bill opened by its number. False, after
// telling the operator why, when the window must not open. The main window
// sets it for as long as it lives; without one every window opens.
using WindowGate = std::function<bool(const QString& key)>;
void setWindowGate(WindowGate gate);

// Asks the gate, then runs the factory and shows its window as described
// above; nullptr when the gate refuses, the key is unknown or the factory made
// no window. Exceptions of the factory pass. Other windows open registered
// windows only this way, passing on their host: a factory is never called
// around the gate.
QWidget* openWindow(const QString& key, const WindowHost& host);

} // namespace qv
