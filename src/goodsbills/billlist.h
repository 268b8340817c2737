#pragma once

#include "core/sqlcondition.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace qv {

// The bills a bill window lists (the day's bills of its type, or what a
// search found), read a page at a time as the navigator reaches them.
//
// Each page is read by a statement of its own that is finished at once: an
// open result would hold an old snapshot of the database on SQLite, and the
// window would neither see a posting made on the main connection nor be able
// to write.
class BillList {
public:
    static constexpr int kPageSize = 64;

    // Lists "SELECT * FROM CRBillM" + condition, ordered by BillNo.
    void load(const QSqlDatabase& db, const SqlCondition& condition);
    // The day's bills of a type: the index on substr(BillNo,3,8) finds them.
    static SqlCondition dayCondition(const QString& prefix, const QString& yyyymmdd);
    static SqlCondition billCondition(const QString& billNo);

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The header of row i (0 <= i < count()); fetches its page when needed.
    QSqlRecord header(int i);
    // Row of a bill number, -1 when it is not listed.
    int indexOf(const QString& billNo);
    // Reads the list again with the same condition.
    void reload() { load(db_, condition_); }
    void clear();

    int pagesRead() const { return pagesRead_; }

private:
    void readPage(int page);

    QSqlDatabase db_;
    SqlCondition condition_;
    int count_ = 0;
    QHash<int, QList<QSqlRecord>> pages_;
    int pagesRead_ = 0;
};

} // namespace qv
