/*
 * Builds the generic master-data window from a MasterDef and binds it to its MasterDataController.
 * The constructor lays out one of three families: a tree beside a list and boxes, a tree beside
 * boxes, or a plain code table. It connects the controller's tree, current-row and state signals,
 * and only then opens the controller. User actions flow from the tool bar, list and tree into the
 * controller. The controller's signals come back to fillTree, showCurrentInViews and
 * refreshStates, which update the views without echoing changes back.
 */
#include "masterdata/ui/masterwindow.h"

#include "core/clock.h"
#include "core/ui/windowregistry.h"
#include "core/ui/xlsxexport.h"
#include "masterdata/masterlistprint.h"
#include "masterdata/ui/fieldboxes.h"
#include "masterdata/ui/goodslabelbuttons.h"
#include "masterdata/ui/masterlistmodel.h"
#include "masterdata/ui/rowwindow.h"
#include "masterdata/ui/unitsgrid.h"
#include "masterdata/ui/windowparts.h"
#include "picks/ui/pickwidgets.h"
#include "printing/templatefile.h"
#include "printing/ui/printpreview.h"
#include <QLabel>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

MasterWindow::MasterWindow(AppContext& context, const MasterDef& def, QWidget* parent,
                           const MainValues& values)
    : QWidget(parent), context_(context), def_(def), values_(values), pickUi_(context.data),
      picks_(context.data, pickUi_), controller_(def, context.data, context.dialogs, &picks_) {
    prepareFrameWindow(this, def.caption, def.key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    addToolBar(this);
    layout->addWidget(newHeading(def.caption, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(body, 1);
    // ListUnderTree shows a list whose rows follow the chosen tree node, with boxes and an
    // optional units grid below it; Tree edits the tree nodes themselves; CodeTable is a single
    // list with boxes.
    switch (def.family) {
    case MasterFamily::ListUnderTree: {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->addWidget(buildTree());
        auto* right = new QWidget(splitter);
        auto* column = new QVBoxLayout(right);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildList(), 1);
        column->addWidget(buildBoxes(3));
        // The units grid follows the same current-row and state signals as the boxes, and gets its
        // initial state at once.
        if (def.hasUnits) {
            units_ = new UnitsGrid(controller_, right);
            column->addWidget(units_);
            connect(&controller_, &MasterDataController::currentChanged, units_, &UnitsGrid::refreshValues);
            connect(&controller_, &MasterDataController::stateChanged, units_, &UnitsGrid::refreshStates);
            units_->refreshStates();
        }
        splitter->addWidget(right);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({280, 900});
        body->addWidget(splitter);
        resize(1180, 720);
        break;
    }
    case MasterFamily::Tree: {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->addWidget(buildTree());
        auto* right = new QWidget(splitter);
        auto* column = new QVBoxLayout(right);
        column->setContentsMargins(8, 0, 0, 0);
        column->addWidget(buildBoxes(1));
        rebuild_ = new QPushButton(QStringLiteral("树型结构维护"), right);
        rebuild_->setObjectName("rebuild");
        connect(rebuild_, &QPushButton::clicked, &controller_, &MasterDataController::rebuildTree);
        column->addWidget(rebuild_, 0, Qt::AlignLeft);
        column->addStretch();
        splitter->addWidget(right);
        splitter->setStretchFactor(0, 1);
        splitter->setSizes({480, 380});
        body->addWidget(splitter);
        resize(900, 560);
        break;
    }
    case MasterFamily::CodeTable:
        body->addWidget(buildList(), 1);
        body->addWidget(buildBoxes(3));
        resize(820, 540);
        break;
    }

    connect(&controller_, &MasterDataController::treeReset, this, &MasterWindow::fillTree);
    connect(&controller_, &MasterDataController::currentChanged, this, &MasterWindow::showCurrentInViews);
    connect(&controller_, &MasterDataController::stateChanged, this, &MasterWindow::refreshStates);
    // The signals are connected before open, so whatever open reports reaches the views. Boxes and
    // commands are then refreshed directly so they start in step even without a signal.
    controller_.open();
    boxes_->refreshValues();
    boxes_->refreshStates();
    refreshStates();
    // The goods extras come last because they look up the finished tool bar and list.
    if (def.key == u"TFrmGoods")
        addGoodsLabelButtons(*this, context_);
}

MasterWindow::~MasterWindow() = default;

QLineEdit* MasterWindow::box(const QString& column) const {
    return boxes_->box(column);
}

void MasterWindow::addToolBar(QWidget* host) {
    QToolBar* bar = newToolBar(host);
    host->layout()->addWidget(bar);
    actions_ = addMasterButtons(bar, def_.family == MasterFamily::ListUnderTree);
    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    // After add or edit, focus goes to the first box in field order that is enabled and writable,
    // so a read-only code or pick box is skipped.
    auto focusFirstBox = [this] {
        for (const MasterField& f : def_.fields)
            if (QLineEdit* b = boxes_->box(f.column); b && b->isEnabled() && !b->isReadOnly()) {
                b->setFocus();
                return;
            }
    };
    connect(actions_["add"], &QAction::triggered, this, [this, focusFirstBox] {
        controller_.add();
        focusFirstBox();
    });
    connect(actions_["edit"], &QAction::triggered, this, [this, focusFirstBox] {
        controller_.edit();
        focusFirstBox();
    });
    connect(actions_["delete"], &QAction::triggered, &controller_, &MasterDataController::remove);
    connect(actions_["cancel"], &QAction::triggered, &controller_, &MasterDataController::cancel);
    connect(actions_["save"], &QAction::triggered, this, [this] {
        // A cell still open in the units grid is committed first, so its typed value is part of
        // the save.
        if (units_)
            units_->commitEditor();
        controller_.save();
    });
    // Print, export and search exist only on the ListUnderTree tool bar.
    if (def_.family == MasterFamily::ListUnderTree) {
        connect(actions_["print"], &QAction::triggered, this, &MasterWindow::print);
        connect(actions_["export"], &QAction::triggered, this, &MasterWindow::exportData);
        connect(actions_["search"], &QAction::triggered, &controller_, &MasterDataController::search);
    }
    if (def_.rowCommand) {
        addGap(bar);
        QAction* open =
            addToolButton(bar, def_.rowCommand->caption, def_.rowCommand->hint, QStringLiteral("row"));
        actions_.insert(QStringLiteral("row"), open);
        connect(open, &QAction::triggered, this, &MasterWindow::openRowWindow);
    }
}

void MasterWindow::openRowWindow() {
    const int row = controller_.currentRow();
    // Needs a current row outside editing; otherwise the definition's own warning is shown.
    if (controller_.isEditing() || row < 0) {
        context_.dialogs.ShowWarning(def_.rowCommand->noRowText);
        return;
    }
    const QString code = controller_.row(row).value(def_.codeColumn).toString();
    // Through the registry, so that the operator's rights decide.
    QWidget* host = parentWidget() ? parentWidget() : this;
    // The opened window gets the row's code only if it is a RowWindow; a null result or any other
    // widget gets nothing more.
    if (auto* opened = dynamic_cast<RowWindow*>(
            openWindow(def_.rowCommand->windowKey, WindowHost{context_, values_, host})))
        opened->showRow(code);
}

QWidget* MasterWindow::buildTree() {
    // In the Tree family the tree shows the definition's own columns and follows the current item.
    // Otherwise it shows the tree's columns, picks a node on click or activation, and a double
    // click closes the window.
    const bool ownRows = def_.family == MasterFamily::Tree;
    const bool goods = def_.tree.table == QLatin1String("GoodsType");
    tree_ = newCodeTree(ownRows ? def_.columns : def_.tree.columns,
                        goods ? QStringLiteral("货品类别") : QStringLiteral("区域"), this);
    tree_->setObjectName("tree");
    tree_->setMinimumWidth(220);
    if (ownRows) {
        connect(tree_, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item) { treeItemChosen(item); });
    } else {
        connect(tree_, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { treeItemChosen(item); });
        connect(tree_, &QTreeWidget::itemActivated, this,
                [this](QTreeWidgetItem* item) { treeItemChosen(item); });
        connect(tree_, &QTreeWidget::itemDoubleClicked, this, &QWidget::close);
    }
    return tree_;
}

QWidget* MasterWindow::buildList() {
    list_ = new QTableView(this);
    list_->setObjectName("list");
    list_->setAccessibleName(def_.caption);
    model_ = new MasterListModel(controller_, def_.columns, this);
    list_->setModel(model_);
    prepareGrid(list_, def_.columns);
    int chars = 0;
    for (const PickColumn& column : def_.columns)
        chars += column.chars;
    // A short list gives its spare width to the name; a long one scrolls.
    const bool fits = chars <= 100;
    const int name = [this] {
        for (int c = 0; c < def_.columns.size(); ++c)
            if (def_.columns[c].field == def_.nameColumn)
                return c;
        return -1;
    }();
    // A code table stretches its last column instead of the name column.
    if (def_.family == MasterFamily::CodeTable)
        list_->horizontalHeader()->setStretchLastSection(true);
    else if (fits && name >= 0)
        list_->horizontalHeader()->setSectionResizeMode(name, QHeaderView::Stretch);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the selection is cleared, leaves the controller's
                // current row alone.
                if (current.isValid())
                    controller_.setCurrentRow(current.row());
            });
    return list_;
}

