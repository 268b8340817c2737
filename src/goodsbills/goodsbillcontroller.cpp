/*
 * Drives a goods bill window for its controls: it holds the list of bills through the navigator,
 * the header record and line records of the bill shown, and the flags that say whether a bill is
 * being edited. Commands check the mode, the editing state and the bill as read again from the
 * database, ask the operator through the dialogs, write on the window's own connection, and end
 * with refreshAfterChange so the list and the shown bill are read again. Bill numbers,
 * closed-period checks and posting use the main connection instead. addBill and editBill start
 * editing; saveBill, canClose, setListDate and refused writes end it through endEditing. Each
 * change is announced by a signal so the window redraws what it shows.
 */
#include "goodsbills/goodsbillcontroller.h"

#include "core/businesscontrols.h"
#include "core/clock.h"
#include "core/sql.h"
#include "goodsbills/billstore.h"
#include "goodsbills/billtargets.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "posting/billnumbers.h"
#include "posting/goodsbillrules.h"
#include "posting/postingservice.h"

namespace qv {

namespace {

// Asked by setListDate and canClose before input not yet written is dropped.
const QString kDiscardQuestion = QStringLiteral("是否放弃未保存的修改？");
// kPostQuestion and kApproveQuestion are also compared with a PostingQuestion's message in
// runPosting, so their text must stay identical to what is passed in the consent.
const QString kPostQuestion = QStringLiteral("单据记帐后不能修改了!,现在把此单据记帐吗？");
const QString kApproveQuestion = QStringLiteral("订单审核后不能修改了，现在审核此订单吗？");

} // namespace

// The two targets are built from *this, so header and goods picks write into this controller;
// type, context and dialogs are held as references and must outlive the controller.
GoodsBillController::GoodsBillController(const BillType& type, AppContext& context, Dialogs& dialogs,
                                         QSqlDatabase ownDb, Picks* picks, Rights rights, Mode mode)
    : type_(type), context_(context), dialogs_(dialogs), db_(std::move(ownDb)), picks_(picks),
      rights_(rights), mode_(mode), headerTarget_(std::make_unique<HeaderTarget>(*this)),
      lineTarget_(std::make_unique<LineTarget>(*this)) {
    // An empty header record from the window's own connection is shown until open() or another
    // list load puts a bill in its place.
    header_ = billstore::emptyHeader(db_);
}

GoodsBillController::~GoodsBillController() = default;

// Picks, numbering, period checks and posting run on this connection, not on db_, where the bill
// rows are read and written.
QSqlDatabase GoodsBillController::mainDb() const {
    return context_.data.cntRemote();
}

Lookups& GoodsBillController::lookups() const {
    return context_.data.lookups();
}

// --- the list ---

void GoodsBillController::open() {
    // open() asks nothing: an edit in progress is dropped, and showCurrent, reached through
    // loadDay, also clears any line edit.
    editing_ = false;
    firstLinePending_ = false;
    // The list starts at the date currentDate() gives, the same date addBill stamps on new bills.
    listDate_ = currentDate();
    loadDay();
    Q_EMIT stateChanged();
}

void GoodsBillController::loadList(const SqlCondition& condition) {
    // showCurrent follows every load, so the header and lines shown always match the navigator's
    // index after the list changes.
    nav_.load(db_, condition);
    showCurrent();
}

void GoodsBillController::loadDay() {
    // Bills are selected by type prefix and a yyyyMMdd day string, the same form
    // refreshAfterChange reads back out of a bill number.
    loadList(BillList::dayCondition(type_.prefix, listDate_.toString(QStringLiteral("yyyyMMdd"))));
}

bool GoodsBillController::setListDate(const QDate& date) {
    // While editing, the date changes only after endEditing; when the operator declines the
    // discard question, the date, the list and the edit all stay and false is returned.
    if (editing_) {
        if (hasUnsavedInput() && !dialogs_.AskYesNo(kDiscardQuestion, kAppTitle))
            return false;
        endEditing();
    }
    listDate_ = date;
    loadDay();
    return true;
}

void GoodsBillController::search() {
    // Ignored while editing, in a window without picks (the header allows none in query mode), or
    // for a type with no search function.
    if (editing_ || !picks_ || !type_.search)
        return;
    SearchFilters filters(*picks_);
    // The type builds the condition from what the operator enters in the filters; the list is then
    // replaced and its first bill shown.
    const SqlCondition condition = type_.search(filters);
    loadList(condition);
}

void GoodsBillController::showBill(const QString& billNo) {
    // Ignored while editing, so the bill being entered is never replaced by the one asked for.
    if (editing_)
        return;
    loadList(BillList::billCondition(billNo));
}

void GoodsBillController::moveTo(int index) {
    // The navigator is told whether editing is on and decides whether the move is allowed; only an
    // accepted move redraws the bill.
    if (nav_.moveTo(index, editing_))
        showCurrent();
}

void GoodsBillController::showCurrent() {
    // The line edit is cleared first because the lines its row index refers to are replaced below.
    clearLineEdit();
    // Index -1 means nothing is listed; an empty header keeps header() usable then. headerStored_
    // follows the same test, since a listed bill was read from the database.
    header_ = nav_.index() >= 0 ? nav_.current() : billstore::emptyHeader(db_);
    headerStored_ = nav_.index() >= 0;
    headerDirty_ = false;
    // Lines are read by the number just placed in header_, so the header must be set before this
    // step.
    lines_ = nav_.index() >= 0 ? billstore::readLines(db_, billNo()) : QList<QSqlRecord>();
    // The first line becomes current, or -1 when the bill has none.
    currentLine_ = lines_.isEmpty() ? -1 : 0;
    Q_EMIT billChanged();
}

// After a save, a posting or a deletion: the list read again, the bill found
// in it. A bill the list does not hold (a search that no longer matches it)
// is shown among the bills of its day.
void GoodsBillController::refreshAfterChange(const QString& billNo) {
    // kept is whether the navigator found billNo again after reading its list anew.
    bool kept = nav_.reload(billNo);
    // Only for a bill that still exists: the day is taken from the eight characters after the
    // first two of its number, and that whole day is listed so the bill stays visible.
    if (!kept && !billNo.isEmpty() && billstore::readHeader(db_, billNo)) {
        listDate_ = QDate::fromString(billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
        nav_.list().load(db_, BillList::dayCondition(type_.prefix, billNo.mid(2, 8)));
        const int found = nav_.list().indexOf(billNo);
        if (found >= 0)
            nav_.setIndex(found);
        kept = found >= 0;
    }
    // Nothing found: the old index is clamped to the last bill, e.g. index 4 with 4 bills left
    // becomes 3, and an empty list gives -1.
    if (!kept)
        nav_.setIndex(std::min(nav_.index(), nav_.count() - 1));
    showCurrent();
}

// --- the header ---

bool GoodsBillController::isPosted() const {
    // Only an exact match with kPostedFlag counts as posted; any other PostFlag value, NULL
    // included, reads as not posted.
    return header_.value("PostFlag").toString() == kPostedFlag;
}

QString GoodsBillController::stockName() const {
    return lookups().GetStockName(header_.value("Stock_no").toString());
}

QString GoodsBillController::partnerName() const {
    // The type decides how the partner code is looked up, since the same column may name a
    // customer or, for some types, a warehouse.
    return type_.partnerName(lookups(), header_.value("Cust_No").toString());
}

QString GoodsBillController::salesmanName() const {
    return lookups().GetSalesmanName(header_.value("YeWuYuan_No").toString());
}

QString GoodsBillController::saleKindText() const {
    // No text while no bill is shown, so the label stays empty.
    if (!hasBill())
        return {};
    return header_.value("XKFlag").toBool() ? QStringLiteral("现款销售") : QStringLiteral("非现款销售");
}

void GoodsBillController::setRemark(const QString& text) {
    // Only a real change marks the header dirty, so setting the same text again does not make
    // hasUnsavedInput ask the discard question.
    if (editing_ && header_.value("Remark").toString() != text) {
        header_.setValue("Remark", text);
        headerDirty_ = true;
    }
}

void GoodsBillController::setAddress(const QString& text) {
    // Types without delivery fields ignore the input entirely, so it can never mark their header
    // dirty.
    if (editing_ && type_.hasDeliveryFields && header_.value("SHAddress").toString() != text) {
        header_.setValue("SHAddress", text);
        headerDirty_ = true;
    }
}

void GoodsBillController::setCashSale(bool cashSale) {
    if (editing_ && type_.hasDeliveryFields && header_.value("XKFlag").toBool() != cashSale) {
        header_.setValue("XKFlag", cashSale);
        headerDirty_ = true;
        // headerChanged is emitted here, unlike for remark and address, because saleKindText is
        // derived from XKFlag.
        Q_EMIT headerChanged();
    }
}

bool GoodsBillController::pickHeader(PickKind kind, const QString& column) {
    if (!editing_ || !picks_)
        return false;
    // The header as it was before the pick is kept in headerBeforePick_ for the header target, a
    // friend class that reads the controller's members.
    headerBeforePick_ = header_;
    const bool picked = picks_->pick(kind, *headerTarget_, column);
    // Emitted whether or not anything was picked, so the window redraws in both cases.
    Q_EMIT headerChanged();
    return picked;
}

void GoodsBillController::pickWarehouse() {
    if (type_.hasWarehouse())
        pickHeader(PickKind::Stock, QStringLiteral("Stock_no"));
}

void GoodsBillController::pickPartner() {
    if (type_.hasPartner())
        pickHeader(partnerPickKind(type_.partner()), QStringLiteral("Cust_No"));
}

void GoodsBillController::pickSalesman() {
    if (type_.hasSalesman)
        pickHeader(PickKind::Salesman, QStringLiteral("YeWuYuan_No"));
}

// --- the commands ---

void GoodsBillController::addBill() {
    // Only an editor window that is not editing adds; the closed-period check uses today's number
    // stem, so no number is taken for a closed day.
    if (mode_ != Mode::Editor || editing_)
        return;
    const QDate today = currentDate();
    if (billchecks::refusedAsClosed(dialogs_, mainDb(),
                                    type_.prefix + today.toString(QStringLiteral("yyyyMMdd"))))
        return;
    // The new bill carries today's date: the list shows today's bills, so
    // that the bill stays in it after 保存.
    if (listDate_ != today) {
        // The list is loaded without showCurrent, because the shown bill is replaced by the new
        // header below anyway.
        listDate_ = today;
        nav_.list().load(db_,
                         BillList::dayCondition(type_.prefix, today.toString(QStringLiteral("yyyyMMdd"))));
    }
    // An empty number is the one failure reported here; it ends addBill before any state changes.
    const QString number =
        MakeBillNo(mainDb(), QStringLiteral("CRBillM"), type_.prefix, context_.login.OperatorId());
    if (number.isEmpty()) {
        dialogs_.ShowWarning(
            QStringLiteral("无法生成新的单据号：当天该类单据的编号已用完，或数据库无法读取。"));
        return;
    }
    clearLineEdit();
    // The new header is not written yet: headerStored_ stays false until storeNewHeader inserts it
    // when the first line starts, under a fresh number that replaces this one.
    header_ = billstore::emptyHeader(db_);
    header_.setValue("BillNo", number);
    header_.setValue("YYYYMMXX", BillPeriod(number));
    header_.setValue("MakeDate", today);
    header_.setValue("MakeBill", context_.login.OperatorName());
    // A new bill starts as a non-cash sale until the operator sets the flag.
    header_.setValue("XKFlag", false);
    headerStored_ = false;
    headerDirty_ = false;
    lines_.clear();
    currentLine_ = -1;
    editing_ = true;
    // firstLinePending_ makes the next double click on the grid append a line instead of editing
    // one.
    firstLinePending_ = true;
    Q_EMIT billChanged();
    Q_EMIT stateChanged();
}

// The header as stored now; a bill gone meanwhile is reported and the list
// read again.
std::optional<QSqlRecord> GoodsBillController::rereadHeader() {
    // The number comes from the header shown, which may be stale; on success header_ is replaced
    // by the stored row, so later checks use current values.
    const QString number = billNo();
    std::optional<QSqlRecord> stored = billstore::readHeader(db_, number);
    if (!stored) {
        dialogs_.ShowWarning(QStringLiteral("单据“%1”不存在！").arg(number));
        // An empty number means no bill is looked for by day; the list is read again and the index
        // clamped.
        refreshAfterChange(QString());
        return std::nullopt;
    }
    header_ = *stored;
    Q_EMIT headerChanged();
    return stored;
}

// The listed bill as stored now may take the command: there is one, and it
// is neither posted nor in the closed period.
bool GoodsBillController::listedBillCheck(BillCommand command) {
    // An index of -1 and an empty list both mean there is nothing to act on.
    if (nav_.index() < 0 || nav_.count() == 0) {
        dialogs_.ShowWarning(billchecks::noBillText(command));
        return false;
    }
    // The header is read again before the checks, so a bill posted or deleted at another
    // workstation is refused; rereadHeader reports a missing bill itself.
    return rereadHeader().has_value() && !billchecks::refused(dialogs_, mainDb(), header_, command);
}

void GoodsBillController::editBill() {
    if (mode_ != Mode::Editor || editing_)
        return;
    if (!listedBillCheck(BillCommand::Edit))
        return;
    // The listed bill is stored, so 保存 updates it instead of inserting, and the header just read
    // again by the check is what gets edited.
    headerStored_ = true;
    headerDirty_ = false;
    editing_ = true;
    // firstLinePending_ stays false, so double clicks edit the existing lines.
    firstLinePending_ = false;
    Q_EMIT stateChanged();
}

void GoodsBillController::deleteBill() {
    if (mode_ != Mode::Editor || editing_)
        return;
    if (!listedBillCheck(BillCommand::Delete))
        return;
    // The number is captured before the question, and the deletion works from it.
    const QString number = billNo();
    if (!dialogs_.AskYesNo(QStringLiteral("是否删除单据号为") + number + QStringLiteral("的单据"), kAppTitle))
        return;
    try {
        // Posted at another workstation since the check.
        if (!billstore::deleteUnpostedBill(db_, number))
            dialogs_.ShowWarning(billchecks::postedText(BillCommand::Delete));
    } catch (const BillWriteRefused& refused) {
        dialogs_.ShowWarning(refused.message());
    }
    // In every outcome the list is read again with no bill to keep, so the index is clamped to the
    // bills that remain.
    refreshAfterChange(QString());
    // Emitted although editing never started, so the window re-enables its controls for the new
    // list.
    Q_EMIT stateChanged();
}

bool GoodsBillController::checkHeaderForSave() {
    // The name is looked up rather than the code tested, so a code that matches no warehouse or
    // partner fails as well as an empty one.
    if (type_.hasWarehouse() && stockName().isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("仓库不能为空！"));
        return false;
    }
    if (type_.hasPartner() && partnerName().isEmpty()) {
        dialogs_.ShowWarning(type_.partnerMissingText);
        return false;
    }
    // When the partner is a warehouse, Cust_No holds the second warehouse, and the two warehouse
    // codes must differ.
    if (type_.partner() == PartnerKind::Warehouse &&
        header_.value("Cust_No").toString() == header_.value("Stock_no").toString()) {
        dialogs_.ShowWarning(QStringLiteral("调出仓库与调入仓库不能相同！"));
        return false;
    }
    return true;
}

void GoodsBillController::saveBill() {
    if (!editing_)
        return;
    // The line being edited is written first; that write can be refused and end editing, hence the
    // second test.
    finishLine();
    if (!editing_)
        return;
    // A bill without lines is not kept: the operator either keeps editing or has the bill deleted.
    if (lines_.isEmpty()) {
        if (!dialogs_.AskYesNo(QStringLiteral("单据从表不可以为空!,删除此单据吗？"), kAppTitle))
            return;
        // A header never stored has nothing to delete; otherwise false from deleteUnpostedBill
        // means the bill was not deleted.
        bool deleted = !headerStored_;
        if (!deleted && !guardedWrite([&] { deleted = billstore::deleteUnpostedBill(db_, billNo()); }))
            return;
        // PostFlag is read again to tell a bill posted meanwhile, which is reported, from one that
        // is already gone.
        if (!deleted && billstore::postFlag(db_, billNo()) == kPostedFlag)
            dialogs_.ShowWarning(billchecks::postedText(BillCommand::Edit));
        endEditing();
        refreshAfterChange(QString());
        return;
    }
    if (!checkHeaderForSave())
        return;
    // A header still unstored is inserted first; storeNewHeader ends editing itself when refused.
    if (!headerStored_ && !storeNewHeader())
        return;
    // The header's fields are written only at save time; each line was written when it was
    // finished.
    if (!guardedWrite([&] { billstore::updateHeader(db_, header_); }))
        return;
    // The number is read after storeNewHeader and before endEditing, so the refresh looks for the
    // number actually stored.
    const QString number = billNo();
    endEditing();
    refreshAfterChange(number);
}

bool GoodsBillController::guardedWrite(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const BillWriteRefused& refused) {
        // Posted or deleted at another workstation: what this window holds is
        // stale, so editing ends and the bill is shown as it is stored.
        dialogs_.ShowWarning(refused.message());
        // A bill that is gone is not looked for again; one posted meanwhile is shown as it is now
        // stored.
        const QString number = refused.reason() == BillWriteRefused::Reason::Gone ? QString() : billNo();
        endEditing();
        refreshAfterChange(number);
        return false;
    }
}

