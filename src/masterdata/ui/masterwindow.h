#pragma once

#include "core/appcontext.h"
#include "core/mainvalues.h"
#include "masterdata/mastercontroller.h"
#include "picks/picks.h"
#include "picks/ui/widgetpickui.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FieldBoxes;
class MasterListModel;
class UnitsGrid;

// The master-data window for any definition: the tool bar, the tree of
// categories or areas with the list under it (goods, customers, suppliers),
// the tree of the rows themselves with "树型结构维护" (categories, areas), or
// the grid of a code table; the edit boxes; 打印 and 导出数据.
class MasterWindow : public QWidget {
    Q_OBJECT
public:
    // values: the main window's, handed on to a window the row command opens.
    MasterWindow(AppContext& context, const MasterDef& def, QWidget* parent = nullptr,
                 const MainValues& values = {});
    ~MasterWindow() override;

    MasterDataController& controller() { return controller_; }
    // Tool bar buttons by object name: close add edit delete cancel save print export search.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QTreeWidget* tree() const { return tree_; }
    QTableView* list() const { return list_; }
    QLineEdit* box(const QString& column) const;
    QPushButton* rebuildButton() const { return rebuild_; }
    // The goods item's further units; nullptr for the other windows.
    UnitsGrid* unitsGrid() const { return units_; }

    // How 导出数据 asks for a file name; tests answer without a dialog.
    void setFileChooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }
    void exportData();
    void print();

private:
    QWidget* buildTree();
    QWidget* buildList();
    QWidget* buildBoxes(int perRow);
    void addToolBar(QWidget* host);
    void fillTree();
    void showCurrentInViews();
    void refreshStates();
    void treeItemChosen(QTreeWidgetItem* item);
    void openRowWindow();

    AppContext& context_;
    const MasterDef& def_;
    MainValues values_;
    WidgetPickUi pickUi_;
    Picks picks_;
    MasterDataController controller_;
    FieldBoxes* boxes_ = nullptr;
    MasterListModel* model_ = nullptr;
    QHash<QString, QAction*> actions_;
    QTreeWidget* tree_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* rebuild_ = nullptr;
    UnitsGrid* units_ = nullptr;
    std::function<QString()> chooseFile_;
};

} // namespace qv
