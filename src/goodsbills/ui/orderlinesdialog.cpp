/*
 * Shows the open order lines in a modal table, one row each, with a tick in column 0 set by
 * default and read-only cells after it; chosen() returns the lines still ticked. lines_ keeps the
 * given lines in row order, so row i of the table and element i of lines_ describe the same line.
 * The goods name, and the unit when a line has none, are looked up once while the dialog is built.
 */
#include "goodsbills/ui/orderlinesdialog.h"

#include "core/lookups.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Cells can be selected but not edited; number right-aligns the text.
QTableWidgetItem* cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// 'g' with 15 significant digits drops trailing zeros, so 2.5 prints as 2.5 and 3.0 prints as 3.
QString quantity(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace

OrderLinesDialog::OrderLinesDialog(const QList<orders::OpenLine>& lines, Lookups& lookups, QWidget* parent)
    : QDialog(parent), lines_(lines) {
    setObjectName(QStringLiteral("OrderLinesDialog"));
    setWindowTitle(QStringLiteral("引用订单"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("勾选要执行的订单行，带入其未执行数量和单价：")));
    table_ = new QTableWidget(static_cast<int>(lines.size()), 9);
    table_->setObjectName(QStringLiteral("orderLines"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("订单号"), QStringLiteral("货品编码"),
         QStringLiteral("货品名称"), QStringLiteral("订货数量"), QStringLiteral("已执行数量"),
         QStringLiteral("未执行数量"), QStringLiteral("交货日期"), QStringLiteral("单位")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < lines.size(); ++row) {
        const orders::OpenLine& line = lines.at(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        table_->setItem(row, 0, tick);
        table_->setItem(row, 1, cell(line.orderNo));
        table_->setItem(row, 2, cell(line.goodsNo));
        const std::optional<GoodsColumns> goods = lookups.goodsColumns(line.goodsNo);
        table_->setItem(row, 3, cell(goods ? goods->name : QString()));
        // In the unit the order line was entered in, as the bill will show it.
        table_->setItem(row, 4, cell(quantity(line.ordered / line.factor), true));
        // Executed and open quantities are divided by the same factor as the ordered quantity, so
        // all three columns share one unit.
        table_->setItem(row, 5, cell(quantity(line.executed / line.factor), true));
        table_->setItem(row, 6, cell(quantity(line.open() / line.factor), true));
        table_->setItem(row, 7, cell(line.dueDate.toString(QStringLiteral("yyyy-MM-dd"))));
        // The goods' unit name is used only when the line has no unit and the goods were found;
        // otherwise the line's unit is shown as it is, even when empty.
        table_->setItem(row, 8, cell(line.unit.isEmpty() && goods ? goods->unitName : line.unit));
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 360);
}

// Rows are read in table order, and each row's tick is matched to lines_ by index. This works
// because the constructor created a tick item in column 0 of every row.
QList<orders::OpenLine> OrderLinesDialog::chosen() const {
    QList<orders::OpenLine> ticked;
    for (int row = 0; row < lines_.size(); ++row)
        if (table_->item(row, 0)->checkState() == Qt::Checked)
            ticked << lines_.at(row);
    return ticked;
}

} // namespace qv
