/*
 * Lists replenishment proposals for one warehouse or for all of them, and turns the ticked ones
 * into a purchase order. The constructor fills the warehouse and supplier boxes from the stockCode
 * and GongYing tables, storing each code as the item's data, and then runs refresh(). refresh()
 * reloads proposals_ and rebuilds the table so that row i describes proposals_[i]. createOrder()
 * reads the ticks against proposals_ by index, so the table and proposals_ must come from the same
 * refresh.
 */
#include "goodsbills/ui/replenishmentwindow.h"

#include "core/errors.h"
#include "core/lookups.h"
#include "core/sql.h"
#include "core/ui/windowframe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Cells can be selected but not edited; number right-aligns the text.
QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString quantity(double value) {
    return QString::number(value, 'g', 15);
}

// The query's first two columns must be the code and the name. Each item shows "code name" and
// keeps the code as its data. The optional first item has empty data and stands for "no particular
// one".
void fillCodes(QComboBox* box, const QSqlDatabase& db, const QString& sql, const QString& first) {
    if (!first.isEmpty())
        box->addItem(first, QString());
    QSqlQuery q = runSql(db, sql);
    while (q.next())
        box->addItem(q.value(0).toString() + u' ' + q.value(1).toString(), q.value(0).toString());
}

} // namespace

ReplenishmentWindow::ReplenishmentWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    const QString caption = QStringLiteral("补货建议");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmBuHuo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(newHeading(caption, this));
    // One cntRemote connection fills both boxes.
    const QSqlDatabase db = context.data.cntRemote();

    auto* top = new QHBoxLayout;
    stock_ = new QComboBox(this);
    stock_->setObjectName(QStringLiteral("stock"));
    fillCodes(stock_, db, QStringLiteral("SELECT Stock_no, Stock_name FROM stockCode ORDER BY Stock_no"),
              QStringLiteral("全部仓库"));
    auto* stockLabel = new QLabel(QStringLiteral("仓    库"), this);
    stockLabel->setBuddy(stock_);
    top->addWidget(stockLabel);
    top->addWidget(stock_, 1);
    auto* run = new QPushButton(QStringLiteral("查询"), this);
    connect(run, &QPushButton::clicked, this, &ReplenishmentWindow::refresh);
    top->addWidget(run);
    layout->addLayout(top);

    layout->addWidget(
        new QLabel(QStringLiteral("库存加未到货的采购订单、减未发货的销售订单低于最低库存的货品，"
                                  "建议补到最高库存："),
                   this));
    table_ = new QTableWidget(0, 10, this);
    table_->setObjectName(QStringLiteral("proposals"));
    table_->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("货品编码"),
                                       QStringLiteral("货品名称"), QStringLiteral("单位"),
                                       QStringLiteral("库存"), QStringLiteral("采购在途"),
                                       QStringLiteral("销售未发"), QStringLiteral("最低库存"),
                                       QStringLiteral("最高库存"), QStringLiteral("建议采购")});
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 1);

    auto* bottom = new QHBoxLayout;
    supplier_ = new QComboBox(this);
    supplier_->setObjectName(QStringLiteral("supplier"));
    fillCodes(supplier_, db, QStringLiteral("SELECT Cust_No, Cust_Name FROM GongYing ORDER BY Cust_No"), {});
    auto* supplierLabel = new QLabel(QStringLiteral("供 应 商"), this);
    supplierLabel->setBuddy(supplier_);
    bottom->addWidget(supplierLabel);
    bottom->addWidget(supplier_, 1);
    auto* create = new QPushButton(QStringLiteral("生成采购订单"), this);
    connect(create, &QPushButton::clicked, this, [this] { createOrder(); });
    bottom->addWidget(create);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(900, 560);
    // refresh runs last because it reads stock_ and writes table_, which both exist only at this
    // point.
    refresh();
}

void ReplenishmentWindow::refresh() {
    // The 全部仓库 item has empty data, so choosing it passes an empty warehouse code.
    proposals_ = replenishment::proposals(context_.data.cntRemote(), stock_->currentData().toString());
    // setRowCount drops any surplus rows, and setItem replaces the items of the rows that remain.
    // Every tick is therefore set again to checked.
    table_->setRowCount(static_cast<int>(proposals_.size()));
    Lookups& lookups = context_.data.lookups();
    for (int row = 0; row < proposals_.size(); ++row) {
        const replenishment::Proposal& p = proposals_.at(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        table_->setItem(row, 0, tick);
        const std::optional<GoodsColumns> goods = lookups.goodsColumns(p.goodsNo);
        table_->setItem(row, 1, cell(p.goodsNo, false));
        table_->setItem(row, 2, cell(goods ? goods->name : QString(), false));
        table_->setItem(row, 3, cell(goods ? goods->unitName : QString(), false));
        table_->setItem(row, 4, cell(quantity(p.stock), true));
        table_->setItem(row, 5, cell(quantity(p.onOrder), true));
        table_->setItem(row, 6, cell(quantity(p.reserved), true));
        table_->setItem(row, 7, cell(quantity(p.minimum), true));
        table_->setItem(row, 8, cell(quantity(p.maximum), true));
        table_->setItem(row, 9, cell(quantity(p.proposed()), true));
    }
    table_->resizeColumnsToContents();
}

// Each check in turn (a ticked row, then a supplier) returns an empty string after a warning,
// before anything is written.
QString ReplenishmentWindow::createOrder() {
    QList<replenishment::Proposal> chosen;
    for (int row = 0; row < proposals_.size(); ++row)
        if (table_->item(row, 0)->checkState() == Qt::Checked)
            chosen << proposals_.at(row);
    Dialogs& dialogs = context_.dialogs;
    if (chosen.isEmpty()) {
        dialogs.ShowWarning(QStringLiteral("请先勾选要采购的货品！"));
        return {};
    }
    const QString supplier = supplier_->currentData().toString();
    // The supplier box has no blank first item, so an empty code means no supplier is listed.
    if (supplier.isEmpty()) {
        dialogs.ShowWarning(QStringLiteral("供应商不能为空！"));
        return {};
    }
    QString stock = stock_->currentData().toString();
    if (stock.isEmpty()) {
        // A purchase order needs a warehouse to receive into: the first one.
        stock = stock_->count() > 1 ? stock_->itemData(1).toString() : QString();
    }
    try {
        const QString number =
            replenishment::createPurchaseOrder(context_.data.cntRemote(), supplier, stock, chosen,
                                               context_.login.OperatorId(), context_.login.OperatorName());
        dialogs.ShowInfo(QStringLiteral("已生成采购订单“%1”（%2种货品，未审核），请在采购订单中核对后审核。")
                             .arg(number)
                             .arg(chosen.size()));
        // Once the order is written, the proposals are reloaded from the database and the table is
        // rebuilt with every row ticked again.
        refresh();
        return number;
    } catch (const Error& failure) {
        // A failed creation is shown as a message and returns an empty number.
        dialogs.ShowError(failure.message());
        return {};
    }
}

} // namespace qv
