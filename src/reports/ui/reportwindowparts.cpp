/*
 * Reaches into an already built report window and extends its frame: it finds the tool bar, the
 * filter panel named "filters" and its grid, then inserts a radio group or a tool button. The
 * filter panel's layout is taken to be a horizontal row that ends in a stretch, and the window's
 * own choice group is found by the name "choices".
 */
#include "reports/ui/reportwindowparts.h"

#include "core/ui/windowframe.h"
#include "reports/ui/reportwindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {

QGroupBox* filterPanel(const ReportWindow* window) {
    return window->findChild<QGroupBox*>(QStringLiteral("filters"));
}

} // namespace

QToolBar* reportToolBar(const ReportWindow* window) {
    return window->findChild<QToolBar*>();
}

QGridLayout* reportFilterGrid(const ReportWindow* window) {
    // Returns the first nested layout in the panel's row that is a grid, or null when there is
    // none.
    QLayout* row = filterPanel(window)->layout();
    for (int i = 0; i < row->count(); ++i)
        if (auto* grid = qobject_cast<QGridLayout*>(row->itemAt(i)->layout()))
            return grid;
    return nullptr;
}

QButtonGroup* addChoiceGroup(ReportWindow* window, const QString& objectPrefix, const QStringList& items,
                             bool first) {
    QGroupBox* panel = filterPanel(window);
    auto* row = static_cast<QHBoxLayout*>(panel->layout());
    auto* group = new QGroupBox(panel);
    group->setObjectName(objectPrefix + QStringLiteral("s"));
    auto* column = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], group);
        radio->setObjectName(objectPrefix + QString::number(i));
        radio->setChecked(i == 0);
        buttons->addButton(radio, i);
        column->addWidget(radio);
    }
    QWidget* own = panel->findChild<QGroupBox*>(QStringLiteral("choices"));
    // Without the report's own group, the new group goes just before the trailing stretch.
    // Otherwise it goes before that group (first) or right after it. The 12-pixel spacing goes
    // after the new group when it is placed first or alone, and before it when it follows the own
    // group.
    int at = own ? row->indexOf(own) : row->count() - 1; // the stretch stays last
    if (own && !first)
        ++at;
    row->insertWidget(at, group);
    if (first || !own)
        row->insertSpacing(at + 1, 12);
    else
        row->insertSpacing(at, 12);
    return buttons;
}

QAction* insertToolButton(ReportWindow* window, const QString& caption, const QString& objectName,
                          QAction* before) {
    QToolBar* bar = reportToolBar(window);
    // addToolButton appends at the end, so the action is moved in front of `before` afterwards.
    QAction* action = addToolButton(bar, caption, {}, objectName);
    if (before) {
        bar->removeAction(action);
        bar->insertAction(before, action);
    }
    return action;
}

} // namespace qv
