/*
 * Builds the data consistency window: a read-only table of problem rows and a grid of buttons that
 * run the checks and repairs. Each check button passes the CheckTable it gets to showFindings,
 * which replaces the whole table. The repair button shows nothing, and the fourth check goes to
 * ordercheck on the remote connection instead of to the controller.
 */
#include "maintenance/ui/datacheckwindow.h"

#include "core/ui/windowframe.h"
#include "maintenance/ordercheck.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

DataCheckWindow::DataCheckWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), controller_(context.data.cntRemote(), context.dialogs) {
    const QString caption = QStringLiteral("数据一致性校验");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmDataCheck"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(newHeading(caption, this));
    auto* label = new QLabel(QStringLiteral("以下是有问题的资料"), this);
    layout->addWidget(label);
    model_ = new QStandardItemModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("problems"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    label->setBuddy(grid_);
    layout->addWidget(grid_, 1);

    auto* buttons = new QGridLayout;
    // The helper takes any callable as the slot. It captures the layout and the window by
    // reference, which holds because it is called only inside this constructor.
    const auto button = [&](const QString& text, int row, int column, auto action) {
        auto* b = new QPushButton(text, this);
        b->setMinimumHeight(30);
        buttons->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, action);
    };
    button(QStringLiteral("单据的完整性与正确性校验01"), 0, 0,
           [this] { showFindings(controller_.checkBillLines()); });
    button(QStringLiteral("单据的完整性与正确性校验02"), 0, 1,
           [this] { showFindings(controller_.checkLedgers()); });
    button(QStringLiteral("单据的完整性与正确性校验03"), 0, 2,
           [this] { showFindings(controller_.checkMonthSums()); });
    // The fourth check sits in row 2, below the repair button, and its lambda reaches the shared
    // context for the connection and the dialogs.
    button(QStringLiteral("单据的完整性与正确性校验04"), 2, 0, [this, &context] {
        showFindings(ordercheck::checkAndOfferRepair(context.data.cntRemote(), context.dialogs));
    });
    button(QStringLiteral("数据库的数据修复"), 1, 0, [this] { controller_.repairGarbageNumbers(); });
    button(QStringLiteral("总库存与分仓库库存校验"), 1, 1,
           [this] { showFindings(controller_.checkTotalStock()); });
    button(QStringLiteral("关闭"), 1, 2, [this] { close(); });
    layout->addLayout(buttons);
    resize(860, 560);
}

void DataCheckWindow::showFindings(const CheckTable& table) {
    // clear() drops the old headers as well as the rows, so each table shows only its own columns;
    // an empty table leaves just the headers.
    model_->clear();
    model_->setHorizontalHeaderLabels(table.columns);
    for (const QVariantList& row : table.rows) {
        QList<QStandardItem*> items;
        for (const QVariant& value : row) {
            auto* item = new QStandardItem;
            // Values go in as display data unchanged, so the view formats numbers and dates
            // itself.
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        model_->appendRow(items);
    }
    // Widths are fitted after all the rows are in, so each column suits its longest value.
    grid_->resizeColumnsToContents();
}

} // namespace qv
