#pragma once

#include "core/appcontext.h"
#include "core/mainvalues.h"
#include "mainwindow/navigation.h"

#include <QSet>

namespace qv {

// The main window's rules: which entries the operator's rights leave
// enabled, the no-right warning of the commands, and the values other windows
// read. The window binds its menus and buttons to it.
class MainWindowController {
public:
    // Sets DatabaseFilePath from the data link.
    explicit MainWindowController(AppContext& context);

    AppContext& context() { return context_; }
    const MainValues& values() const { return values_; }

    // Once per process, when the main window is first shown: the operator's
    // rights disable their entries and give PostRight and UnpostRight; the
    // company row gives the print counts. When the rights cannot be read the
    // error is shown and every guarded entry stays disabled, so a failing
    // database never hands out rights.
    void ApplyRights();
    bool rightsApplied() const { return applied_; }

    bool isEnabled(const NavEntry& entry) const { return !disabled_.contains(entry.caption); }

    // The open check: false, after "此用户无此操作权限，请修改权限设置或切换别的用户",
    // when the entry checks its right and is disabled.
    bool CheckMenuRight(const NavEntry& entry);
    // The right of a window however it is opened: false, after the same
    // warning, when the entry that opens it is disabled. A bill's query window
    // ("TFrmXSFHBillCX") goes by the entry of its bill window.
    bool CheckWindowRight(const QString& key);

private:
    void disableAllGuarded();

    AppContext& context_;
    MainValues values_;
    QSet<QString> disabled_;
    bool applied_ = false;
};

} // namespace qv
