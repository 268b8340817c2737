/*
 * Builds the main window from the navigation tables and drives it through a MainWindowController.
 * Menu actions and side-bar tool buttons both end in run(), which checks the open right and then
 * acts on the entry's action. A gate set in the constructor also sends every registry open through
 * CheckWindowRight. Rights are applied on the first show, which greys out menu actions and then
 * refreshes the home page. The centre is a stack holding an optional home page and the scrolled
 * button page, under a status bar of fixed panels fed by status tips and a one-second clock.
 */
#include "mainwindow/ui/mainwindow.h"

#include "core/clock.h"
#include "core/fileutils.h"
#include "core/ui/windowregistry.h"
#include "help/ui/helpwindow.h"
#include "mainwindow/ui/aboutbox.h"
#include "mainwindow/ui/pictures.h"
#include "mainwindow/ui/sidebar.h"
#include "security/ui/securitywindows.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kWebSite = QStringLiteral("https://www.quorvel.example/");
const QString kSupportMail = QStringLiteral("support@quorvel.example");

// The band across the top, "支持单机、网络" at its right end.
class TopBand : public QWidget {
public:
    explicit TopBand(QWidget* parent) : QWidget(parent) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
        band.setColorAt(1, QColor(0x4a, 0x90, 0xcf));
        p.fillRect(rect(), band);
        QFont name = font();
        name.setPointSize(15);
        name.setBold(true);
        p.setFont(name);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Quorvel进销存"));
        QFont small = font();
        small.setPointSize(11);
        p.setFont(small);
        p.drawText(rect().adjusted(0, 0, -18, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("支持单机、网络"));
    }
};

const QString kHomeItem = QStringLiteral("首页");

// Removes every space, so "领  料  单" becomes "领料单" in status tips and messages.
QString plainCaption(const QString& caption) {
    return QString(caption).remove(u' ');
}

} // namespace

MainWindow::MainWindow(AppContext& context, SecurityComponent& security, QWidget* parent)
    : QMainWindow(parent), controller_(context), security_(security),
      openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName("TFrmMain");
    setWindowTitle(QStringLiteral("Quorvel进销存"));
    // Every window, however opened, passes the operator's rights.
    setWindowGate([this](const QString& key) { return controller_.CheckWindowRight(key); });
    buildMenus();
    buildCentre();
    buildStatusBar();
    help::installHelpKey();
}

void MainWindow::buildMenus() {
    // Menus are keyed by title, and each entry goes into the menu whose title equals its menu
    // string.
    QHash<QString, QMenu*> menus;
    for (const QString& title : menuTitles())
        menus.insert(title, menuBar()->addMenu(title));
    for (const NavEntry& entry : navigationEntries()) {
        QMenu* menu = menus.value(entry.menu);
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.caption);
        action->setStatusTip(plainCaption(entry.caption));
        // The pointer targets the static entry table, which outlives the window, so the lambda
        // holds no copy.
        const NavEntry* target = &entry;
        connect(action, &QAction::triggered, this, [this, target] { run(*target); });
        // Keyed by caption for applyRights; separators never get an action and are never inserted.
        actions_.insert(entry.caption, action);
    }
}

void MainWindow::buildCentre() {
    sideBar_ = new SideBar;
    // The home item comes first, then the groups in table order.
    QStringList items{kHomeItem};
    for (const SideItem& item : sideBarItems())
        items << item.caption;
    sideBar_->addGroup(kSideBarGroup, items);
    sideBar_->setOnItemChosen([this](const QString& item) { chooseSideItem(item); });

    client_ = new QWidget;
    client_->setObjectName("ClientArea");
    client_->setAutoFillBackground(true);
    QPalette white = client_->palette();
    white.setColor(QPalette::Window, Qt::white);
    client_->setPalette(white);
    client_->setMinimumSize(700, 440);

    for (const SideItem& item : sideBarItems()) {
        const QColor color = colorForGroup(item.caption);
        for (const SideButton& b : item.buttons) {
            // The buttons are placed by absolute geometry with no layout. The client area's
            // 700×440 minimum keeps them inside: the farthest sales button ends at 520+140=660
            // across and 320+86=406 down.
            auto* button = new QToolButton(client_);
            button->setText(b.caption);
            button->setObjectName(b.caption);
            button->setIcon(glyphIcon(glyphForCaption(b.caption), color, 40));
            button->setIconSize(QSize(40, 40));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setGeometry(b.left, b.top, 140, 86);
            button->setCursor(Qt::PointingHandCursor);
            // Every group's buttons start hidden, and choosing a side item shows one group.
            button->hide();
            // Resolved once here, so the side-bar caption must match a menu caption exactly.
            const NavEntry* entry = entryByCaption(b.entry);
            Q_ASSERT(entry);
            connect(button, &QToolButton::clicked, this, [this, entry] { run(*entry); });
            buttons_.insert(b.caption, button);
            groupButtons_[item.caption] << button;
        }
    }

    auto* scroll = new QScrollArea;
    scroll->setWidget(client_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    centreStack_ = new QStackedWidget;
    centreStack_->addWidget(scroll);
    // Kept as a pointer because setHomePage later inserts the home page at index 0, which shifts
    // indices.
    buttonsPage_ = scroll;
    row->addWidget(sideBar_);
    row->addWidget(centreStack_, 1);

    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TopBand(centre));
    column->addLayout(row, 1);
    setCentralWidget(centre);
}

