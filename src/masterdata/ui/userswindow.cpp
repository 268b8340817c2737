/*
 * Builds the operator window around a MasterDataController opened on the "TFrmUsers" definition.
 * The window holds a tool bar without list buttons, a grid of operators, the field boxes of page
 * 0, and tabs of right check boxes. The grid and the controller keep one current row through
 * currentRowChanged and currentChanged, and each currentChanged also reloads the check boxes from
 * the controller's values. Toggling a check box writes its right's column into the controller.
 * stateChanged enables the commands, the grid and the boxes, and the constructor opens the
 * controller before the first refreshes, so these show what open loaded.
 */
#include "masterdata/ui/userswindow.h"

#include "masterdata/ui/fieldboxes.h"
#include "masterdata/ui/masterlistmodel.h"
#include "masterdata/ui/windowparts.h"
#include "picks/ui/pickwidgets.h"
#include "security/rights.h"
#include <QLabel>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

UsersWindow::UsersWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), controller_(masterDef(QStringLiteral("TFrmUsers")), context.data, context.dialogs) {
    const MasterDef& def = controller_.def();
    prepareFrameWindow(this, def.caption, def.key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    QToolBar* bar = newToolBar(this);
    layout->addWidget(bar);
    // false leaves out print, export and search, so actions_ holds six names; enableCommands skips
    // the names it cannot find.
    actions_ = addMasterButtons(bar, false);
    layout->addWidget(newHeading(def.caption, this));

    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    grid_->setAccessibleName(QStringLiteral("操作员"));
    model_ = new MasterListModel(controller_, def.columns, this);
    grid_->setModel(model_);
    prepareGrid(grid_, def.columns);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumWidth(300);
    grid_->setMaximumWidth(360);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the selection is cleared, is ignored rather than
                // passed on as a row.
                if (current.isValid())
                    controller_.setCurrentRow(current.row());
            });

    boxes_ = new FieldBoxes(controller_, this);
    auto* identity = new QFrame(this);
    identity->setFrameShape(QFrame::StyledPanel);
    QGridLayout* boxes = boxes_->layoutPage(0, 2);
    boxes->setContentsMargins(12, 12, 12, 12);
    identity->setLayout(boxes);

    auto* right = new QVBoxLayout;
    right->addWidget(identity);
    // Stretch 1 gives spare height to the rights tabs, while the identity frame keeps its own
    // height.
    right->addWidget(buildRights(), 1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->setSpacing(10);
    body->addWidget(grid_);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    connect(actions_["add"], &QAction::triggered, this, [this] {
        controller_.add();
        // The code box gets focus only if the controller's states left it enabled.
        if (QLineEdit* code = box("UserId"); code->isEnabled())
            code->setFocus();
    });
    connect(actions_["edit"], &QAction::triggered, this, [this] {
        controller_.edit();
        if (QLineEdit* name = box("User_name"); name->isEnabled())
            name->setFocus();
    });
    // Delete, cancel and save go straight to the controller; their effects come back through
    // currentChanged and stateChanged.
    connect(actions_["delete"], &QAction::triggered, &controller_, &MasterDataController::remove);
    connect(actions_["cancel"], &QAction::triggered, &controller_, &MasterDataController::cancel);
    connect(actions_["save"], &QAction::triggered, &controller_, &MasterDataController::save);
    connect(&controller_, &MasterDataController::currentChanged, this, [this] {
        const int row = controller_.currentRow();
        // A row of -1 leaves the grid as it is, and the grid is moved only when it shows another
        // row.
        if (row >= 0 && grid_->currentIndex().row() != row)
            grid_->setCurrentIndex(model_->index(row, 0));
        // The check boxes are reloaded on every change of the current row.
        refreshChecks();
    });
    connect(&controller_, &MasterDataController::stateChanged, this, &UsersWindow::refreshStates);

    controller_.open();
    boxes_->refreshValues();
    boxes_->refreshStates();
    refreshStates();
    resize(980, 620);
}

UsersWindow::~UsersWindow() = default;

QLineEdit* UsersWindow::box(const QString& column) const {
    return boxes_->box(column);
}

// Builds one tab per rightsTabs() entry, holding the boxes of the rights whose tab matches, in
// rightsTable() order, three to a row. A right with several captions gets several boxes for one
// column. All of them sit under the same lower-case key in checks_.
QWidget* UsersWindow::buildRights() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName("rights");
    for (const QString& tab : rightsTabs()) {
        auto* page = new QWidget(pages_);
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(14, 14, 14, 14);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(10);
        int n = 0;
        for (const RightDef& right : rightsTable()) {
            if (right.tab != tab)
                continue;
            for (const QString& caption : right.checkBoxes) {
                auto* check = new QCheckBox(caption, page);
                check->setObjectName("right_" + right.column);
                // A copy, so the lambda keeps its own column name.
                const QString column = right.column;
                // The boxes of one column always show the same state.
                connect(check, &QCheckBox::toggled, this, [this, column](bool on) {
                    controller_.setValue(column, on);
                    // The list includes the toggled box itself, which already has this state. The
                    // blocker keeps each twin's toggled from running this handler again and
                    // calling setValue a second time.
                    for (QCheckBox* twin : checks_.values(column.toLower())) {
                        const QSignalBlocker block(twin);
                        twin->setChecked(on);
                    }
                });
                checks_.insert(column.toLower(), check);
                // Boxes fill a grid three wide; the fifth box (n = 4) goes to row 1, column 1.
                grid->addWidget(check, n / 3, n % 3);
                ++n;
            }
        }
        // An empty stretching row below the last row and a stretching column 3 keep the boxes
        // packed at the top left.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(3, 1);
        pages_->addTab(page, tab);
    }
    return pages_;
}

void UsersWindow::refreshChecks() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        // Blocking signals stops the loaded values from firing toggled and being written back to
        // the controller as if typed.
        const QSignalBlocker block(it.value());
        // A null or missing value reads as false, so its box shows unchecked.
        it.value()->setChecked(controller_.value(it.key()).toBool());
    }
}

void UsersWindow::refreshStates() {
    const MasterControlStates s = controller_.controlStates();
    enableCommands(actions_, s);
    // The grid follows s.list, and every check box follows s.editBoxes.
    grid_->setEnabled(s.list);
    for (QCheckBox* check : std::as_const(checks_))
        check->setEnabled(s.editBoxes);
}

} // namespace qv