// endEditing leaves header_ and lines_ as they are; callers that need the stored state load a list
// or call refreshAfterChange after it.
void GoodsBillController::endEditing() {
    clearLineEdit();
    editing_ = false;
    firstLinePending_ = false;
    headerDirty_ = false;
    Q_EMIT stateChanged();
}

bool GoodsBillController::hasUnsavedInput() const {
    if (!editing_)
        return false;
    if (headerDirty_)
        return true;
    // An appended line counts only once it has a goods code; an existing line counts when it
    // differs from the snapshot taken when its edit began.
    return editLine_ && (lineAppended_ ? !lines_.at(*editLine_).value("Goods_no").toString().isEmpty()
                                       : lines_.at(*editLine_) != lineSnapshot_);
}

bool GoodsBillController::canClose() {
    if (!editing_)
        return true;
    if (hasUnsavedInput() && !dialogs_.AskYesNo(kDiscardQuestion, kAppTitle))
        return false;
    endEditing();
    return true;
}

bool GoodsBillController::checkPrintable() {
    // Only the navigator index is tested; while editing, controlStates disables printing.
    if (nav_.index() < 0) {
        dialogs_.ShowWarning(billchecks::noBillText(BillCommand::Print));
        return false;
    }
    return true;
}

// A refusal about one goods item: its first line (in the order shown) becomes
// the current one, the bill as it is, since the refused posting changed nothing.
bool GoodsBillController::showLineAtFault(const QString& goodsNo) {
    // An empty goods code, as in a refusal about the whole bill, selects no line.
    if (goodsNo.isEmpty())
        return false;
    // When the goods appear on several lines, the first one in the shown order becomes current.
    for (int row = 0; row < lineCount(); ++row) {
        if (lines_.at(row).value("Goods_no").toString() == goodsNo) {
            currentLine_ = row;
            Q_EMIT currentLineChanged(row);
            return true;
        }
    }
    return false;
}

