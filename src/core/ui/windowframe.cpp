/*
 * Gives list, report and master-data windows their shared frame. A one-shot event filter centres a
 * window on its first show and then deletes itself, so later shows keep wherever the operator
 * moved it. Other helpers set title and flags without a close box, build the styled tool bar and
 * heading, and set up grids whose widths come from columnWidth.
 */
#include "core/ui/windowframe.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

namespace qv {

namespace {

// Centres its window the first time it is shown (its size is final then),
// unless it fills the screen, then goes.
class CentreOnFirstShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            // A maximized or full-screen window is left where it is instead of being centred.
            if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                centreOnScreen(window);
            // The filter is still running, so it is only scheduled for deletion and detached;
            // returning false lets the Show event go on as usual.
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

void centreWhenFirstShown(QWidget* window) {
    // The filter is parented to the window, so it is freed with the window even if the window is
    // never shown.
    window->installEventFilter(new CentreOnFirstShow(window));
}

void prepareFrameWindow(QWidget* window, const QString& caption, const QString& objectName) {
    centreWhenFirstShown(window);
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    // CustomizeWindowHint with only the title, minimize and maximize hints leaves the title bar
    // without a close button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

void centreOnScreen(QWidget* window) {
    // A window not yet on a screen falls back to the primary one; with no screen at all it is left
    // where it is.
    QScreen* screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame, not only the client area, is centred within the available geometry, which
    // excludes task bars.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QToolBar* newToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; border-bottom: 1px solid #c8d2de; spacing: 4px; padding: 6px 8px; }"
        "QToolButton { border: 1px solid #aab4c0; border-radius: 3px; background: #f7f9fb;"
        " padding: 4px 14px; min-width: 36px; }"
        "QToolButton:hover { background: #e3eefa; border-color: #5b8cc2; }"
        "QToolButton:pressed { background: #cfe0f3; }"
        "QToolButton:disabled { color: #a8a8a8; border-color: #d0d5db; background: #f2f2f2; }"));
    return bar;
}

QAction* addToolButton(QToolBar* bar, const QString& caption, const QString& hint,
                       const QString& objectName) {
    QAction* action = bar->addAction(caption);
    action->setObjectName(objectName);
    // With an empty hint the tooltip falls back to the caption, while the status tip stays empty.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    return action;
}

void addGap(QToolBar* bar) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(10);
    bar->addWidget(gap);
}

void prepareGrid(QTableView* view, const QList<TableColumn>& columns) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    // Row height is the font's line height plus 8 pixels of padding.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < columns.size(); ++c)
        view->setColumnWidth(c, columnWidth(view, columns[c]));
}

QLabel* newHeading(const QString& caption, QWidget* parent) {
    auto* heading = new QLabel(caption, parent);
    heading->setObjectName(QStringLiteral("heading"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: #1f4e8c; padding: 6px 10px 6px 10px;"));
    return heading;
}

int columnWidth(const QWidget* view, const TableColumn& column) {
    const QFontMetrics metrics = view->fontMetrics();
    // The width is the larger of chars zero-digits plus 12 and the caption plus 24. With a zero 7
    // pixels wide, chars 10 and a 50-pixel caption, that is max(82, 74) = 82.
    const int content = metrics.horizontalAdvance(QLatin1Char('0')) * column.chars + 12;
    const int caption = metrics.horizontalAdvance(column.caption) + 24;
    return std::max(content, caption);
}

} // namespace qv
