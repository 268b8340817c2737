/*
 * Turns the company record's stored control texts and closing day into BusinessControls, and tests
 * bill numbers against the closed period. The text lists fix the mapping both ways by position, so
 * their order must match ControlLevel. readBusinessControls and the companyJoin fragments both
 * pick the record with the lowest 单位编码. A write that joins the record therefore sees the same
 * controls a plain read would.
 */
#include "core/businesscontrols.h"

#include "core/sql.h"

namespace qv {

namespace {

// The closing day is stored and compared in this 8-digit form, the same digits bill numbers carry
// after their 2-letter prefix.
const QString kDay = QStringLiteral("yyyyMMdd");

} // namespace

const QStringList& negativeStockLevelTexts() {
    static const QStringList texts = {QStringLiteral("允许"), QStringLiteral("提醒"), QStringLiteral("禁止")};
    return texts;
}

const QStringList& creditLevelTexts() {
    static const QStringList texts = {QStringLiteral("不控制"), QStringLiteral("提醒"),
                                      QStringLiteral("禁止")};
    return texts;
}

QString levelText(ControlLevel level, bool credit) {
    // The enum value is the list position: Forbid (2) gives the third text of either list.
    return (credit ? creditLevelTexts() : negativeStockLevelTexts()).at(static_cast<int>(level));
}

ControlLevel levelFromText(const QString& text, bool credit) {
    const qsizetype index = (credit ? creditLevelTexts() : negativeStockLevelTexts()).indexOf(text.trimmed());
    // Surrounding spaces are ignored, and an unknown or empty text maps to Warn, the struct's own
    // default.
    return index < 0 ? ControlLevel::Warn : static_cast<ControlLevel>(index);
}

BusinessControls readBusinessControls(const QSqlDatabase& db, ControlsRead read) {
    // The lock clause is added only on PostgreSQL and only for ForWrite.
    const bool share = read == ControlsRead::ForWrite && engineOf(db) == SqlEngine::Postgres;
    QSqlQuery q = runSql(db, "SELECT NegStockCtl, CreditCtl, CloseDate FROM DanWei ORDER BY 单位编码" +
                                 QString(share ? " FOR SHARE" : ""));
    // A company without a record gives the defaults: Warn, Warn and no closing date.
    return q.next() ? businessControlsOf(q.record()) : BusinessControls{};
}

BusinessControls businessControlsOf(const QSqlRecord& row) {
    return businessControlsOf(row.value(QStringLiteral("NegStockCtl")).toString(),
                              row.value(QStringLiteral("CreditCtl")).toString(),
                              row.value(QStringLiteral("CloseDate")).toString());
}

BusinessControls businessControlsOf(const QString& negativeStock, const QString& credit,
                                    const QString& closingDay) {
    BusinessControls controls;
    controls.negativeStock = levelFromText(negativeStock, false);
    controls.credit = levelFromText(credit, true);
    // Most companies never close their books: no date to parse.
    if (!closingDay.isEmpty())
        controls.closingDate = QDate::fromString(closingDay, kDay);
    return controls;
}

// The subquery picks the same first record readBusinessControls reads, and the lock clause names
// only "w", so the caller's own rows keep whatever lock the caller gives them.
const CompanyJoin& companyJoin() {
    // The first record in the order readBusinessControls takes it.
    static const CompanyJoin join{
        QStringLiteral(" CROSS JOIN DanWei w"),
        QStringLiteral(" AND w.单位编码 = (SELECT f.单位编码 FROM DanWei f ORDER BY f.单位编码 LIMIT 1)"),
        QStringLiteral(" FOR SHARE OF w"), QStringLiteral("w.NegStockCtl, w.CreditCtl, w.CloseDate")};
    return join;
}

// Both sides are 8 yyyyMMdd digits, so string order is day order, and a bill dated on the closing
// day itself counts as closed.
bool isInClosedPeriod(const BusinessControls& controls, const QString& billNo) {
    // The digits compare as the days they spell.
    return controls.closingDate.isValid() && billNo.mid(2, 8) <= controls.closingDate.toString(kDay);
}

QString closedPeriodText(const QDate& closingDate) {
    return QStringLiteral("单据日期在关帐日期（%1）之前，不能修改！")
        .arg(closingDate.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace qv