bool GoodsBillController::runPosting(bool post) {
    PostingService service(mainDb());
    // The controls' questions come back from the posting, which wrote
    // nothing; the operator answers outside the transaction, and the posting
    // runs again with the answers, asking anew if the stock or the balance
    // has changed meanwhile.
    // The posting's own checks come first: a bill it refuses is refused
    // without the confirmation being asked.
    const QString postQuestion = type_.isOrder() ? kApproveQuestion : kPostQuestion;
    // Unposting passes an empty question, since unpostBill has already asked its own before
    // calling.
    PostingConsent consent{true, {}, post ? postQuestion : QString()};
    // Each pass either finishes, throws a question to be answered, or throws a refusal; the loop
    // ends only on success, a declined question or a refusal.
    for (;;) {
        try {
            if (post)
                service.postGoodsBill(billNo(), context_.login.OperatorName(), currentDate(), consent);
            else
                service.unpostGoodsBill(billNo(), context_.login.OperatorName(), currentDate(), consent);
            break;
        } catch (const PostingQuestion& question) {
            if (!dialogs_.AskYesNo(question.message(), kAppTitle)) {
                // Nothing was posted or changed when the operator declines to post at all.
                if (question.message() != postQuestion)
                    refreshAfterChange(billNo());
                return false;
            }
            // Accepted questions accumulate, so a rerun raises only questions not yet answered, or
            // whose text has changed.
            consent.accepted << question.message();
        } catch (const PostingError& refused) {
            // Only a posting refusal selects the faulty line; when a line was selected the bill is
            // not read again, so that line stays current.
            const bool atLine = post && showLineAtFault(refused.goodsNo());
            dialogs_.ShowWarning(refused.message());
            if (!atLine)
                refreshAfterChange(billNo());
            return false;
        }
    }
    // The bill is read again so PostFlag and the enabled commands reflect the stored state.
    refreshAfterChange(billNo());
    return true;
}

