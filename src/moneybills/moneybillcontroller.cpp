/*
 * Drives a money bill window over ShouFuKBill. It browses, through nav_, the bills of one day, a
 * search result or a single bill, and edits one bill at a time in buffer_. add and edit copy a
 * record into buffer_ and bufferStart_, and the setters change buffer_ only while editing_ is set.
 * save writes the editable columns, either inserting under a fresh number or updating an unposted
 * bill, then ends editing and reloads. current() returns buffer_ while editing and the navigator's
 * row otherwise, so every reader sees pending input, and changes are announced through notify(),
 * which emits changed().
 */
#include "moneybills/moneybillcontroller.h"

#include "core/billguard.h"
#include "core/businesscontrols.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/sql.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "posting/billnumbers.h"
#include "posting/postingerror.h"
#include "posting/postingservice.h"

#include <QSqlField>

namespace qv {

namespace {

// The columns the operator fills in; the rest belong to numbering and posting.
const QStringList& editableColumns() {
    // These names double as the SQL parameter names in save, where the update passes 原始单据 as
    // voucher.
    static const QStringList columns = {"Cust_No", "ShouFu_No", "原始单据", "Amt", "Remark"};
    return columns;
}

} // namespace

MoneyBillController::MoneyBillController(AppContext& context, const MoneyBillType& type, QSqlDatabase db,
                                         bool postRight, Picks& picks, SearchFilters& filters)
    : context_(context), type_(type), db_(std::move(db)), postRight_(postRight), picks_(picks),
      filters_(filters) {}

// ---- lists -------------------------------------------------------------

void MoneyBillController::loadDay(const QDate& day) {
    // Ends any editing without asking; changeListDate is the path that asks first.
    listKind_ = ListKind::Day;
    listDate_ = day;
    endEditing();
    reload();
}

bool MoneyBillController::changeListDate(const QDate& day) {
    // Declining keeps the list and the editing as they are, and false tells the caller the new
    // date was not taken.
    if (hasUnsavedInput() && !context_.dialogs.AskYesNo(QStringLiteral("是否放弃未保存的修改？")))
        return false;
    loadDay(day);
    return true;
}

void MoneyBillController::loadBill(const QString& billNo) {
    listKind_ = ListKind::Single;
    singleBillNo_ = billNo;
    endEditing();
    reload();
}

void MoneyBillController::reload(const QString& keepBillNo) {
    switch (listKind_) {
    case ListKind::Day:
        nav_.load(db_, BillList::dayCondition(type_.prefix, listDate_.toString(QStringLiteral("yyyyMMdd"))));
        break;
    case ListKind::Search:
        nav_.load(db_, searchCondition_);
        break;
    case ListKind::Single:
        nav_.load(db_, BillList::billCondition(singleBillNo_));
        break;
    }
    // After a save of bill X, reload(X) selects X if the new list holds it. Otherwise (-1) the
    // index stays where load put it.
    const int keep = keepBillNo.isEmpty() ? -1 : nav_.list().indexOf(keepBillNo);
    if (keep >= 0)
        nav_.setIndex(keep);
    notify();
}

void MoneyBillController::move(int index) {
    // The navigator gets editing_ along with the target, and only a move it reports as made is
    // announced.
    if (nav_.moveTo(index, editing_))
        notify();
}

void MoneyBillController::first() {
    move(0);
}
void MoneyBillController::prior() {
    // At index 0 this asks for -1; whether that is refused is up to moveTo.
    move(nav_.index() - 1);
}
void MoneyBillController::next() {
    move(nav_.index() + 1);
}
void MoneyBillController::last() {
    move(nav_.count() - 1);
}

// ---- what is shown -----------------------------------------------------

QSqlRecord MoneyBillController::current() const {
    if (editing_)
        return buffer_;
    return nav_.current();
}

QString MoneyBillController::partnerName() const {
    return qv::partnerName(context_.data.lookups(), type_.partner(), text(QStringLiteral("Cust_No")));
}

QString MoneyBillController::methodName() const {
    return context_.data.lookups().GetPayMethodName(text(QStringLiteral("ShouFu_No")));
}

QString MoneyBillController::amountInWords() const {
    const QSqlRecord bill = current();
    // An empty record gives empty words; otherwise Amt is spelled out by AmountInWords.
    return bill.isEmpty() ? QString() : AmountInWords(bill.value(QStringLiteral("Amt")).toDouble());
}

bool MoneyBillController::isPosted() const {
    return text(QStringLiteral("PostFlag")) == kPostedFlag;
}

MoneyBillController::Enabling MoneyBillController::enabling() const {
    const bool browsing = !editing_;
    // In Enabling's field order, seven entries follow browsing and two follow editing_. One needs
    // browsing and the post right, and one is always on.
    return {browsing, browsing, browsing, browsing, editing_, browsing && postRight_,
            browsing, browsing, true,     browsing, editing_};
}

bool MoneyBillController::hasUnsavedInput() const {
    // A new bill counts as unsaved even if untouched. An edited bill counts only when an editable
    // column differs from the copy taken when editing began.
    if (!editing_)
        return false;
    if (isNew_)
        return true;
    for (const QString& column : editableColumns())
        if (buffer_.value(column) != bufferStart_.value(column))
            return true;
    return false;
}

void MoneyBillController::notify() {
    Q_EMIT changed();
}

void MoneyBillController::endEditing() {
    // Clearing both buffers makes current() fall back to the navigator's row.
    editing_ = false;
    isNew_ = false;
    buffer_ = {};
    bufferStart_ = {};
}

// ---- commands ----------------------------------------------------------

bool MoneyBillController::refusedAsClosed(const QString& billNo) {
    return billchecks::refusedAsClosed(context_.dialogs, context_.data.cntRemote(), billNo);
}

void MoneyBillController::add() {
    if (editing_)
        return;
    // Checks the period of a bill number built from the prefix and today's yyyyMMdd before
    // anything is made; a refusal leaves no buffer.
    if (refusedAsClosed(type_.prefix + currentDate().toString(QStringLiteral("yyyyMMdd"))))
        return;
    // The columns as a query gives them: QSqlDatabase::record() would need
    // PostgreSQL's lower-case table name.
    QSqlRecord bill = runSql(db_, QStringLiteral("SELECT * FROM ShouFuKBill WHERE 1 = 0")).record();
    // This number is only shown while editing. save inserts under a fresh number from
    // insertBillHeaderWithFreshNumber, so the stored number can differ.
    const QString billNo =
        MakeBillNo(db_, QStringLiteral("ShouFuKBill"), type_.prefix, context_.login.OperatorId());
    bill.setValue(QStringLiteral("BillNo"), billNo);
    // The period column is derived from the bill number, not from the make date.
    bill.setValue(QStringLiteral("YYYYMMXX"), BillPeriod(billNo));
    bill.setValue(QStringLiteral("MakeDate"), currentDate());
    bill.setValue(QStringLiteral("MakeBill"), context_.login.OperatorName());
    bill.setValue(QStringLiteral("PostFlag"), kNotPostedFlag);
    buffer_ = bill;
    // bufferStart_ is the copy that hasUnsavedInput compares with and that cancelPendingRow
    // restores.
    bufferStart_ = bill;
    editing_ = true;
    isNew_ = true;
    notify();
}

void MoneyBillController::edit() {
    if (editing_)
        return;
    if (!hasBill()) {
        context_.dialogs.ShowWarning(billchecks::noBillText(BillCommand::Edit));
        return;
    }
    if (billchecks::refused(context_.dialogs, context_.data.cntRemote(), current(), BillCommand::Edit))
        return;
    // current() still returns the navigator's row here, because editing_ is set only afterwards.
    buffer_ = current();
    bufferStart_ = buffer_;
    editing_ = true;
    isNew_ = false;
    notify();
}

void MoneyBillController::remove() {
    // Unlike edit, delete with no bill returns without a warning.
    if (editing_ || !hasBill())
        return;
    if (billchecks::refused(context_.dialogs, context_.data.cntRemote(), current(), BillCommand::Delete))
        return;
    const QString billNo = text(QStringLiteral("BillNo"));
    if (!context_.dialogs.AskYesNo(QStringLiteral("是否删除单据号为") + billNo + QStringLiteral("的单据")))
        return;
    try {
        // The period check and the delete share one transaction, which is committed only when
        // neither throws BillWriteRefused.
        Transaction transaction(db_);
        requireOpenPeriod(db_, billNo);
        // Another workstation may have posted it since the list was read.
        QSqlQuery deleted =
            runSql(db_, "DELETE FROM ShouFuKBill WHERE BillNo = :billNo AND PostFlag <> :posted",
                   {{"billNo", billNo}, {"posted", kPostedFlag}});
        // Zero rows means the bill is posted or already gone, and the posted-bill warning is
        // shown.
        if (deleted.numRowsAffected() == 0)
            context_.dialogs.ShowWarning(billchecks::postedText(BillCommand::Delete));
        transaction.commit();
    } catch (const BillWriteRefused& refused) {
        context_.dialogs.ShowWarning(refused.message());
    }
    // Reloads on every path, refusal included, so the list shows what the database now holds.
    reload();
}

void MoneyBillController::save() {
    if (!editing_)
        return;
    // Partner and method are checked by looking up their names from the codes; an unknown or empty
    // code gives an empty name and stops the save.
    if (partnerName().isEmpty()) {
        context_.dialogs.ShowWarning(type_.missingPartnerText);
        return;
    }
    if (methodName().isEmpty()) {
        context_.dialogs.ShowWarning(type_.missingMethodText);
        return;
    }
    SqlParams values;
    for (const QString& column : editableColumns())
        values.insert(column, buffer_.value(column));

    QString billNo = buffer_.value(QStringLiteral("BillNo")).toString();
    if (isNew_) {
        try {
            // The number is taken at insert time, and the one returned replaces the number shown
            // during editing for the list date and the reload below.
            billNo = insertBillHeaderWithFreshNumber(db_, QStringLiteral("ShouFuKBill"), type_.prefix,
                                                     context_.login.OperatorId(),
                                                     context_.login.OperatorName(), values);
        } catch (const BillWriteRefused& refused) {
            // Closed at another workstation since 新增: nothing was stored.
            context_.dialogs.ShowWarning(refused.message());
            // After a refusal, editing ends and the typed input is dropped.
            endEditing();
            reload();
            return;
        }
    } else {
        SqlParams params = values;
        // take() removes the 原始单据 entry and puts its value back under voucher, the placeholder the
        // UPDATE uses for that column.
        params.insert(QStringLiteral("voucher"), params.take(QStringLiteral("原始单据")));
        params.insert(QStringLiteral("billNo"), billNo);
        try {
            writeUnpostedBill(db_, QStringLiteral("ShouFuKBill"), billNo, [&] {
                runSql(db_,
                       "UPDATE ShouFuKBill SET Cust_No = :Cust_No, ShouFu_No = :ShouFu_No, "
                       "原始单据 = :voucher, Amt = :Amt, Remark = :Remark WHERE BillNo = :billNo",
                       params);
            });
        } catch (const BillWriteRefused& refused) {
            context_.dialogs.ShowWarning(refused.message());
            endEditing();
            // Reloading with the same number keeps the refused bill selected.
            reload(billNo);
            return;
        }
    }
    endEditing();
    // A new bill of another day stays findable: it is listed with its own day.
    if (listKind_ == ListKind::Day && billNo.mid(2, 8) != listDate_.toString(QStringLiteral("yyyyMMdd")))
        listDate_ = QDate::fromString(billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
    if (listKind_ == ListKind::Single)
        singleBillNo_ = billNo;
    reload(billNo);
}

void MoneyBillController::post() {
    if (editing_)
        return;
    if (!hasBill()) {
        context_.dialogs.ShowWarning(billchecks::noBillText(BillCommand::Post));
        return;
    }
    if (billchecks::refused(context_.dialogs, context_.data.cntRemote(), current(), BillCommand::Post))
        return;
    if (!context_.dialogs.AskYesNo(QStringLiteral("单据记帐后不能修改了!,现在把此单据记帐吗？")))
        return;
    const QString billNo = text(QStringLiteral("BillNo"));
    try {
        // Posting is done by PostingService over cntRemote. A PostingError is shown, and the bill
        // is reloaded so its present state is visible.
        PostingService(context_.data.cntRemote()).postMoneyBill(billNo, context_.login.OperatorName());
    } catch (const PostingError& refused) {
        context_.dialogs.ShowWarning(refused.message());
        reload(billNo);
        return;
    }
    // The reload comes before the message, so the list already shows the posted flag.
    reload(billNo);
    context_.dialogs.ShowWarning(QStringLiteral("记帐完毕!"));
}

void MoneyBillController::search() {
    if (editing_)
        return;
    searchCondition_ =
        type_.prefix == u"SK" ? filters_.BuildReceiptBillFilter() : filters_.BuildPaymentBillFilter();
    listKind_ = ListKind::Search;
    reload();
}

// ---- input -------------------------------------------------------------

void MoneyBillController::pickPartner() {
    if (editing_) {
        // The pick gets this controller and the column as its target, and changed() is emitted
        // afterwards whatever was picked, so the shown partner name is refreshed.
        picks_.pick(partnerPickKind(type_.partner()), *this, QStringLiteral("Cust_No"));
        notify();
    }
}

void MoneyBillController::pickMethod() {
    if (editing_) {
        picks_.PickPayMethod(*this, QStringLiteral("ShouFu_No"));
        notify();
    }
}

bool MoneyBillController::setAmountText(const QString& text) {
    if (!editing_)
        return false;
    QString error;
    const std::optional<double> amount = parseAmount(text, false, &error);
    // On a parse failure the parser's text is shown and Amt keeps its old value.
    if (!amount) {
        context_.dialogs.ShowWarning(error);
        return false;
    }
    buffer_.setValue(QStringLiteral("Amt"), *amount);
    notify();
    return true;
}

void MoneyBillController::setVoucher(const QString& text) {
    // No changed() is emitted here or in setRemark.
    if (editing_)
        buffer_.setValue(QStringLiteral("原始单据"), text);
}

void MoneyBillController::setRemark(const QString& text) {
    if (editing_)
        buffer_.setValue(QStringLiteral("Remark"), text);
}

void MoneyBillController::setValue(const QString& column, const QVariant& value) {
    // Columns the record lacks are ignored, so a pick cannot add columns to the bill.
    if (editing_ && buffer_.contains(column))
        buffer_.setValue(column, value);
}

QVariant MoneyBillController::value(const QString& column) const {
    return current().value(column);
}

// An empty pick undoes what was changed since editing began; the bill stays
// in editing, so nothing typed before is lost to a silent end of editing.
void MoneyBillController::cancelPendingRow() {
    // Outside editing nothing happens, and no changed() is emitted either way.
    if (editing_)
        buffer_ = bufferStart_;
}

} // namespace qv
