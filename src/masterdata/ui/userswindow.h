#pragma once

#include "core/appcontext.h"
#include "masterdata/mastercontroller.h"

#include <QHash>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace qv {

class FieldBoxes;
class MasterListModel;

// "操作员及权限维护": the operators in a grid, their code and name, and one
// check box per right on five pages. The rules are the controller's (the
// built-in "0001", code lengths, makers, the last operator); passwords are
// not shown or written here.
class UsersWindow : public QWidget {
    Q_OBJECT
public:
    explicit UsersWindow(AppContext& context, QWidget* parent = nullptr);
    ~UsersWindow() override;

    MasterDataController& controller() { return controller_; }
    QAction* action(const QString& name) const { return actions_.value(name); }
    QTableView* grid() const { return grid_; }
    QLineEdit* box(const QString& column) const;
    QTabWidget* pages() const { return pages_; }
    // The boxes of a right: N53 has two.
    QList<QCheckBox*> checkBoxes(const QString& column) const { return checks_.values(column.toLower()); }

private:
    QWidget* buildRights();
    void refreshChecks();
    void refreshStates();

    MasterDataController controller_;
    FieldBoxes* boxes_ = nullptr;
    MasterListModel* model_ = nullptr;
    QHash<QString, QAction*> actions_;
    QTableView* grid_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QMultiHash<QString, QCheckBox*> checks_; // by lower-case column
};

} // namespace qv
