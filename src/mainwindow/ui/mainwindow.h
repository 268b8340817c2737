#pragma once

#include "mainwindow/mainwindowcontroller.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;
class QUrl;

namespace qv {

class SecurityComponent;
class SideBar;

// "Quorvel进销存": menus and side bar from the navigation table, the client
// area of group buttons, the status bar, and the commands that open every
// other window through the window registry.
class MainWindow : public QMainWindow {
public:
    MainWindow(AppContext& context, SecurityComponent& security, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowController& controller() { return controller_; }
    const MainValues& values() const { return controller_.values(); }

    QAction* menuAction(const QString& caption) const { return actions_.value(caption); }
    QToolButton* groupButton(const QString& caption) const { return buttons_.value(caption); }
    SideBar* sideBar() const { return sideBar_; }
    QWidget* clientArea() const { return client_; }
    QLabel* statusPanel(int index) const { return panels_.value(index); }

    // The command of an entry: the open check, then what the entry does.
    void run(const NavEntry& entry);
    // Choosing a side-bar item by its original caption.
    void chooseSideItem(const QString& item);

    // The page the centre shows at start and by the side item "首页";
    // refresh is called when it comes into view and when the main window
    // comes back to the front while it shows.
    void setHomePage(QWidget* page, std::function<void()> refresh);
    QWidget* homePage() const { return home_; }
    bool homePageShown() const;
    // Whether the entry that opens the window is there and allowed.
    bool mayOpenWindow(const QString& key) const;
    // Runs the entry that opens the window, right check included; the window
    // opened, nullptr when none.
    QWidget* openWindowByKey(const QString& key);

    // How files and web addresses are opened; tests record instead of opening.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildCentre();
    void buildStatusBar();
    void applyRights();
    void openInShell(const QUrl& url, const QString& failure);
    void showHelp();
    void refreshClock();
    void showHomePage();

    MainWindowController controller_;
    SecurityComponent& security_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QString, QList<QToolButton*>> groupButtons_;
    QList<QLabel*> panels_;
    SideBar* sideBar_ = nullptr;
    QWidget* client_ = nullptr;
    QStackedWidget* centreStack_ = nullptr;
    QWidget* buttonsPage_ = nullptr;
    QWidget* home_ = nullptr;
    std::function<void()> refreshHome_;
    std::function<bool(const QUrl&)> openUrl_;
};

} // namespace qv
