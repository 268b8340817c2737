#pragma once

#include "core/businesscontrols.h"
#include "core/errors.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv {

// The posting states a bill header holds in PostFlag.
inline const QString kPostedFlag = QStringLiteral("已记帐");
inline const QString kNotPostedFlag = QStringLiteral("未记帐");

// A write to a bill was refused because the bill is posted, or was deleted,
// by the time the write came to run, or lies in the closed period.
class BillWriteRefused : public Error {
public:
    enum class Reason { Posted, Gone, Closed };
    BillWriteRefused(Reason reason, const QString& billNo);
    static BillWriteRefused closed(const QDate& closingDate);
    Reason reason() const { return reason_; }

private:
    struct Text {
        QString message;
    };
    BillWriteRefused(Reason reason, Text text) : Error(text.message), reason_(reason) {}

    Reason reason_;
};

// The one closing-date check of every write that creates, changes, posts or
// unposts a bill, a money bill, an opening amount or an import: throws
// BillWriteRefused (Closed) when the date in the bill number (for an opening
// amount the "CS" number of its day) is on or before the company's closing
// date. Call it inside the write's transaction: the company row is read
// there for share on PostgreSQL, so a closing date saved meanwhile waits for
// the write, and on SQLite the transaction holds the write lock. Returns the
// controls read.
BusinessControls requireOpenPeriod(const QSqlDatabase& db, const QString& billNo);

// Runs `write` in one transaction after taking the bill header's lock and
// checking that the bill exists, is not posted and is not in the closed
// period. The posting service locks
// the same header first, so a posting and a write of one bill never
// interleave: on PostgreSQL both take the header's row lock, on SQLite both
// hold the database's write lock (BEGIN IMMEDIATE). Throws BillWriteRefused
// with nothing written when the bill is posted, gone or closed.
void writeUnpostedBill(const QSqlDatabase& db, const QString& headerTable, const QString& billNo,
                       const std::function<void()>& write);

} // namespace qv
