// What a goods bill window does with orders: the state of an order shown,
// closing it, and bringing open order lines into a receipt or delivery.

#include "core/clock.h"
#include "goodsbills/billstore.h"
#include "goodsbills/goodsbillcontroller.h"

#include <QSet>

namespace qv {

// Empty unless the bill type is an order and a loaded bill has a number, so the state query never
// runs for a bill that has not been saved.
QString GoodsBillController::orderState() const {
    if (!type_.isOrder() || !hasBill() || billNo().isEmpty())
        return {};
    return orders::state(db_, billNo());
}

void GoodsBillController::closeOrder() {
    // Closing is offered only in editor mode and never while the bill is being edited.
    if (!type_.isOrder() || mode_ != Mode::Editor || editing_)
        return;
    // A negative index or an empty navigation list means no bill is shown.
    if (nav_.index() < 0 || nav_.count() == 0) {
        dialogs_.ShowWarning(QStringLiteral("没有订单可以关闭！"));
        return;
    }
    if (!dialogs_.AskYesNo(
            QStringLiteral("关闭后此订单未执行的数量不再执行，现在关闭订单“%1”吗？").arg(billNo()),
            kAppTitle))
        return;
    // An empty return means the order was closed; any other text is the refusal reason and is
    // shown instead.
    const QString refused = orders::close(db_, billNo(), context_.login.OperatorName(), currentDate());
    // The bill is refreshed whether or not the close was refused.
    refreshAfterChange(billNo());
    dialogs_.ShowWarning(refused.isEmpty() ? QStringLiteral("订单已关闭。") : refused);
}

void GoodsBillController::setDueDate(const QDate& date) {
    if (!editing_ || !type_.hasDueDate || date == dueDate())
        return;
    // Lines whose due date equals the old header date follow the new one; when the header had no
    // date, today stands in as the old date.
    const QDate before = dueDate().isValid() ? dueDate() : currentDate();
    // Header and stored lines change in one write, so that they never disagree.
    if (headerStored_ && !guardedWrite([&] { billstore::moveDueDate(db_, billNo(), before, date); }))
        return;
    // An invalid date is stored as a null QDate rather than an invalid value.
    header_.setValue("DueDate", date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>()));
    for (int row = 0; row < lineCount(); ++row) {
        QSqlRecord& line = lines_[row];
        // Clearing the date leaves every line's own date as it is, and lines with a different date
        // keep theirs.
        if (!date.isValid() || line.value("DueDate").toDate() != before)
            continue;
        line.setValue("DueDate", date);
        // Keeps the snapshot of the line under edit in step with lines_.
        if (isLineEditing(row))
            lineSnapshot_.setValue("DueDate", date);
        Q_EMIT lineChanged(row);
    }
    Q_EMIT headerChanged();
}

std::optional<QList<orders::OpenLine>> GoodsBillController::openOrderLines() {
    if (!canReferenceOrders() || mode_ != Mode::Editor)
        return std::nullopt;
    if (!editing_) {
        dialogs_.ShowWarning(QStringLiteral("请先新增或编辑单据，再引用订单！"));
        return std::nullopt;
    }
    const QString partnerNo = header_.value("Cust_No").toString();
    if (partnerNo.isEmpty() || partnerName().isEmpty()) {
        dialogs_.ShowWarning(type_.partnerMissingText);
        return std::nullopt;
    }
    // Order line IDs already on this bill are collected so that the same order line cannot be
    // referenced twice.
    QSet<qlonglong> onBill;
    for (const QSqlRecord& line : std::as_const(lines_))
        if (!line.value("OrderLine_ID").isNull())
            onBill.insert(line.value("OrderLine_ID").toLongLong());
    QList<orders::OpenLine> open;
    for (const orders::OpenLine& line : orders::openLines(mainDb(), type_.facts().executesOrder, partnerNo))
        if (!onBill.contains(line.lineId))
            open << line;
    if (open.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("“%1”没有未执行完的订单。").arg(partnerName()));
        return std::nullopt;
    }
    return open;
}

// Stops at the first line that cannot be appended, filled or finished, and returns how many were
// added. The view is reset even after such a stop.
int GoodsBillController::addOrderLines(const QList<orders::OpenLine>& chosen) {
    int added = 0;
    for (const orders::OpenLine& order : chosen) {
        const int row = appendLine();
        if (row < 0)
            break;
        // The goods number goes in first because fillLine fills the line from it.
        writeLineValue(row, QStringLiteral("Goods_no"), order.goodsNo);
        // The goods' own figures first (the cost among them), then the order's.
        if (!fillLine(row))
            break;
        // In the order line's unit: the receipt shows what the order showed.
        writeLineValue(row, QStringLiteral("LineUnit"),
                       order.unit.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                            : QVariant(order.unit));
        writeLineValue(row, QStringLiteral("UnitFactor"), order.factor);
        writeLineValue(row, QStringLiteral("Qty"), order.open());
        writeLineValue(row, QStringLiteral("Price"), order.price);
        writeLineValue(row, QStringLiteral("ZheKou"), order.discount);
        // This link is what openOrderLines uses to leave the order line out next time.
        writeLineValue(row, QStringLiteral("OrderLine_ID"), order.lineId);
        if (!finishLine())
            break;
        ++added;
    }
    Q_EMIT linesReset();
    return added;
}

} // namespace qv