void GoodsBillController::postBill() {
    // Posting also needs the post right, besides an editor window that is not editing.
    if (mode_ != Mode::Editor || editing_ || !rights_.post)
        return;
    if (!listedBillCheck(BillCommand::Post))
        return;
    if (runPosting(true))
        dialogs_.ShowWarning(type_.isOrder() ? QStringLiteral("审核完毕！") : QStringLiteral("记帐完毕!"));
}

void GoodsBillController::unpostBill() {
    if (mode_ != Mode::Editor || editing_ || !rights_.unpost || !type_.canUnpost())
        return;
    // The same no-bill text as for posting is shown.
    if (nav_.index() < 0 || nav_.count() == 0) {
        dialogs_.ShowWarning(billchecks::noBillText(BillCommand::Post));
        return;
    }
    if (!rereadHeader())
        return;
    // A bill marked not posted is refused; the closed-period check then uses the bill's own number
    // rather than today's.
    if (header_.value("PostFlag").toString() == kNotPostedFlag) {
        dialogs_.ShowWarning(postingtext::notPosted());
        return;
    }
    if (billchecks::refusedAsClosed(dialogs_, mainDb(), billNo()))
        return;
    if (!dialogs_.AskYesNo(type_.isOrder() ? QStringLiteral("现在取消此订单的审核吗？")
                                           : QStringLiteral("现在把此单据取消记帐吗？"),
                           kAppTitle))
        return;
    if (runPosting(false))
        dialogs_.ShowWarning(type_.isOrder() ? QStringLiteral("取消审核完毕！")
                                             : QStringLiteral("取消记帐完毕!"));
}

// Query windows get only closing, printing, navigation and the list date; every command that
// changes a bill stays false.
BillControlStates GoodsBillController::controlStates() const {
    BillControlStates s;
    s.close = !editing_;
    s.print = !editing_;
    s.navigator = !editing_;
    // The list date stays enabled while editing, because setListDate asks before dropping the
    // edit.
    s.listDate = true;
    if (mode_ == Mode::Query)
        return s;
    s.add = s.edit = s.remove = !editing_;
    s.search = s.printFormat = !editing_;
    s.save = editing_;
    s.post = !editing_ && rights_.post;
    s.unpost = !editing_ && rights_.unpost && type_.canUnpost();
    s.headerFields = editing_;
    s.gridEditable = editing_;
    return s;
}

} // namespace qv
