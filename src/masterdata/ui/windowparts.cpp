/*
 * Builds the master-data tool bar buttons from a fixed table and later enables them from the
 * controller's states. Both sides key the actions by the same Latin-1 object names. Windows built
 * without list buttons hold no print, export or search entries, and enableCommands passes over
 * names missing from the hash.
 */
#include "masterdata/ui/windowparts.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace qv {

QHash<QString, QAction*> addMasterButtons(QToolBar* bar, bool listButtons) {
    struct Button {
        const char* caption;
        const char* hint;
        const char* name;
    };
    // Each entry gives the caption, the hint and the object name; add has an empty hint.
    QList<Button> buttons = {{"关闭", "关闭", "close"},          {"新增", "", "add"},
                             {"编辑", "编辑单据", "edit"},       {"删除", "删除单据", "delete"},
                             {"取消", "取消单据修改", "cancel"}, {"保存", "保存单据", "save"}};
    if (listButtons)
        buttons << Button{"打印", "", "print"} << Button{"导出数据", "", "export"}
                << Button{"查找", "", "search"};
    QHash<QString, QAction*> actions;
    for (const Button& b : buttons) {
        const QString name = QString::fromLatin1(b.name);
        // A gap before add, cancel and print gives four groups: close | add edit delete | cancel
        // save | print export search.
        if (name == u"add" || name == u"cancel" || name == u"print")
            addGap(bar);
        actions.insert(name,
                       addToolButton(bar, QString::fromUtf8(b.caption), QString::fromUtf8(b.hint), name));
    }
    return actions;
}

void enableCommands(const QHash<QString, QAction*>& actions, const MasterControlStates& s) {
    // close has no state here, so it is never disabled by this function.
    const QList<QPair<const char*, bool>> states = {
        {"add", s.add},   {"edit", s.edit},   {"delete", s.remove},     {"cancel", s.cancel},
        {"save", s.save}, {"print", s.print}, {"export", s.exportData}, {"search", s.search}};
    for (const auto& [name, enabled] : states)
        if (QAction* action = actions.value(QString::fromLatin1(name)))
            action->setEnabled(enabled);
}

} // namespace qv
