/*
 * Builds the side bar as a QToolBox whose pages are icon-mode QListWidgets, one per group. Each
 * item stores a key under kItemRole, separate from its shown text. The key is set to the caption
 * when the group is built, so renaming changes the text but not what item() finds or what choose()
 * reports. Clicks, activations and programmatic choices all go through choose(), which selects the
 * item and passes its key to the handler from setOnItemChosen. The context menu changes groups and
 * items in memory only.
 */
#include "mainwindow/ui/sidebar.h"

#include "mainwindow/ui/pictures.h"

#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QToolBox>
#include <QVBoxLayout>

namespace qv {

namespace {
// This role holds the item's key; the display role holds the caption, which may be renamed.
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kIconSize = 48;
} // namespace

SideBar::SideBar(QWidget* parent) : QWidget(parent) {
    setObjectName("SideBar");
    groups_ = new QToolBox(this);
    groups_->setObjectName("SideBarGroups");
    groups_->setStyleSheet(
        "QToolBox::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a90cf,"
        " stop:1 #1f4e8c); color: white; font-weight: bold; padding-left: 8px;"
        " border: 1px solid #1f4e8c; min-height: 26px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groups_);
    setFixedWidth(136);
}

QListWidget* SideBar::addGroup(const QString& caption, const QStringList& items) {
    auto* list = new QListWidget;
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    // With a top-to-bottom flow and no wrapping, the items stay in a single column and the list
    // scrolls vertically.
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setIconSize(QSize(kIconSize, kIconSize));
    list->setGridSize(QSize(120, 88));
    list->setSpacing(4);
    list->setFrameShape(QFrame::NoFrame);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setStyleSheet(
        "QListWidget { background: #e9eff7; }"
        "QListWidget::item:selected { background: #c6d9f1; color: black; border-radius: 6px; }");
    // The key of each built item is this caption, fixed from now on.
    for (const QString& caption : items)
        addItem(list, caption, caption);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { choose(it); });
    connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) { choose(it); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { showContextMenu(list, at); });
    groups_->addItem(list, caption);
    return list;
}

QListWidgetItem* SideBar::addItem(QListWidget* group, const QString& caption, const QString& key) {
    // Both the character and the colour come from the item's own caption. An item caption without
    // a group word therefore gets the default colour.
    auto* it = new QListWidgetItem(glyphIcon(glyphForCaption(caption), colorForGroup(caption), kIconSize),
                                   caption, group);
    it->setData(kItemRole, key);
    it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    it->setSizeHint(QSize(120, 84));
    return it;
}

QListWidget* SideBar::groupList(int index) const {
    // Returns nullptr when the index is out of range or the page is not a list. item() skips such
    // pages through its null check.
    return qobject_cast<QListWidget*>(groups_->widget(index));
}

// Scans every group in order and then every row in order. If several items share a key, the
// earliest one is returned.
QListWidgetItem* SideBar::item(const QString& key) const {
    for (int g = 0; g < groups_->count(); ++g) {
        QListWidget* list = groupList(g);
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->data(kItemRole).toString() == key)
                return list->item(i);
    }
    return nullptr;
}

void SideBar::choose(QListWidgetItem* it) {
    if (!it)
        return;
    // Selecting the item here makes a choice made in code look the same as a click.
    it->listWidget()->setCurrentItem(it);
    if (onChosen_)
        onChosen_(it->data(kItemRole).toString());
}

// The caption is trimmed, and a blank caption is ignored so an item never ends up without text.
// The key stays as it was.
void SideBar::renameItem(QListWidgetItem* it, const QString& caption) {
    if (it && !caption.trimmed().isEmpty())
        it->setText(caption.trimmed());
}

void SideBar::removeItem(QListWidgetItem* it) {
    delete it;
}

void SideBar::renameGroup(int index, const QString& caption) {
    if (index >= 0 && index < groups_->count() && !caption.trimmed().isEmpty())
        groups_->setItemText(index, caption.trimmed());
}

void SideBar::removeGroup(int index) {
    if (index < 0 || index >= groups_->count())
        return;
    QWidget* page = groups_->widget(index);
    // QToolBox::removeItem only detaches the page, so the page has to be deleted explicitly.
    groups_->removeItem(index);
    // Later: the request may come from the group's own context menu.
    page->deleteLater();
}

void SideBar::showContextMenu(QListWidget* group, const QPoint& at) {
    QListWidgetItem* it = group->itemAt(at);
    // Computed before the menu opens. The three group actions use this index.
    const int groupIndex = groups_->indexOf(group);
    // Returns true only when the dialog was accepted with non-blank text. answer receives the raw
    // text, and callers trim it.
    auto ask = [this](const QString& title, const QString& current, QString& answer) {
        bool ok = false;
        answer =
            QInputDialog::getText(this, title, QStringLiteral("名称："), QLineEdit::Normal, current, &ok);
        return ok && !answer.trimmed().isEmpty();
    };

    QMenu menu(this);
    QString answer;
    if (it) {
        // The actions capture locals by reference. This works because menu.exec runs them before
        // this function returns.
        menu.addAction(QStringLiteral("重命名项目"), this, [&] {
            if (ask(QStringLiteral("重命名项目"), it->text(), answer))
                renameItem(it, answer);
        });
        menu.addAction(QStringLiteral("删除项目"), this, [&] { removeItem(it); });
    }
    menu.addAction(QStringLiteral("添加项目"), this, [&] {
        if (ask(QStringLiteral("添加项目"), QString(), answer))
            addItem(group, answer.trimmed(), QString());
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("添加组"), this, [&] {
        if (ask(QStringLiteral("添加组"), QString(), answer))
            addGroup(answer.trimmed(), {});
    });
    menu.addAction(QStringLiteral("重命名组"), this, [&] {
        if (ask(QStringLiteral("重命名组"), groups_->itemText(groupIndex), answer))
            renameGroup(groupIndex, answer);
    });
    menu.addAction(QStringLiteral("删除组"), this, [&] { removeGroup(groupIndex); });
    // customContextMenuRequested reports positions in viewport coordinates for a scroll area, so
    // the point is mapped from the viewport.
    menu.exec(group->viewport()->mapToGlobal(at));
}

} // namespace qv
