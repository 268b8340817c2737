#pragma once

#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QToolBox;

namespace qv {

// The side bar: groups of large items. Choosing an item reports the item's
// original caption (a renamed item still does what it did). The context menu
// renames, removes and adds groups and items for this run; nothing is saved,
// and an added item does nothing.
class SideBar : public QWidget {
public:
    explicit SideBar(QWidget* parent = nullptr);

    void setOnItemChosen(std::function<void(const QString& item)> handler) { onChosen_ = std::move(handler); }

    // A group with its items (captions), at the end.
    QListWidget* addGroup(const QString& caption, const QStringList& items);
    QListWidgetItem* addItem(QListWidget* group, const QString& caption, const QString& key);

    QToolBox* groups() const { return groups_; }
    // The item with that original caption, or nullptr.
    QListWidgetItem* item(const QString& key) const;
    void choose(QListWidgetItem* item);

    void renameItem(QListWidgetItem* item, const QString& caption);
    void removeItem(QListWidgetItem* item);
    void renameGroup(int index, const QString& caption);
    void removeGroup(int index);

private:
    void showContextMenu(QListWidget* group, const QPoint& at);
    QListWidget* groupList(int index) const;

    QToolBox* groups_;
    std::function<void(const QString&)> onChosen_;
};

} // namespace qv
