#include "goodsbills/billlist.h"

#include "core/sql.h"

#include <algorithm>

namespace qv {

void BillList::load(const QSqlDatabase& db, const SqlCondition& condition) {
    db_ = db;
    condition_ = condition;
    pages_.clear();
    count_ = sqlScalar(db_, condition_.sql("SELECT count(*) FROM CRBillM"), condition_.params).toInt();
    if (count_ > 0)
        readPage(0);
}

SqlCondition BillList::dayCondition(const QString& prefix, const QString& yyyymmdd) {
    SqlCondition condition;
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
    const int page = i / kPageSize;
    if (!pages_.contains(page))
        readPage(page);
    const QList<QSqlRecord>& rows = pages_.value(page);
    const int at = i % kPageSize;
    return at < rows.size() ? rows.at(at) : QSqlRecord();
}

int BillList::indexOf(const QString& billNo) {
    if (count_ == 0)
        return -1;
    // Bill numbers are unique and the list is in their order: the rows before
    // it are those with a smaller number.
    SqlParams params = condition_.params;
    params.insert("beforeNo", billNo);
    const QString narrower = condition_.isEmpty() ? " WHERE BillNo < :beforeNo" : " AND BillNo < :beforeNo";
    const int before =
        sqlScalar(db_, condition_.sql("SELECT count(*) FROM CRBillM") + narrower, params).toInt();
    if (before < count_ && header(before).value("BillNo").toString() == billNo)
        return before;
    return -1;
}

void BillList::clear() {
    pages_.clear();
    count_ = 0;
    condition_ = {};
}

void BillList::readPage(int page) {
    // Pages in the second half are read from the end, so that the last bills
    // of a long list do not wait for the engine to skip all the others.
    const int first = page * kPageSize;
    const int size = std::min(kPageSize, count_ - first);
    const bool fromEnd = first > count_ / 2;
    const int offset = fromEnd ? count_ - first - size : first;
    // Limit and offset are numbers of ours, never input.
    QSqlQuery query = runSql(
        db_,
        condition_.sql("SELECT * FROM CRBillM", fromEnd ? " ORDER BY BillNo DESC" : " ORDER BY BillNo") +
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
    ++pagesRead_;
}

} // namespace qv