// A previous page is taken out of the stack and deleted once control returns to the event loop.
// The new page goes to index 0 and is shown at once.
void MainWindow::setHomePage(QWidget* page, std::function<void()> refresh) {
    if (home_) {
        centreStack_->removeWidget(home_);
        home_->deleteLater();
    }
    home_ = page;
    refreshHome_ = std::move(refresh);
    centreStack_->insertWidget(0, page);
    showHomePage();
}

bool MainWindow::homePageShown() const {
    // False when no home page has been set.
    return home_ && centreStack_->currentWidget() == home_;
}

void MainWindow::showHomePage() {
    // Hides every group's buttons so that the button page is empty the next time it is shown. With
    // no home page, the stack stays where it was.
    for (QToolButton* button : std::as_const(buttons_))
        button->hide();
    if (!home_)
        return;
    centreStack_->setCurrentWidget(home_);
    // Before the rights are known the page would show tiles it must not.
    if (controller_.rightsApplied() && refreshHome_)
        refreshHome_();
}

MainWindow::~MainWindow() {
    // Clears the gate so that later opens no longer call into this window.
    setWindowGate({});
}

// Answers without any warning: the key must have an entry, the entry must be enabled, and the
// window must be registered.
bool MainWindow::mayOpenWindow(const QString& key) const {
    const NavEntry* entry = entryByWindow(key);
    return entry && controller_.isEnabled(*entry) && isWindowRegistered(key);
}

// The right is checked with a warning before opening. openWindow then also passes the gate, so
// CheckWindowRight applies as well.
QWidget* MainWindow::openWindowByKey(const QString& key) {
    const NavEntry* entry = entryByWindow(key);
    if (!entry || !controller_.CheckMenuRight(*entry))
        return nullptr;
    if (!isWindowRegistered(key)) {
        run(*entry); // tells that the function is not there yet
        return nullptr;
    }
    return openWindow(key, WindowHost{controller_.context(), controller_.values(), this});
}

void MainWindow::buildStatusBar() {
    const AppContext& context = controller_.context();
    // Rows with a glyph become icon labels with the hint as a tooltip; the others become framed
    // text panels. Stretches share spare width 3:1:1 between the hint, server and department
    // panels. Row indices are fixed: 1 is the hint panel and 9 the clock, so reordering rows
    // breaks panels_[1] and panels_[9].
    const struct {
        const char* glyph; // an icon panel when set, with the hint as its tip
        const char* hint;
        QString text;
        int stretch;
    } panels[] = {
        {"示", "提示区域：", {}, 0},  {nullptr, nullptr, {}, 3},
        {"员", "操作员：", {}, 0},    {nullptr, nullptr, context.login.OperatorName(), 0},
        {"服", "服务器", {}, 0},      {nullptr, nullptr, {}, 1},
        {"部", "登陆部门", {}, 0},    {nullptr, nullptr, context.login.CompanyName(), 1},
        {"时", "日期/时间：", {}, 0}, {nullptr, nullptr, {}, 0},
    };
    for (const auto& panel : panels) {
        auto* label = new QLabel;
        if (panel.glyph) {
            label->setPixmap(glyphTile(QString::fromUtf8(panel.glyph), QColor(0x5a, 0x7f, 0xa8), 18));
            label->setToolTip(QString::fromUtf8(panel.hint));
        } else {
            label->setText(panel.text);
            label->setFrameShape(QFrame::StyledPanel);
            label->setFrameShadow(QFrame::Sunken);
            label->setMinimumWidth(60);
            label->setContentsMargins(4, 0, 4, 0);
        }
        statusBar()->addWidget(label, panel.stretch);
        panels_ << label;
    }
    // The clock panel needs room for the 19 characters of "yyyy-MM-dd HH:mm:ss".
    panels_[9]->setMinimumWidth(150);
    // Filled at once rather than after the first one-second tick.
    refreshClock();
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] { refreshClock(); });
    clock->start(1000);
}

