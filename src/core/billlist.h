#pragma once

#include "core/dialogs.h"
#include "core/sqlcondition.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace qv {

// The bills a bill window lists (the day's bills of its type, what a search
// found, or one bill), read a page at a time as the navigator reaches them.
// The goods bills list CRBillM, the receipts and payments ShouFuKBill.
//
// Each page is read by a statement of its own that is finished at once: an
// open result would hold an old snapshot of the database on SQLite, and the
// window would neither see a posting made on the main connection nor be able
// to write.
class BillList {
public:
    static constexpr int kPageSize = 64;

    explicit BillList(QString headerTable) : table_(std::move(headerTable)) {}

    // Lists "SELECT * FROM <header table>" + condition, ordered by BillNo.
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
    QString select(const char* what) const;

    QString table_;
    QSqlDatabase db_;
    SqlCondition condition_;
    int count_ = 0;
    QHash<int, QList<QSqlRecord>> pages_;
    int pagesRead_ = 0;
};

// The list with the navigator's position in it: the bill shown is row
// index(), -1 when the list is empty. A bill window does not move while a
// bill is being edited; the controller says so with `editing`.
class BillNavigator {
public:
    explicit BillNavigator(QString headerTable) : list_(std::move(headerTable)) {}

    BillList& list() { return list_; }
    const BillList& list() const { return list_; }
    int count() const { return list_.count(); }
    int index() const { return index_; }
    bool hasBill() const { return index_ >= 0 && index_ < list_.count(); }
    QSqlRecord current() { return hasBill() ? list_.header(index_) : QSqlRecord(); }

    // Lists anew and shows the first bill.
    void load(const QSqlDatabase& db, const SqlCondition& condition);
    // Reads the list again. The bill `keepBillNo` stays shown where the list
    // still holds it; true then. Otherwise the position is left as it was,
    // for the caller's own rule (may be past the end).
    bool reload(const QString& keepBillNo);
    void setIndex(int index) { index_ = index; }
    // Moves to row `index`, clamped to the list; false when not moved
    // (editing, an empty list, already there).
    bool moveTo(int index, bool editing);

private:
    BillList list_;
    int index_ = -1;
};

// The checks every bill window makes before changing a listed bill, with
// their messages. Each returns true (after telling the operator) when the
// command must stop.
enum class BillCommand { Edit, Delete, Post, Print };
namespace billchecks {

// "没有单据可以修改！" and the like, for a command without a bill.
QString noBillText(BillCommand command);
// "该单据已记帐，不能修改！" and the like, for a command on a posted bill
// (printing takes posted bills: empty).
QString postedText(BillCommand command);
bool refusedAsPosted(Dialogs& dialogs, const QSqlRecord& header, BillCommand command);
// The bill's date is on or before the company's closing date.
bool refusedAsClosed(Dialogs& dialogs, const QSqlDatabase& mainDb, const QString& billNo);
// Posted, then closed: what editing, deleting and posting a listed bill check.
bool refused(Dialogs& dialogs, const QSqlDatabase& mainDb, const QSqlRecord& header, BillCommand command);

} // namespace billchecks

} // namespace qv
