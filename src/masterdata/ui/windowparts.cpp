#include "masterdata/ui/windowparts.h"

#include "picks/ui/pickwidgets.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

namespace qv {

void prepareMasterWindow(QWidget* window, const QString& caption, const QString& objectName) {
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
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
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    return action;
}

void addGap(QToolBar* bar) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(10);
    bar->addWidget(gap);
}

QHash<QString, QAction*> addMasterButtons(QToolBar* bar, bool listButtons) {
    struct Button {
        const char* caption;
        const char* hint;
        const char* name;
    };
    QList<Button> buttons = {{"关闭", "关闭", "close"},          {"新增", "", "add"},
                             {"编辑", "编辑单据", "edit"},       {"删除", "删除单据", "delete"},
                             {"取消", "取消单据修改", "cancel"}, {"保存", "保存单据", "save"}};
    if (listButtons)
        buttons << Button{"打印", "", "print"} << Button{"导出数据", "", "export"}
                << Button{"查找", "", "search"};
    QHash<QString, QAction*> actions;
    for (const Button& b : buttons) {
        const QString name = QString::fromLatin1(b.name);
        if (name == u"add" || name == u"cancel" || name == u"print")
            addGap(bar);
        actions.insert(name,
                       addToolButton(bar, QString::fromUtf8(b.caption), QString::fromUtf8(b.hint), name));
    }
    return actions;
}

void prepareGrid(QTableView* view, const QList<PickColumn>& columns) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < columns.size(); ++c)
        view->setColumnWidth(c, columnWidth(view, columns[c]));
}

void enableCommands(const QHash<QString, QAction*>& actions, const MasterControlStates& s) {
    const QList<QPair<const char*, bool>> states = {
        {"add", s.add},   {"edit", s.edit},   {"delete", s.remove},     {"cancel", s.cancel},
        {"save", s.save}, {"print", s.print}, {"export", s.exportData}, {"search", s.search}};
    for (const auto& [name, enabled] : states)
        if (QAction* action = actions.value(QString::fromLatin1(name)))
            action->setEnabled(enabled);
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

} // namespace qv