QWidget* MasterWindow::buildBoxes(int perRow) {
    boxes_ = new FieldBoxes(controller_, this);
    // With no page titles, every field sits on page 0 in one framed panel; otherwise each title
    // gets a tab holding the fields with that page number.
    if (def_.pageTitles.isEmpty()) {
        auto* panel = new QFrame(this);
        panel->setObjectName("boxes");
        panel->setFrameShape(QFrame::StyledPanel);
        QGridLayout* grid = boxes_->layoutPage(0, perRow);
        grid->setContentsMargins(12, 12, 12, 12);
        panel->setLayout(grid);
        return panel;
    }
    auto* pages = new QTabWidget(this);
    pages->setObjectName("pages");
    for (int p = 0; p < def_.pageTitles.size(); ++p) {
        auto* page = new QWidget(pages);
        QGridLayout* grid = boxes_->layoutPage(p, perRow);
        grid->setContentsMargins(12, 12, 12, 12);
        // The empty stretch row below the last row keeps a tab's boxes at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        page->setLayout(grid);
        pages->addTab(page, def_.pageTitles[p]);
    }
    return pages;
}

void MasterWindow::fillTree() {
    const bool ownRows = def_.family == MasterFamily::Tree;
    // Blocked so that filling and reselecting items does not fire currentItemChanged and send
    // selectNode back to the controller.
    const QSignalBlocker block(tree_);
    fillCodeTree(tree_, controller_.tree(), ownRows ? def_.columns : def_.tree.columns);
    // Room for a code of a few levels; the name takes the rest.
    tree_->setColumnWidth(0, tree_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) +
                                 tree_->indentation() * 2 + 12);
    // With more than one column, the last one stretches, starting from the width of four
    // characters.
    const int last = tree_->columnCount() - 1;
    if (last > 0) {
        tree_->header()->setStretchLastSection(true);
        tree_->setColumnWidth(last, tree_->fontMetrics().horizontalAdvance(QStringLiteral("备注备注")));
    }
    // The controller's current node is selected again in the rebuilt tree, if it is still there.
    const QString code = controller_.currentNode();
    const auto found = tree_->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (!code.isEmpty() && !found.isEmpty())
        tree_->setCurrentItem(found.first());
}

