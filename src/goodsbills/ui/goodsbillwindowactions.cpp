// What the controls of a bill window do, and how they show the controller.

#include "core/errors.h"
#include "goodsbills/ui/barcodeedit.h"
#include "goodsbills/ui/billgrid.h"
#include "goodsbills/ui/goodsbillwindow.h"
#include "goodsbills/ui/orderlinesdialog.h"
#include "printing/ui/billprinting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace qv {

namespace {

// A null value gives an empty string rather than a formatted date; any other value is read as a
// QDate and written as yyyy-MM-dd.
QString dateText(const QVariant& value) {
    return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A missing field (null edit) is skipped. The text is written only when it differs, so a refresh
// that finds the same text leaves the edit alone.
void setFieldText(QLineEdit* edit, const QString& text) {
    if (edit && edit->text() != text)
        edit->setText(text);
}

} // namespace

void GoodsBillWindow::showBill(const QString& billNo) {
    controller_->showBill(billNo);
}

void GoodsBillWindow::refreshHeader() {
    const GoodsBillController& c = *controller_;
    const QSqlRecord& h = c.header();
    // Order types show the controller's order state; all other types show the header's PostFlag.
    setFieldText(field("单据状态"), type_.isOrder() ? c.orderState() : h.value("PostFlag").toString());
    setFieldText(field("单据号"), h.value("BillNo").toString());
    setFieldText(field("制单日期"), dateText(h.value("MakeDate")));
    setFieldText(field(type_.captions.date), dateText(h.value("PostDate")));
    setFieldText(field("制单"), h.value("MakeBill").toString());
    setFieldText(field(type_.captions.by), h.value("PostMan").toString());
    setFieldText(field("备注"), h.value("Remark").toString());
    if (type_.hasWarehouse())
        setFieldText(field(type_.warehouseLabel), c.stockName());
    if (type_.hasPartner())
        setFieldText(field(type_.partnerLabel), c.partnerName());
    if (type_.hasSalesman)
        setFieldText(field(QStringLiteral("业务员")), c.salesmanName());
    // The cash-sale box is dereferenced without a check, so it must exist whenever the type has
    // delivery fields.
    if (type_.hasDeliveryFields) {
        setFieldText(field(QStringLiteral("送货地址")), h.value("SHAddress").toString());
        cashSale_->setChecked(h.value("XKFlag").toBool());
        setFieldText(field(QStringLiteral("销售类型")), c.saleKindText());
    }
    if (dueDate_) {
        // A due date the controller does not hold is shown as kNoDueDate instead of an invalid
        // date.
        const QDate due = c.dueDate().isValid() ? c.dueDate() : kNoDueDate;
        if (dueDate_->date() != due) {
            // The blocker keeps this programmatic change from emitting dateChanged, so the
            // controller is not told about a value it already holds.
            const QSignalBlocker quiet(dueDate_);
            dueDate_->setDate(due);
        }
    }
    // The same applies here: without the blocker, onListDate would run again with the controller's
    // own date.
    if (listDate_->date() != c.listDate()) {
        const QSignalBlocker quiet(listDate_);
        listDate_->setDate(c.listDate());
    }
}

void GoodsBillWindow::refreshState() {
    // Buttons are found by their caption, and a caption with no button is skipped. 打印标签 follows
    // the print flag, 关闭订单 follows the post flag, and 引用订单 follows the header-field flag.
    const BillControlStates s = controller_->controlStates();
    const auto enable = [this](const char* caption, bool on) {
        if (QAbstractButton* b = button(QString::fromUtf8(caption)))
            b->setEnabled(on);
    };
    enable("关闭", s.close);
    enable("新增", s.add);
    enable("编辑", s.edit);
    enable("删除", s.remove);
    enable("保存", s.save);
    enable("记帐", s.post);
    enable("取消记帐", s.unpost);
    enable("打印", s.print);
    enable("打印标签", s.print);
    enable("查找", s.search);
    enable("打印格式", s.printFormat);
    enable("引用订单", s.headerFields);
    enable("关闭订单", s.post);
    for (QToolButton* b : std::as_const(navigator_))
        b->setEnabled(s.navigator);
    for (QToolButton* b : std::as_const(pickButtons_))
        b->setEnabled(s.headerFields);
    for (const char* typed : {"备注", "送货地址"})
        if (QLineEdit* edit = field(QString::fromUtf8(typed)))
            edit->setReadOnly(!s.headerFields);
    if (cashSale_)
        cashSale_->setEnabled(s.headerFields);
    if (dueDate_)
        dueDate_->setEnabled(s.headerFields);
    barcode_->setEnabled(s.headerFields);
    deleteLine_->setEnabled(s.headerFields);
    listDate_->setEnabled(s.listDate);
    // A style sheet keyed on readOnly needs a fresh polish.
    style()->unpolish(this);
    style()->polish(this);
    refreshNavigator();
}

void GoodsBillWindow::refreshFooter() {
    const GoodsBillController& c = *controller_;
    const int qtyColumn = type_.columnOf(QStringLiteral("Qty"));
    const int amountColumn = type_.columnOf(QStringLiteral("Amt"));
    // Column 0 holds the caption and column 1 the amount in words. The quantity and amount totals
    // go under the grid columns that type_ maps Qty and Amt to.
    footer_->setText(0, QStringLiteral("合  计"));
    footer_->setText(1, c.amountInWordsText());
    footer_->setText(qtyColumn, c.qtyTotalText());
    footer_->setText(amountColumn, c.amountTotalText());
    refreshStockNote();
}

void GoodsBillWindow::refreshStockNote() {
    // Only while the bill can change: a posted bill's stock is history.
    stockNote_->setText(controller_->isEditing() ? controller_->stockNote() : QString());
    priceNote_->setText(controller_->isEditing() ? controller_->pastPriceNote() : QString());
}

QMenu* GoodsBillWindow::priceHistoryMenu() {
    // The previous menu is deleted before a new one is built, so only one exists and no stale
    // action keeps an old price.
    delete priceMenu_;
    priceMenu_ = new QMenu(this);
    priceMenu_->setObjectName(QStringLiteral("priceHistoryMenu"));
    const QList<PastPrice> prices = controller_->priceHistory();
    if (prices.isEmpty()) {
        priceMenu_->addAction(QStringLiteral("没有已记帐的历史价格"))->setEnabled(false);
        return priceMenu_;
    }
    for (const PastPrice& past : prices) {
        // mid drops as many leading characters as the 上次价格： prefix has (5), so the entry shows
        // only the rest of the note.
        QAction* take = priceMenu_->addAction(pastPriceText(past).mid(QStringLiteral("上次价格：").size()));
        // Outside editing, the entries are still listed but cannot be taken.
        take->setEnabled(controller_->isEditing());
        // past is captured by value, so each action keeps its own price. The footer is redrawn
        // because taking a price changes the totals.
        connect(take, &QAction::triggered, this, [this, past] {
            controller_->takePastPrice(past);
            refreshFooter();
        });
    }
    return priceMenu_;
}

void GoodsBillWindow::showPriceHistory() {
    QMenu* menu = priceHistoryMenu();
    const QModelIndex cell = grid_->currentIndex();
    // visualRect is in viewport coordinates, so the viewport maps the cell's bottom-left corner to
    // the screen. With no current cell, the menu opens at the grid's top-left corner.
    const QPoint at = cell.isValid() ? grid_->viewport()->mapToGlobal(grid_->visualRect(cell).bottomLeft())
                                     : grid_->mapToGlobal(QPoint(0, 0));
    menu->popup(at);
}

void GoodsBillWindow::refreshNavigator() {
    const GoodsBillController& c = *controller_;
    // While editing, a negative index marks a bill not yet saved. Otherwise the index is
    // zero-based: index 2 of 5 shows 第 3/5 张.
    if (c.isEditing() && c.billIndex() < 0)
        position_->setText(QStringLiteral("新单据"));
    else if (c.billCount() == 0)
        position_->setText(QStringLiteral("没有单据"));
    else
        position_->setText(QStringLiteral("第 %1/%2 张").arg(c.billIndex() + 1).arg(c.billCount()));
}

// A cell still open in the grid, or a code still in the barcode box, is
// input the operator expects a button to take along.
void GoodsBillWindow::finishCellInput() {
    // A window without a grid has nothing to commit.
    if (!grid_)
        return;
    grid_->commitEditor();
}

void GoodsBillWindow::onAdd() {
    controller_->addBill();
    // addBill may leave the window out of edit mode; in that case focus is not moved.
    if (!controller_->isEditing())
        return;
    // Focus goes to the warehouse pick button when the type has one, otherwise to the barcode box.
    if (QToolButton* first = pickButtons_.value(type_.warehouseLabel))
        first->setFocus();
    else
        barcode_->setFocus();
}

void GoodsBillWindow::onEdit() {
    controller_->editBill();
    if (controller_->isEditing())
        grid_->setFocus();
}

void GoodsBillWindow::onDelete() {
    controller_->deleteBill();
}

void GoodsBillWindow::onSave() {
    finishCellInput();
    // A code still in the barcode box is scanned before saving. If the scan fails, the save stops
    // and the text stays in the box for correction; whitespace alone is ignored.
    if (!barcode_->text().trimmed().isEmpty() && !controller_->scanBarcode(barcode_->text()))
        return;
    barcode_->clear();
    controller_->saveBill();
}

void GoodsBillWindow::onPost() {
    controller_->postBill();
}

void GoodsBillWindow::onUnpost() {
    controller_->unpostBill();
}

void GoodsBillWindow::onSearch() {
    controller_->search();
}

void GoodsBillWindow::onDeleteLine() {
    finishCellInput();
    controller_->deleteLine();
}

void GoodsBillWindow::onReferenceOrders() {
    finishCellInput();
    // No value means the controller declined, and no dialog opens. An empty list still opens the
    // dialog.
    const std::optional<QList<orders::OpenLine>> open = controller_->openOrderLines();
    if (!open)
        return;
    OrderLinesDialog dialog(*open, context_.data.lookups(), this);
    if (dialog.exec() == QDialog::Accepted)
        controller_->addOrderLines(dialog.chosen());
}

void GoodsBillWindow::onCloseOrder() {
    controller_->closeOrder();
}

void GoodsBillWindow::print(bool design) {
    if (!controller_->checkPrintable())
        return;
    // The page length comes from the bill type together with the window's values. design opens the
    // layout designer instead of printing. An Error from either is shown as a message, not passed
    // on.
    const int lines = type_.linesPerPage(values_);
    try {
        if (design)
            layout::designBillLayout(this, context_, controller_->database(), controller_->billNo(), lines);
        else
            layout::printBill(this, context_, controller_->database(), controller_->billNo(), lines);
    } catch (const Error& failure) {
        dialogs_.ShowError(failure.message());
    }
}

void GoodsBillWindow::onDoubleClick(int row, int column) {
    if (!controller_->isEditing())
        return;
    // A negative row counts as a click on the goods column.
    const bool onGoods = row < 0 || column == model_->goodsColumn();
    controller_->doubleClickLine(row, onGoods);
    // rowCount is checked after doubleClickLine, so the index is valid for the model as it stands
    // then. Only editable columns outside the goods column get an editor.
    if (!onGoods && row >= 0 && model_->column(column).editable && row < model_->rowCount())
        grid_->edit(model_->index(row, column));
}

void GoodsBillWindow::onListDate(const QDate& date) {
    // An unchanged date is ignored only outside editing. While editing, it still reaches
    // setListDate.
    if (!date.isValid() || (date == controller_->listDate() && !controller_->isEditing()))
        return;
    // If the controller rejects the date, its own date is put back with signals blocked, so this
    // handler does not run again.
    if (!controller_->setListDate(date)) {
        const QSignalBlocker quiet(listDate_);
        listDate_->setDate(controller_->listDate());
    }
}

void GoodsBillWindow::closeEvent(QCloseEvent* event) {
    // The open cell is committed first, so canClose judges the input the operator can see.
    // Ignoring the event keeps the window open.
    finishCellInput();
    if (!controller_->canClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void GoodsBillWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // centred_ limits the sizing and centring to the first show; later shows keep the position the
    // operator left.
    if (centred_)
        return;
    centred_ = true;
    grid_->setFocus();
    if (QScreen* s = screen()) {
        const QRect available = s->availableGeometry();
        // For example, a 1200×800 window on a 1024×768 available area becomes 1024×768. The move
        // then puts its centre on the centre of that area.
        resize(std::min(width(), available.width()), std::min(height(), available.height()));
        move(available.center() - rect().center());
    }
}

} // namespace qv
