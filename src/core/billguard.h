#pragma once

#include "core/errors.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv {

// The posting states a bill header holds in PostFlag.
inline const QString kPostedFlag = QStringLiteral("已记帐");
inline const QString kNotPostedFlag = QStringLiteral("未记帐");

// A write to a bill was refused because the bill is posted, or was deleted,
// by the time the write came to run.
class BillWriteRefused : public Error {
public:
    enum class Reason { Posted, Gone };
    BillWriteRefused(Reason reason, const QString& billNo);
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// Runs `write` in one transaction after taking the bill header's lock and
// checking that the bill exists and is not posted. The posting service locks
// the same header first, so a posting and a write of one bill never
// interleave: on PostgreSQL both take the header's row lock, on SQLite both
// hold the database's write lock (BEGIN IMMEDIATE). Throws BillWriteRefused
// with nothing written when the bill is posted or gone.
void writeUnpostedBill(const QSqlDatabase& db, const QString& headerTable, const QString& billNo,
                       const std::function<void()>& write);

} // namespace qv