void MasterWindow::treeItemChosen(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Each item carries in UserRole its index into the controller's tree nodes; an index out of
    // range is ignored.
    const int node = item->data(0, Qt::UserRole).toInt();
    if (node >= 0 && node < controller_.tree().nodes.size())
        controller_.selectNode(controller_.tree().nodes[node].code);
}

void MasterWindow::showCurrentInViews() {
    const int row = controller_.currentRow();
    if (list_ && controller_.isNewRow()) {
        // The row being added is not in the list yet.
        list_->selectionModel()->clearSelection();
    } else if (list_ && row >= 0) {
        // Selects the whole row and clears any other selection, so a multi-row selection collapses
        // to the current row.
        list_->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    // Only the Tree family's tree tracks the current row; signals are blocked so setCurrentItem
    // does not call treeItemChosen.
    if (tree_ && def_.family == MasterFamily::Tree) {
        const QSignalBlocker block(tree_);
        const auto found =
            tree_->findItems(controller_.currentNode(), Qt::MatchExactly | Qt::MatchRecursive, 0);
        if (!found.isEmpty() && tree_->currentItem() != found.first())
            tree_->setCurrentItem(found.first());
    }
}

void MasterWindow::refreshStates() {
    const MasterControlStates s = controller_.controlStates();
    enableCommands(actions_, s);
    // The row command is enabled whenever nothing is being edited, regardless of the other command
    // states.
    if (QAction* row = actions_.value(QStringLiteral("row")))
        row->setEnabled(!controller_.isEditing());
    // Tree and list both follow the list flag of the control states.
    if (tree_)
        tree_->setEnabled(s.list);
    if (list_)
        list_->setEnabled(s.list);
    if (rebuild_)
        rebuild_->setEnabled(s.rebuild);
}

void MasterWindow::exportData() {
    // Writes the controller's table to a workbook titled with the window caption.
    exportWorkbook(this, context_.dialogs, def_.caption, controller_.table(), chooseFile_);
}

void MasterWindow::print() {
    // Definitions without print settings do nothing.
    if (!def_.print)
        return;
    // A template file for the definition is used when it exists; otherwise the default list layout
    // built from the definition is previewed, with the current date passed to the print data.
    const QString path = layout::templateReadPath(def_.print->templateName);
    const layout::LayoutTemplate layout =
        QFile::exists(path) ? layout::loadTemplate(path) : defaultListTemplate(def_);
    layout::showPrintPreview(this, context_.dialogs, layout, listPrintData(controller_, currentDate()));
}

} // namespace qv
