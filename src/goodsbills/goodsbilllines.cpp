// The lines of the bill shown: typing, picking and scanning goods into them,
// and writing each line when it is finished.

#include "core/numberinput.h"
#include "core/sql.h"
#include "goodsbills/billstore.h"
#include "goodsbills/billtargets.h"
#include "goodsbills/goodsbillcontroller.h"
#include "picks/linefillers.h"
#include "picks/picks.h"
#include "posting/billnumbers.h"
#include "posting/goodsbillrules.h"
#include "posting/recordexists.h"

namespace qv {

namespace {

// Column of a line's goods code, also what filledFor_ and pastPriceKey_ are compared against.
const QString kGoodsNo = QStringLiteral("Goods_no");
const QString kUnknownGoods = QStringLiteral("该货品编码不存在！");

} // namespace

// An order line is due when the header says, else when the line before it
// is, else on the day the order is entered.
QDate GoodsBillController::defaultDueDate() const {
    const QDate header = header_.value("DueDate").toDate();
    if (header.isValid())
        return header;
    // Searches from the last line backwards, so a new order line takes the due date of the nearest
    // line above it that has one.
    for (qsizetype i = lines_.size() - 1; i >= 0; --i)
        if (const QDate due = lines_.at(i).value("DueDate").toDate(); due.isValid())
            return due;
    return currentDate();
}

double GoodsBillController::openQty(int row) const {
    const QSqlRecord& line = lines_.at(row);
    return line.value("Qty").toDouble() - line.value("ExecQty").toDouble(); // base units
}

LineFigures GoodsBillController::figures(int row) const {
    return lineFigures(type_.prefix, lines_.at(row));
}

GoodsColumns GoodsBillController::goodsOf(int row) const {
    // A goods code the lookups do not know gives default GoodsColumns instead of failing.
    return lookups().goodsColumns(lines_.at(row).value(kGoodsNo).toString()).value_or(GoodsColumns{});
}

void GoodsBillController::setCurrentLine(int row) {
    // Selecting the current line again changes nothing, not even the line edit.
    if (row == currentLine_)
        return;
    // Leaving an edited line writes it first; finishLine may remove an appended empty line, which
    // is why the row is clamped next.
    if (editLine_ && *editLine_ != row)
        finishLine();
    // An out-of-range row selects the last line, e.g. row 7 with 3 lines selects row 2; with no
    // lines the current line is -1.
    currentLine_ = (row >= 0 && row < lineCount()) ? row : (lineCount() > 0 ? lineCount() - 1 : -1);
    Q_EMIT currentLineChanged(currentLine_);
}

void GoodsBillController::beginLineEdit(int row) {
    // Re-entering the edited row keeps the snapshot taken when its edit began.
    if (editLine_ && *editLine_ == row)
        return;
    // Only one line is edited at a time: the previous one is written, or dropped when empty,
    // before another begins.
    if (editLine_)
        finishLine();
    // finishLine may have ended editing or removed a line, so these checks come after it.
    if (!editing_ || row < 0 || row >= lineCount())
        return;
    editLine_ = row;
    // The snapshot is what cancelLine restores and what hasUnsavedInput and finishLine compare
    // against.
    lineSnapshot_ = lines_.at(row);
    lineAppended_ = false;
    // An existing line already holds figures for its stored code, so it is refilled only when the
    // code changes.
    filledFor_ = lines_.at(row).value(kGoodsNo).toString();
}

void GoodsBillController::writeLineValue(int row, const QString& column, const QVariant& value) {
    if (row < 0 || row >= lineCount())
        return;
    // Every write goes through beginLineEdit, so writing into a line not being edited starts its
    // edit.
    beginLineEdit(row);
    // When editing is off no edit begins, and the value is dropped.
    if (!editLine_ || *editLine_ != row)
        return;
    // Other goods come in their base unit.
    if (column == kGoodsNo && lines_.at(row).value(kGoodsNo) != value) {
        // Other goods reset the unit to a NULL string and the factor to 1.0.
        lines_[row].setValue("LineUnit", QVariant(QMetaType::fromType<QString>()));
        lines_[row].setValue("UnitFactor", 1.0);
    }
    lines_[row].setValue(column, value);
    Q_EMIT lineChanged(row);
}

void GoodsBillController::clearLineEdit() {
    editLine_.reset();
    lineSnapshot_ = QSqlRecord();
    lineAppended_ = false;
    filledFor_.clear();
}

bool GoodsBillController::setLineText(int row, const QString& field, const QString& text) {
    if (!editing_ || row < 0 || row >= lineCount())
        return false;
    const int index = type_.columnOf(field);
    // Unknown or read-only columns give false without a message.
    if (index < 0 || !type_.columns.at(index).editable)
        return false;
    const LineColumn& column = type_.columns.at(index);
    if (column.kind == LineColumnKind::GoodsCode) {
        const QString code = text.trimmed();
        // Typing the same code again, after trimming, changes nothing and keeps the figures
        // already filled.
        if (code == lines_.at(row).value(kGoodsNo).toString())
            return true;
        beginLineEdit(row);
        // The code is checked in the Goods table on the main connection; an unknown code is
        // reported and the whole line edit undone, so an appended line disappears.
        if (!recordExistsOrThrow(mainDb(), QStringLiteral("Goods"), kGoodsNo, code)) {
            dialogs_.ShowWarning(kUnknownGoods);
            cancelLine();
            return false;
        }
        // Only the code is written here; the figures are filled when the cursor leaves the goods
        // column or the line is finished.
        writeLineValue(row, kGoodsNo, code);
        return true;
    }
    if (column.kind == LineColumnKind::LineUnit)
        return setLineUnit(row, text);
    if (column.kind == LineColumnKind::DueDate) {
        // nullopt is text that is no date; an invalid date is accepted and stored as a NULL date.
        const std::optional<QDate> date = parseTypedDate(text);
        if (!date) {
            dialogs_.ShowWarning(QStringLiteral("“%1”请输入日期，如 2026-12-31，“%2”不是日期！")
                                     .arg(column.caption, text.trimmed()));
            return false;
        }
        const QVariant value = date->isValid() ? QVariant(*date) : QVariant(QMetaType::fromType<QDate>());
        if (lines_.at(row).value(column.field) != value)
            writeLineValue(row, column.field, value);
        return true;
    }
    if (column.isNumber()) {
        // An ok() value is converted from the unit shown to the stored form with the line's unit
        // factor before it is checked.
        const TypedNumber typed = parseTypedNumber(text);
        if (typed.status == TypedNumber::Status::NotANumber) {
            dialogs_.ShowWarning(
                QStringLiteral("“%1”只能输入数字，“%2”不是数字！").arg(column.caption, text.trimmed()));
            return false;
        }
        // An empty cell is no number (NULL), as a cell never filled.
        const QVariant number = typed.ok() ? QVariant(column.storedFromShown(typed.value, unitFactor(row)))
                                           : QVariant(QMetaType::fromType<double>());
        // The check runs on a copy, so a refused number leaves the line untouched.
        QSqlRecord changed = lines_.at(row);
        changed.setValue(column.field, number);
        // A price adjustment's new cost makes no amount; every other line
        // amount must fit the money columns it is posted into.
        const bool makesAmount = type_.posting().stock != StockOperation::SetAvgPrice;
        const LineFigures figures = lineFigures(type_.prefix, changed);
        // A quantity whose amount with the line's price no longer fits a money column is refused
        // with the same message as a number too large to parse.
        if (typed.status == TypedNumber::Status::TooLarge ||
            (makesAmount && (!fitsMoneyColumn(figures.amount) || !fitsMoneyColumn(figures.qty)))) {
            dialogs_.ShowWarning(numberTooLargeText(column.caption));
            return false;
        }
        // Writing only on a real change keeps an unchanged cell from starting a line edit.
        if (lines_.at(row).value(column.field) != number)
            writeLineValue(row, column.field, number);
        return true;
    }
    // Every other column is stored as the typed text, untrimmed.
    if (lines_.at(row).value(column.field).toString() != text)
        writeLineValue(row, column.field, text);
    return true;
}

void GoodsBillController::leaveGoodsColumn() {
    // Only a line that is both being edited and current is refilled; a line without a code is left
    // as it is.
    if (!editLine_ || *editLine_ != currentLine_)
        return;
    if (!lines_.at(currentLine_).value(kGoodsNo).toString().isEmpty())
        fillLine(currentLine_);
}

// The line's figures for its goods code: price and cost from the goods table,
// or book quantity and cost from the counted warehouse. False when the line
// was taken back because they could not be found.
bool GoodsBillController::fillLine(int row) {
    const QString code = lines_.at(row).value(kGoodsNo).toString();
    currentLine_ = row; // the fillers write into the current line
    // The goods-table filler needs no warehouse; the other filler reads book figures for the
    // header's warehouse, so a known warehouse is required first.
    if (type_.filler == LineFiller::GoodsPrices) {
        if (!FillGoodsPrices(mainDb(), *lineTarget_, code, QStringLiteral("Price"),
                             QStringLiteral("AvgPrice")))
            return false;
    } else {
        // An unknown warehouse code fails here too, since its name lookup comes back empty.
        if (stockName().isEmpty()) {
            dialogs_.ShowWarning(QStringLiteral("仓库不能为空！"));
            cancelLine();
            return false;
        }
        const QString stock = stockName();
        // Without a book record the line stays as typed and in edit, and false keeps finishLine
        // from writing it.
        if (!FillStockQtyAndAvgPrice(mainDb(), *lineTarget_, code, header_.value("Stock_no").toString(),
                                     QStringLiteral("AvgPrice"), QStringLiteral("ZhangMianQty"))) {
            dialogs_.ShowWarning(
                QStringLiteral("货品“%1”在仓库“%2”中没有帐面记录，不能盘点！").arg(code, stock));
            return false;
        }
    }
    // Set only after success, so a failed fill is tried again when the line is finished.
    filledFor_ = code;
    // Partner prices follow the goods figures and override the filled price; the unit's own price
    // comes last and overrides both.
    applyPartnerPrices(row);
    applyUnitPrice(row);
    return true;
}

void GoodsBillController::applyPartnerPrices(int row) {
    // Cleared first, so the note never shows prices of an earlier line when the lookup below is
    // skipped.
    pastPrices_.clear();
    pastPriceKey_.clear();
    if (type_.filler != LineFiller::GoodsPrices || !type_.hasPartner() || row < 0 || row >= lineCount())
        return;
    const QString goodsNo = lines_.at(row).value(kGoodsNo).toString();
    const QString partnerNo = header_.value("Cust_No").toString();
    if (partnerNo.isEmpty() || goodsNo.isEmpty())
        return;
    // Only a customer partner gets a starting sale price, which replaces the Price the filler
    // wrote.
    if (type_.partner() == PartnerKind::Customer)
        if (const std::optional<StartingPrice> start = startingSalePrice(mainDb(), partnerNo, goodsNo))
            writeLineValue(row, QStringLiteral("Price"), start->price);
    // A single past price is fetched for the note; priceHistory fetches up to five on demand.
    pastPrices_ = pastPrices(mainDb(), type_.prefix, partnerNo, goodsNo, 1);
    // The key records partner and goods, so pastPriceNote can tell when the header's partner or
    // the current line's goods no longer match.
    pastPriceKey_ = partnerNo + u'\n' + goodsNo;
}

QString GoodsBillController::pastPriceNote() const {
    // Only on a line of the goods, and while the bill names the partner,
    // they were looked up for (a finished line may move in the grid).
    if (pastPriceKey_.isEmpty() || currentLine_ < 0 || currentLine_ >= lineCount() ||
        pastPriceKey_ !=
            header_.value("Cust_No").toString() + u'\n' + lines_.at(currentLine_).value(kGoodsNo).toString())
        return {};
    // An empty lookup still gives a note, saying the partner has no posted bill with these goods.
    if (pastPrices_.isEmpty())
        return QStringLiteral("上次价格：该%1没有此货品的已记帐单据")
            .arg(type_.partner() == PartnerKind::Customer ? QStringLiteral("客户")
                                                          : QStringLiteral("供应商"));
    return pastPriceText(pastPrices_.first());
}

QList<PastPrice> GoodsBillController::priceHistory() {
    if (currentLine_ < 0 || currentLine_ >= lineCount())
        return {};
    // Not cached: each call queries the main connection again, for whatever partner the header
    // names now.
    return pastPrices(mainDb(), type_.prefix, header_.value("Cust_No").toString(),
                      lines_.at(currentLine_).value(kGoodsNo).toString(), 5);
}

bool GoodsBillController::takePastPrice(const PastPrice& past) {
    if (!editing_ || currentLine_ < 0 || currentLine_ >= lineCount())
        return false;
    // Starts the edit of the current line when needed; it does not begin when editing is off, and
    // false is returned then.
    beginLineEdit(currentLine_);
    if (!editLine_ || *editLine_ != currentLine_)
        return false;
    writeLineValue(currentLine_, QStringLiteral("Price"), past.price);
    // The discount is taken only where the type's grid has a ZheKou column.
    if (type_.columnOf(QStringLiteral("ZheKou")) >= 0)
        writeLineValue(currentLine_, QStringLiteral("ZheKou"), past.discount);
    return true;
}

void GoodsBillController::doubleClickLine(int row, bool onGoodsColumn) {
    if (!editing_ || mode_ != Mode::Editor)
        return;
    // Below the lines, on an empty bill, or before a new bill's first line, a line is appended;
    // otherwise the clicked line is selected and its edit begun.
    if (firstLinePending_ || row < 0 || lines_.isEmpty()) {
        appendLine();
    } else {
        setCurrentLine(row);
        beginLineEdit(currentLine_);
        // Emitted again because setCurrentLine emits nothing when the row was already current.
        Q_EMIT currentLineChanged(currentLine_);
    }
    if (!onGoodsColumn || !editLine_ || !picks_)
        return;
    // The pick writes the goods code, Price and AvgPrice into the current line through the line
    // target.
    const bool picked = picks_->PickGoodsWithPrice(*lineTarget_, kGoodsNo, QStringLiteral("Price"),
                                                   QStringLiteral("AvgPrice"));
    if (picked && editLine_ && *editLine_ == currentLine_) {
        // For goods-price types the pick has written the figures already, so only filledFor_ and
        // the partner prices are set; the other filler still needs the book figures.
        if (type_.filler == LineFiller::GoodsPrices) {
            filledFor_ = lines_.at(currentLine_).value(kGoodsNo).toString();
            applyPartnerPrices(currentLine_);
        } else
            fillLine(currentLine_);
    }
    // Emitted even when nothing was picked, since a line may have been appended above.
    Q_EMIT linesReset();
    Q_EMIT currentLineChanged(currentLine_);
}

bool GoodsBillController::storeNewHeader() {
    // Each editable column is converted for insertion: XKFlag as a boolean, DueDate as a date or
    // NULL, every other column as text with empty text stored as NULL.
    SqlParams columns;
    for (const QString& column : billstore::editableHeaderColumns()) {
        if (column == u"XKFlag") {
            columns.insert(column, header_.value(column).toBool());
            continue;
        }
        if (column == u"DueDate") {
            const QDate due = header_.value(column).toDate();
            columns.insert(column, due.isValid() ? QVariant(due) : QVariant(QMetaType::fromType<QDate>()));
            continue;
        }
        const QString text = header_.value(column).toString();
        columns.insert(column, text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
    }
    QString number;
    try {
        // The header is inserted with a number taken at this moment, so the number shown since
        // addBill may change here.
        number = insertBillHeaderWithFreshNumber(db_, QStringLiteral("CRBillM"), type_.prefix,
                                                 context_.login.OperatorId(), context_.login.OperatorName(),
                                                 columns);
    } catch (const BillWriteRefused& refused) {
        // Closed at another workstation since 新增: the bill cannot be stored.
        dialogs_.ShowWarning(refused.message());
        endEditing();
        refreshAfterChange(QString());
        return false;
    }
    // When the stored row can be read back, it replaces the header with its number and the values
    // the database filled in.
    if (std::optional<QSqlRecord> stored = billstore::readHeader(db_, number))
        header_ = *stored;
    headerStored_ = true;
    headerDirty_ = false;
    // Lines already in memory take the stored number, so their writes belong to the inserted
    // header.
    for (QSqlRecord& line : lines_)
        line.setValue("BillNo", number);
    Q_EMIT headerChanged();
    return true;
}

int GoodsBillController::appendLine() {
    if (!editing_ || mode_ != Mode::Editor)
        return -1;
    // An appended line still without goods is reused, so repeated double clicks below the grid add
    // only one empty line.
    if (editLine_ && lineAppended_ && lines_.at(*editLine_).value(kGoodsNo).toString().isEmpty())
        return *editLine_; // the new line is still empty: keep it
    if (editLine_)
        finishLine();
    // finishLine may end editing through a refused write.
    if (!editing_)
        return -1;
    // A new bill's header is stored when its first line starts, so a line is never written before
    // its header.
    if (!headerStored_ && !storeNewHeader())
        return -1;
    firstLinePending_ = false;
    QSqlRecord line = billstore::emptyLine(db_);
    line.setValue("BillNo", billNo());
    // ZheKou starts at 1.0, and an order line starts with the default due date.
    line.setValue("ZheKou", 1.0);
    if (type_.isOrder())
        line.setValue("DueDate", defaultDueDate());
    lines_.append(line);
    const int row = lineCount() - 1;
    editLine_ = row;
    // An appended line's snapshot is its empty form; cancelLine removes such a line instead of
    // restoring it.
    lineSnapshot_ = line;
    lineAppended_ = true;
    filledFor_.clear();
    currentLine_ = row;
    Q_EMIT linesReset();
    Q_EMIT currentLineChanged(row);
    return row;
}

bool GoodsBillController::finishLine() {
    if (!editLine_)
        return true;
    const int row = *editLine_;
    const QString code = lines_.at(row).value(kGoodsNo).toString();
    if (code.isEmpty()) {
        // A new line left without goods: it never was a line.
        cancelLine();
        return false;
    }
    // An existing line left unchanged is not written again.
    if (!lineAppended_ && lines_.at(row) == lineSnapshot_) {
        clearLineEdit();
        return true;
    }
    // filledNow is true when the code changed since the last fill, e.g. a code typed and the line
    // left without leaving the goods column first.
    const bool filledNow = filledFor_ != code;
    if (filledNow && !fillLine(row))
        return false;
    // A header still unstored is inserted before the line, which then takes the stored number.
    if (!headerStored_ && !storeNewHeader())
        return false;
    QSqlRecord& line = lines_[row];
    line.setValue("BillNo", billNo());
    const bool stored = guardedWrite([&] {
        // A NULL or zero Line_ID marks a line never inserted; the id insertLine returns is kept so
        // the next finish updates the row.
        if (line.value("Line_ID").isNull() || line.value("Line_ID").toLongLong() == 0)
            line.setValue("Line_ID", billstore::insertLine(db_, line));
        else
            billstore::updateLine(db_, line);
    });
    if (!stored)
        return false;
    clearLineEdit();
    if (type_.filler == LineFiller::StockQtyAndAvgPrice && !filledNow) {
        // Every stored stock-taking line takes the book figures the ledger
        // holds now; without a balance row it keeps what it has.
        const QSqlRecord before = lines_.at(row);
        // The filler writes into the current line, so currentLine_ is pointed at this row first.
        currentLine_ = row;
        FillStockQtyAndAvgPrice(mainDb(), *lineTarget_, code, header_.value("Stock_no").toString(),
                                QStringLiteral("AvgPrice"), QStringLiteral("ZhangMianQty"));
        // The filler's writes begin a new edit of the row; only a changed row is written again,
        // and the edit is cleared either way.
        if (editLine_ && lines_.at(row) != before &&
            !guardedWrite([&] { billstore::updateLine(db_, lines_.at(row)); }))
            return false;
        clearLineEdit();
    }
    Q_EMIT lineChanged(row);
    return true;
}

void GoodsBillController::cancelLine() {
    if (!editLine_)
        return;
    const int row = *editLine_;
    // An appended line is removed; the current line moves up when it now points past the end.
    if (lineAppended_) {
        lines_.removeAt(row);
        clearLineEdit();
        if (currentLine_ >= lineCount())
            currentLine_ = lineCount() - 1;
        Q_EMIT linesReset();
        Q_EMIT currentLineChanged(currentLine_);
        return;
    }
    // An existing line gets back every value of its snapshot, figures included.
    lines_[row] = lineSnapshot_;
    clearLineEdit();
    Q_EMIT lineChanged(row);
}

void GoodsBillController::deleteLine() {
    if (!editing_ || currentLine_ < 0 || currentLine_ >= lineCount())
        return;
    const int row = currentLine_;
    // Another line's pending edit is written first; that may end editing or remove that line,
    // hence the checks after it.
    if (editLine_ && *editLine_ != row)
        finishLine();
    if (!editing_ || row >= lineCount())
        return;
    if (editLine_ && *editLine_ == row) {
        // An appended line was never stored, so cancelling it is the whole deletion.
        if (lineAppended_) {
            cancelLine();
            return;
        }
        clearLineEdit();
    }
    // A Line_ID of 0, NULL included, means the line exists only in memory, so nothing is deleted
    // in the database.
    const qlonglong id = lines_.at(row).value("Line_ID").toLongLong();
    if (id != 0 && !guardedWrite([&] { billstore::deleteLine(db_, billNo(), id); }))
        return;
    lines_.removeAt(row);
    // The next line takes the deleted one's place, or the new last line when the last was deleted;
    // -1 when none remain.
    currentLine_ = std::min(row, lineCount() - 1);
    Q_EMIT linesReset();
    Q_EMIT currentLineChanged(currentLine_);
}

QString GoodsBillController::stockNote() const {
    // The note is shown for types whose posting takes stock out or counts against the book, and
    // for the two prefixes FH and XD.
    const GoodsBillPosting* rule = goodsBillPosting(type_.prefix);
    const bool issues =
        rule && (rule->stock == StockOperation::Out || rule->quantity == LineQuantity::CountedMinusBooked);
    // Sales orders promise stock: they show it too.
    const bool sales = type_.prefix == u"FH" || type_.prefix == u"XD";
    if ((!issues && !sales) || currentLine_ < 0 || currentLine_ >= lineCount())
        return {};
    const QString goodsNo = lines_.at(currentLine_).value("Goods_no").toString();
    const QString stockNo = header_.value("Stock_no").toString();
    if (goodsNo.isEmpty() || stockNo.isEmpty())
        return {};
    // The balance is read from the CKMXZ row marked 当前余额 for this goods item and warehouse.
    const double qty = sqlScalar(mainDb(),
                                 "SELECT QiMoQty FROM CKMXZ WHERE Goods_no = :goodsNo AND Stock_no = :stockNo"
                                 " AND BillNo = '当前余额'",
                                 {{"goodsNo", goodsNo}, {"stockNo", stockNo}})
                           .toDouble();
    const QString note =
        QStringLiteral("%1 %2 在%3的库存：%4")
            .arg(goodsNo, lookups().GetGoodsName(goodsNo), stockName(), QString::number(qty, 'g', 15));
    if (!sales)
        return note;
    // What open sales orders of the warehouse have not taken yet is promised.
    const double available = qty - orders::openQty(mainDb(), QStringLiteral("XD"), goodsNo, stockNo);
    return note + QStringLiteral("，可用数量：%1").arg(QString::number(available, 'g', 15));
}

BillTotals GoodsBillController::totals() const {
    BillTotals sums;
    double amount = 0;
    for (int row = 0; row < lineCount(); ++row) {
        const LineFigures line = figures(row);
        // Line amounts are summed unrounded and rounded once at the end.
        amount += line.amount;
        // As the lines show it: each line counted in its own unit.
        sums.qty += line.qty / unitFactor(row);
    }
    sums.amount = roundMoney(amount);
    return sums;
}

QString GoodsBillController::qtyTotalText() const {
    // Query windows show the quantity total with four decimals, editor windows with two.
    return formatMoney(totals().qty, mode_ == Mode::Query ? 4 : 2);
}

QString GoodsBillController::amountTotalText() const {
    return formatMoney(totals().amount);
}

QString GoodsBillController::amountInWordsText() const {
    // Empty for types that do not show the amount in words.
    return type_.showsAmountInWords ? AmountInWords(totals().amount) : QString();
}

} // namespace qv
