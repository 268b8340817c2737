#pragma once

#include <QList>
#include <QString>

namespace qv {

// What a menu entry or side-bar button does.
enum class EntryAction {
    OpenWindow,     // a new non-modal instance of the registered window `window`
    ChangePassword, // the modal password change window
    Help,           // the help file in the program folder
    WebSite,        // the product web page
    Mail,           // a new mail to the support address
    About,          // the about box
};

// One entry of the main menu. The main window builds its menus from this
// table and nothing else; the side-bar buttons name entries of it.
//  - right: the Users column whose false value disables the entry (empty: never
//    disabled). Which entries a right disables is the security component's
//    rights table (security/rights.h); the two agree.
//  - openCheck: the command refuses to run while its entry is disabled. It
//    matters for the side-bar buttons, which stay clickable.
//  - window: the key under which a later part registers the window
//    (core/ui/windowregistry.h).
struct NavEntry {
    QString menu;
    QString caption; // "-" for a separator
    QString right;
    bool openCheck = false;
    EntryAction action = EntryAction::OpenWindow;
    QString window;

    bool isSeparator() const { return caption == u"-"; }
};

// The menu titles, in menu-bar order.
const QList<QString>& menuTitles();

// Every entry, separators included, menu by menu in display order.
const QList<NavEntry>& navigationEntries();

// The entry with that caption, or the one that opens that window; nullptr when none.
const NavEntry* entryByCaption(const QString& caption);
const NavEntry* entryByWindow(const QString& window);

// The side bar: one group of items; choosing an item shows its buttons in the
// client area at fixed positions (pixels). Each button runs the command of
// the menu entry it names, with that entry's open check.
struct SideButton {
    QString caption;
    int left = 0;
    int top = 0;
    QString entry; // caption of the menu entry
};

struct SideItem {
    QString caption;
    QList<SideButton> buttons;
    bool exits = false; // "退出系统": closes the main window
};

inline const QString kSideBarGroup = QStringLiteral("Quorvel软件");
const QList<SideItem>& sideBarItems();

} // namespace qv
