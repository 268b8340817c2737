/*
 * Keeps one ledger's partners, from the Cust table for receivables or the GongYing table for
 * payables, as rows read on the main remote connection. It also tracks the selected row and one
 * pending amount while editing, and hands the writes and the final booking to the posting service.
 * The window calls reload first, then setCurrentIndex and edit; setAmountText fills
 * pendingAmount_, save writes it and reloads, and post saves any open edit before booking. Every
 * change ends in notify, which runs the window's refresh callback when one is set.
 */
#include "moneybills/openingbalancecontroller.h"

#include "core/sql.h"
#include "moneybills/moneybilltype.h"
#include "posting/postingerror.h"
#include "posting/postingservice.h"

namespace qv {

OpeningBalanceController::OpeningBalanceController(AppContext& context, PartnerLedger ledger)
    : context_(context), ledger_(ledger) {}

QString OpeningBalanceController::table() const {
    return ledger_ == PartnerLedger::Receivable ? QStringLiteral("Cust") : QStringLiteral("GongYing");
}

QString OpeningBalanceController::title() const {
    return ledger_ == PartnerLedger::Receivable ? QStringLiteral("应收帐款初始化")
                                                : QStringLiteral("应付帐款初始化");
}

QStringList OpeningBalanceController::columnCaptions() const {
    if (ledger_ == PartnerLedger::Receivable)
        return {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("期初余额")};
    return {QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("期初余额")};
}

void OpeningBalanceController::reload() {
    // The selected partner's code is kept before the rows are cleared, so the same partner stays
    // selected after a save; if it is gone, the first row is chosen, or -1 when the table is
    // empty.
    const QString keep = current_ >= 0 && current_ < rows_.size() ? rows_.at(current_).code : QString();
    rows_.clear();
    QSqlQuery query = runSql(context_.data.cntRemote(),
                             "SELECT Cust_No, Cust_Name, QichuAmt FROM " + table() + " ORDER BY Cust_No");
    int index = -1;
    while (query.next()) {
        if (query.value(0).toString() == keep)
            index = static_cast<int>(rows_.size());
        rows_ << Row{query.value(0).toString(), query.value(1).toString(), query.value(2).toDouble()};
    }
    current_ = index >= 0 ? index : (rows_.isEmpty() ? -1 : 0);
    notify();
}

void OpeningBalanceController::setCurrentIndex(int index) {
    // The selection is frozen while editing, so pendingAmount_ always belongs to rows_[current_];
    // indexes out of range, such as -1, are ignored.
    if (editing_ || index < 0 || index >= rows_.size())
        return;
    current_ = index;
    notify();
}

void OpeningBalanceController::edit() {
    if (editing_ || current_ < 0)
        return;
    editing_ = true;
    // Starts from the stored balance, so saving without typing writes the same value back.
    pendingAmount_ = rows_.at(current_).amount;
    notify();
}

bool OpeningBalanceController::setAmountText(const QString& text) {
    if (!editing_)
        return false;
    QString error;
    const std::optional<double> amount = parseAmount(text, true, &error);
    if (!amount) {
        context_.dialogs.ShowWarning(error);
        return false;
    }
    pendingAmount_ = *amount;
    return true;
}

bool OpeningBalanceController::save() {
    if (!editing_)
        return false;
    // A refusal leaves editing_ true and the amount still pending, so the operator can correct it
    // and save again.
    try {
        PostingService(context_.data.cntRemote())
            .setOpeningAmount(ledger_, rows_.at(current_).code, pendingAmount_);
    } catch (const PostingError& refused) {
        context_.dialogs.ShowWarning(refused.message());
        return false;
    }
    editing_ = false;
    // Reloads only after leaving edit mode, so the rows show the written balance and the refresh
    // sees isEditing() as false.
    reload();
    return true;
}

void OpeningBalanceController::post() {
    const QString question = ledger_ == PartnerLedger::Receivable
                                 ? QStringLiteral("记帐后不能修改了!,现在把应收帐款余额记帐吗？")
                                 : QStringLiteral("记帐后不能修改了!,现在把应付帐款余额记帐吗？");
    // The question comes before any write, so answering No also leaves an open edit unsaved.
    if (!context_.dialogs.AskYesNo(question))
        return;
    // An open edit is saved first; if that save is refused, nothing is booked.
    if (editing_ && !save())
        return;
    try {
        PostingService(context_.data.cntRemote()).bookOpeningBalances(ledger_);
    } catch (const PostingError& refused) {
        context_.dialogs.ShowWarning(refused.message());
        return;
    }
    // Success is also reported through ShowWarning; no reload follows, so the rows stay as they
    // were read.
    context_.dialogs.ShowWarning(QStringLiteral("初始化完毕!"));
}

void OpeningBalanceController::notify() {
    if (refresh)
        refresh();
}

} // namespace qv
