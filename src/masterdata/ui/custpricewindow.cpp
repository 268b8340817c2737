/*
 * Builds the customer price window: a read-only customer box with a pick button, a grid of price
 * lines, and a tool bar to add goods, delete a line and save. CustPriceController owns the lines
 * and does the picking and saving. CustPriceModel shows the lines in the columns the operator's
 * ColumnRights leave visible, resetting on linesReset and repainting one row on lineChanged. Only
 * the special price column is editable, and typed prices go to setPrice inside a DeferringDialogs
 * scope. Save first commits any open cell editor so that the price still being typed is included,
 * and closing is allowed only when the controller's canClose agrees.
 */
#include "masterdata/ui/custpricewindow.h"

#include "core/money.h"
#include "core/ui/windowframe.h"
#include "picks/ui/widgetpickui.h"
#include "security/columnrights.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The controller's lines in the columns the operator may see; only
// 专用价格 is typed into.
class CustPriceModel : public QAbstractTableModel {
public:
    CustPriceModel(CustPriceController& controller, DeferringDialogs& dialogs, QList<TableColumn> columns,
                   QObject* parent)
        : QAbstractTableModel(parent), controller_(controller), dialogs_(dialogs),
          columns_(std::move(columns)) {
        // linesReset may change the line count, so the model resets as a whole rather than
        // reporting single rows.
        connect(&controller, &CustPriceController::linesReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(&controller, &CustPriceController::lineChanged, this,
                [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    }

    const QList<TableColumn>& columns() const { return columns_; }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: no index has child rows.
        return parent.isValid() ? 0 : controller_.lineCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // A section past the visible columns falls back to the base header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
            return columns_[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (isPrice(index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= controller_.lineCount())
            return {};
        const TableColumn& c = columns_[index.column()];
        // Cells are read by field name rather than position, so columns hidden by the rights do
        // not shift the others.
        const QVariant value = CustPriceController::cell(controller_.lines().at(index.row()), c.field);
        switch (role) {
        case Qt::DisplayRole:
            // A missing price shows as empty text instead of a formatted zero.
            if (c.format == CellFormat::Price)
                return value.isNull() ? QString() : formatPrice(value.toDouble());
            return value;
        case Qt::EditRole:
            // The editor opens on formatPrice with its flag false, or empty when there is no price
            // yet.
            return value.isNull() ? QString() : formatPrice(value.toDouble(), false);
        case Qt::TextAlignmentRole:
            return c.format == CellFormat::Price ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        case Qt::BackgroundRole:
            // Where the clerk types, and what is still missing.
            if (isPrice(index.column()))
                return QColor(value.isNull() ? 0xFFE0E0 : 0xFFFFE8);
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !isPrice(index.column()))
            return false;
        // The scope covers setPrice, so any dialog the controller raises during the grid's commit
        // goes through the deferring path; a false result rejects the edit.
        const DeferringDialogs::Scope inGrid(dialogs_);
        return controller_.setPrice(index.row(), value.toString());
    }

private:
    bool isPrice(int column) const {
        // value() yields a default column for an out-of-range index, so an invalid index never
        // counts as a price.
        return columns_.value(column).field == CustPriceController::priceField();
    }

    CustPriceController& controller_;
    DeferringDialogs& dialogs_;
    QList<TableColumn> columns_;
};

// A grid whose open cell editor can be made to hand over its text, so that
// 保存 takes the price still being typed.
class PriceGrid : public QTableView {
public:
    using QTableView::QTableView;
    void commitEditor() {
        // With no editor open on the current cell, nothing happens.
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            // NoHint closes the editor without moving to another cell.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

} // namespace

CustPriceWindow::CustPriceWindow(AppContext& context, QWidget* parent, PickUi* pickUi)
    : QWidget(parent), dialogs_(context.dialogs) {
    const QString caption = QStringLiteral("客户价格");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmCustPrice"));
    // The rights are read once and serve both the grid's columns and the window's own pick UI.
    const ColumnRights rights = ColumnRights::ofOperator(context);
    // With no PickUi from the caller, the window makes and keeps its own WidgetPickUi, limited by
    // the same column rights.
    if (!pickUi) {
        auto widgetPicks = std::make_unique<WidgetPickUi>(context.data);
        widgetPicks->setColumnRights(rights);
        ownPickUi_ = std::move(widgetPicks);
        pickUi = ownPickUi_.get();
    }
    picks_ = std::make_unique<Picks>(context.data, *pickUi);
    controller_ = std::make_unique<CustPriceController>(context.data, dialogs_, picks_.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    QToolBar* bar = newToolBar(this);
    layout->addWidget(bar);
    actions_.insert("close", addToolButton(bar, QStringLiteral("关闭"), {}, QStringLiteral("close")));
    addGap(bar);
    actions_.insert("add", addToolButton(bar, QStringLiteral("添加货品"),
                                         QStringLiteral("从货品资料中选择货品"), QStringLiteral("add")));
    actions_.insert("delete", addToolButton(bar, QStringLiteral("删除"), QStringLiteral("删除当前行"),
                                            QStringLiteral("delete")));
    actions_.insert("save", addToolButton(bar, QStringLiteral("保存"), QStringLiteral("保存价格表"),
                                          QStringLiteral("save")));
    layout->addWidget(newHeading(caption, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(body, 1);
    auto* top = new QHBoxLayout;
    customer_ = new QLineEdit(this);
    customer_->setObjectName(QStringLiteral("customer"));
    customer_->setAccessibleName(QStringLiteral("客户"));
    customer_->setReadOnly(true);
    customer_->setFocusPolicy(Qt::NoFocus);
    pickCustomer_ = new QToolButton(this);
    pickCustomer_->setText(QStringLiteral("…"));
    pickCustomer_->setAccessibleName(QStringLiteral("选择客户"));
    pickCustomer_->setToolTip(QStringLiteral("选择客户"));
    auto* label = new QLabel(QStringLiteral("客  户"), this);
    label->setBuddy(pickCustomer_);
    top->addWidget(label);
    top->addWidget(customer_, 1);
    top->addWidget(pickCustomer_);
    top->addStretch(1);
    body->addLayout(top);

    auto* grid = new PriceGrid(this);
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("prices"));
    grid_->setAccessibleName(QStringLiteral("专用价格"));
    // rights.visible filters the controller's columns, so the model never holds a column the
    // operator may not see.
    auto* model =
        new CustPriceModel(*controller_, dialogs_, rights.visible(CustPriceController::columns()), this);
    grid_->setModel(model);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets the clerk start typing a price on the cell directly, without
    // double-clicking first.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The row height follows the grid's font, with 8 pixels of padding.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    for (int c = 0; c < model->columnCount(); ++c)
        grid_->setColumnWidth(c, columnWidth(grid_, model->columns()[c]));
    body->addWidget(grid_, 1);
    body->addWidget(new QLabel(QStringLiteral("向该客户发货时，货品的单价先取这里的专用价格；"
                                              "表中没有的货品按客户的价格等级或销售价。"),
                               this));

    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    connect(actions_["add"], &QAction::triggered, controller_.get(), &CustPriceController::pickGoods);
    connect(actions_["delete"], &QAction::triggered, this, [this] {
        // With no current cell the window warns instead of calling removeLine.
        const QModelIndex current = grid_->currentIndex();
        if (!current.isValid()) {
            dialogs_.ShowWarning(QStringLiteral("请先选择要删除的行！"));
            return;
        }
        controller_->removeLine(current.row());
    });
    connect(actions_["save"], &QAction::triggered, this, [this, grid] {
        // Commits the open editor first; otherwise the price being typed would not be part of the
        // save.
        grid->commitEditor();
        controller_->save();
    });
    connect(pickCustomer_, &QToolButton::clicked, controller_.get(), &CustPriceController::pickCustomer);
    connect(controller_.get(), &CustPriceController::customerChanged, this,
            &CustPriceWindow::refreshCustomer);
    connect(controller_.get(), &CustPriceController::currentLineChanged, this,
            [this, model](int row) { grid_->setCurrentIndex(model->index(row, model->columnCount() - 1)); });
    // Sets the initial state: with no customer chosen, add, delete and save start disabled.
    refreshCustomer();
    resize(980, 560);
}

CustPriceWindow::~CustPriceWindow() {
    // The grid reads the controller.
    delete grid_;
    grid_ = nullptr;
}

void CustPriceWindow::refreshCustomer() {
    const QString code = controller_->custNo();
    // Shows the code and the name separated by a space, or nothing while no customer is chosen.
    customer_->setText(code.isEmpty() ? QString() : code + u' ' + controller_->custName());
    const bool chosen = !code.isEmpty();
    // Add, delete and save all need a customer; close is always available.
    for (const char* name : {"add", "delete", "save"})
        actions_.value(QString::fromLatin1(name))->setEnabled(chosen);
}

void CustPriceWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the controller refuses to close.
    if (!controller_->canClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace qv
