#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace qv {

// How strictly a control holds: let it pass, ask the operator, or refuse.
enum class ControlLevel { Allow, Warn, Forbid };

// The company's business controls, kept on its record (DanWei): what posting
// does when stock would go below zero or a customer would owe more than its
// credit limit, and the day up to which the books are closed.
struct BusinessControls {
    ControlLevel negativeStock = ControlLevel::Warn;
    ControlLevel credit = ControlLevel::Warn;
    QDate closingDate; // null: nothing is closed
};

// "允许" "提醒" "禁止" (the stored texts, in the order of ControlLevel) and
// "不控制" "提醒" "禁止" for the credit limit.
const QStringList& negativeStockLevelTexts();
const QStringList& creditLevelTexts();
QString levelText(ControlLevel level, bool credit);
// A stored text that is none of them counts as 提醒, the behaviour a
// company had before the controls existed.
ControlLevel levelFromText(const QString& text, bool credit);

// ForWrite, inside a write's transaction, reads the company row for share on
// PostgreSQL: a change of the controls saved meanwhile waits for the write.
enum class ControlsRead { Plain, ForWrite };

// The controls of a company record read with its columns NegStockCtl,
// CreditCtl and CloseDate.
BusinessControls businessControlsOf(const QSqlRecord& row);

// The controls of the company's first record; the defaults when it has none.
BusinessControls readBusinessControls(const QSqlDatabase& db, ControlsRead read = ControlsRead::Plain);

// A write whose first statement reads a row of its own (a bill header) reads
// the controls in that statement rather than in one more: it joins the
// company's first record as "w" (join after its FROM, condition after its
// WHERE, the lock clause after its own on PostgreSQL, which reads the record
// for share as ControlsRead::ForWrite does) and hands the three columns to
// businessControlsOf. A company without a record gives no row: such a write
// reads its row again without the join and the controls with
// readBusinessControls.
struct CompanyJoin {
    QString join;
    QString condition;
    QString lock;
    QString columns;
};
const CompanyJoin& companyJoin();
BusinessControls businessControlsOf(const QString& negativeStock, const QString& credit,
                                    const QString& closingDay);

// Whether the date inside the bill number is on or before the closing date.
bool isInClosedPeriod(const BusinessControls& controls, const QString& billNo);
QString closedPeriodText(const QDate& closingDate);

} // namespace qv
