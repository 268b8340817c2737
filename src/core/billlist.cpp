/*
 * Keeps a page-cached view of the bill headers that match a SQL condition. It also holds a
 * navigator position over that view and the pre-write checks every bill window shares. load counts
 * the matching rows once and reads the first page, and each load resets the count, the condition
 * and the page cache together. header maps a row to its 64-row page and reads that page on first
 * use. indexOf finds a row by counting the smaller bill numbers. The billchecks functions warn
 * through Dialogs and report whether a command must stop.
 */
#include "core/billlist.h"

#include "core/billguard.h"
#include "core/businesscontrols.h"
#include "core/sql.h"

#include <algorithm>

namespace qv {

void BillList::load(const QSqlDatabase& db, const SqlCondition& condition) {
    db_ = db;
    condition_ = condition;
    pages_.clear();
    // The count bounds every later index, and only a new load or reload refreshes it.
    count_ = sqlScalar(db_, condition_.sql(select("count(*)")), condition_.params).toInt();
    if (count_ > 0)
        readPage(0);
}

SqlCondition BillList::dayCondition(const QString& prefix, const QString& yyyymmdd) {
    SqlCondition condition;
    // Matches the prefix and the 8 day digits of the bill number separately, so prefix "FH" with a
    // day matches every FH bill whose characters 3 to 10 spell that day.
    condition.append(" WHERE substr(BillNo,1,2) = %1 AND substr(BillNo,3,8) = %2", {prefix, yyyymmdd});
    return condition;
}

SqlCondition BillList::billCondition(const QString& billNo) {
    SqlCondition condition;
    condition.append(" WHERE BillNo = %1", {billNo});
    return condition;
}

QSqlRecord BillList::header(int i) {
    if (i < 0 || i >= count_)
        return {};
    // Row 70 lies on page 1 (70 / 64) at position 6 (70 % 64).
    const int page = i / kPageSize;
    if (!pages_.contains(page))
        readPage(page);
    const QList<QSqlRecord>& rows = pages_.value(page);
    const int at = i % kPageSize;
    // A page can come back shorter than the count promised when bills left the table after load; a
    // row past its end gives an empty record.
    return at < rows.size() ? rows.at(at) : QSqlRecord();
}

int BillList::indexOf(const QString& billNo) {
    if (count_ == 0)
        return -1;
    // Bill numbers are unique and the list is in their order: the rows before
    // it are those with a smaller number.
    SqlParams params = condition_.params;
    params.insert("beforeNo", billNo);
    // The stored condition already opens a WHERE unless it is empty, so the extra test is either
    // joined with AND or starts its own WHERE.
    const QString narrower = condition_.isEmpty() ? " WHERE BillNo < :beforeNo" : " AND BillNo < :beforeNo";
    const int before = sqlScalar(db_, condition_.sql(select("count(*)")) + narrower, params).toInt();
    // With listed numbers A, B, C and D, billNo C gives before = 2, and row 2 is C, so the result
    // is 2. A number between B and C also gives 2, but row 2 is C, so the result is -1. The before
    // < count_ test covers a number past the last one.
    if (before < count_ && header(before).value("BillNo").toString() == billNo)
        return before;
    return -1;
}

void BillList::clear() {
    pages_.clear();
    count_ = 0;
    condition_ = {};
}

QString BillList::select(const char* what) const {
    return QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(what), table_);
}

void BillList::readPage(int page) {
    // Pages in the second half are read from the end, so that the last bills
    // of a long list do not wait for the engine to skip all the others.
    const int first = page * kPageSize;
    // Only the last page is short: with 200 rows, page 3 starts at 192 and holds 8.
    const int size = std::min(kPageSize, count_ - first);
    const bool fromEnd = first > count_ / 2;
    // With 200 rows, page 3 (first 192, size 8) lies past 100, so it is read in descending order
    // at offset 200 − 192 − 8 = 0 and then reversed. Page 1 (first 64) is read ascending at offset
    // 64.
    const int offset = fromEnd ? count_ - first - size : first;
    // Limit and offset are numbers of ours, never input.
    QSqlQuery query =
        runSql(db_,
               condition_.sql(select("*"), fromEnd ? " ORDER BY BillNo DESC" : " ORDER BY BillNo") +
                   QStringLiteral(" LIMIT %1 OFFSET %2").arg(std::max(size, 1)).arg(offset),
               condition_.params);
    QList<QSqlRecord> rows;
    rows.reserve(size);
    while (query.next())
        rows << query.record();
    query.finish();
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    pages_.insert(page, rows);
    // Counts every page read across loads, since load does not reset it.
    ++pagesRead_;
}

void BillNavigator::load(const QSqlDatabase& db, const SqlCondition& condition) {
    list_.load(db, condition);
    // Row 0 when anything is listed, -1 otherwise.
    index_ = list_.isEmpty() ? -1 : 0;
}

bool BillNavigator::reload(const QString& keepBillNo) {
    list_.reload();
    // An empty keepBillNo skips the lookup and reports false.
    const int found = keepBillNo.isEmpty() ? -1 : list_.indexOf(keepBillNo);
    if (found < 0)
        return false;
    index_ = found;
    return true;
}

bool BillNavigator::moveTo(int index, bool editing) {
    if (editing || list_.isEmpty())
        return false;
    // With 10 bills, index 15 becomes 9 and -3 becomes 0.
    index = std::clamp(index, 0, list_.count() - 1);
    if (index == index_)
        return false;
    index_ = index;
    return true;
}

namespace billchecks {

QString noBillText(BillCommand command) {
    switch (command) {
    case BillCommand::Edit:
        return QStringLiteral("没有单据可以修改！");
    case BillCommand::Delete:
        return QStringLiteral("没有单据可以删除！");
    case BillCommand::Print:
        return QStringLiteral("没有单据可以打印！");
    case BillCommand::Post:
        break;
    }
    // Post, and any value the switch does not name, falls through to the posting message.
    return QStringLiteral("没有单据可以记帐！");
}

QString postedText(BillCommand command) {
    switch (command) {
    case BillCommand::Edit:
        return QStringLiteral("该单据已记帐，不能修改！");
    case BillCommand::Delete:
        return QStringLiteral("该单据已记帐，不得删除！");
    case BillCommand::Print:
        return {};
    case BillCommand::Post:
        break;
    }
    return QStringLiteral("此单据已经记帐!");
}

bool refusedAsPosted(Dialogs& dialogs, const QSqlRecord& header, BillCommand command) {
    // Print is never refused as posted, and only the exact posted flag text counts, so an empty or
    // other PostFlag passes.
    if (command == BillCommand::Print || header.value(QStringLiteral("PostFlag")).toString() != kPostedFlag)
        return false;
    dialogs.ShowWarning(postedText(command));
    return true;
}

bool refusedAsClosed(Dialogs& dialogs, const QSqlDatabase& mainDb, const QString& billNo) {
    const BusinessControls controls = readBusinessControls(mainDb);
    if (!isInClosedPeriod(controls, billNo))
        return false;
    dialogs.ShowWarning(closedPeriodText(controls.closingDate));
    return true;
}

bool refused(Dialogs& dialogs, const QSqlDatabase& mainDb, const QSqlRecord& header, BillCommand command) {
    // The closed-period check runs only when the bill is not posted, so the operator sees one
    // warning at most; it reads the company record from mainDb on each call.
    return refusedAsPosted(dialogs, header, command) ||
           refusedAsClosed(dialogs, mainDb, header.value(QStringLiteral("BillNo")).toString());
}

} // namespace billchecks

} // namespace qv