void MainWindow::refreshClock() {
    panels_[9]->setText(currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

bool MainWindow::event(QEvent* event) {
    // Hints go to their own panel; the status bar keeps its panels.
    if (event->type() == QEvent::StatusTip) {
        // QMainWindow would show the tip as a status-bar message over the panels. Consuming the
        // event here writes it into the hint panel instead.
        panels_[1]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // Each time the window is activated, for example when another window closes, a shown home page
    // is refreshed, but only once the rights are known.
    if (event->type() == QEvent::WindowActivate && homePageShown() && controller_.rightsApplied() && refreshHome_)
        refreshHome_();
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show applies the rights. The refresh follows because showHomePage skipped it
    // while the rights were still unknown.
    if (!controller_.rightsApplied()) {
        applyRights();
        if (homePageShown() && refreshHome_)
            refreshHome_();
    }
}

void MainWindow::applyRights() {
    // The lookups start empty with each run, so there are no list-changed
    // flags left to clear here.
    controller_.ApplyRights();
    // Disables the menu action of each entry the operator lacks. Side-bar buttons stay clickable
    // and rely on run()'s open check.
    for (const NavEntry& entry : navigationEntries())
        if (QAction* action = actions_.value(entry.caption))
            action->setEnabled(controller_.isEnabled(entry));
}

void MainWindow::chooseSideItem(const QString& item) {
    if (item == kHomeItem) {
        showHomePage();
        return;
    }
    // Unknown items are ignored. For the exit item, close() goes through closeEvent's
    // confirmation.
    for (const SideItem& side : sideBarItems()) {
        if (side.caption != item)
            continue;
        if (side.exits) {
            close();
            return;
        }
        for (QToolButton* button : std::as_const(buttons_))
            button->hide();
        centreStack_->setCurrentWidget(buttonsPage_);
        for (QToolButton* button : groupButtons_.value(item))
            button->show();
        return;
    }
}

void MainWindow::run(const NavEntry& entry) {
    if (!controller_.CheckMenuRight(entry))
        return;
    AppContext& context = controller_.context();
    switch (entry.action) {
    case EntryAction::OpenWindow:
        // A key that nothing has registered gives an information message naming the entry without
        // its spaces.
        if (!isWindowRegistered(entry.window)) {
            context.dialogs.ShowInfo(
                QStringLiteral("“%1”功能尚未提供，暂时不能使用。").arg(plainCaption(entry.caption)));
            return;
        }
        // The registry's gate checks CheckWindowRight again, including the query-window fallback.
        openWindow(entry.window, WindowHost{context, controller_.values(), this});
        return;
    case EntryAction::ChangePassword:
        ChangePassword(security_, context.dialogs, this);
        return;
    case EntryAction::Help:
        showHelp();
        return;
    case EntryAction::WebSite:
        openInShell(QUrl(kWebSite),
                    QStringLiteral("无法打开网页 %1：请检查电脑是否设置了默认浏览器。").arg(kWebSite));
        return;
    case EntryAction::Mail:
        openInShell(QUrl(QStringLiteral("mailto:") + kSupportMail),
                    QStringLiteral("无法新建邮件：请检查电脑是否设置了默认的邮件程序。\n技术支持信箱：%1")
                        .arg(kSupportMail));
        return;
    case EntryAction::About: {
        // The about box lives on the stack: exec() blocks until a click accepts it, and the box is
        // destroyed on return.
        AboutBox about(this);
        about.exec();
        return;
    }
    }
}

void MainWindow::showHelp() {
    if (!help::showHelp())
        controller_.context().dialogs.ShowWarning(help::missingManualText());
}

void MainWindow::openInShell(const QUrl& url, const QString& failure) {
    // openUrl_ returns false when no program takes the URL, and the given failure text is shown
    // then.
    if (!openUrl_(url))
        controller_.context().dialogs.ShowWarning(failure);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the main window open when the operator answers no.
    if (controller_.context().dialogs.AskYesNo(QStringLiteral("确定要退出系统吗？"), kAppTitle))
        event->accept();
    else
        event->ignore();
}

} // namespace qv
