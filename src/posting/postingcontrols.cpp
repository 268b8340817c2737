/*
 * Turns what the stock and credit checks find into refusals or questions through applyControl. It
 * throws PostingError at Forbid, and PostingQuestion at Warn when the caller asks and that exact
 * question is not among the accepted ones. checkShortages builds its message from the shortages
 * StockBook reports. checkCreditLimit locks the customer's receivable balance row and hands it
 * back for the ledger posting, while receivableRaise supplies the amount it compares.
 */
#include "posting/postingcontrols.h"

#include "core/money.h"
#include "posting/preparedstatements.h"
#include "posting/stockbook.h"

namespace qv::postingcontrols {

namespace {

// A control that found something: 禁止 refuses, 提醒 asks when the caller
// asks the operator and the question has not been answered yes yet.
void applyControl(ControlLevel level, const QString& finding, const PostingConsent& consent,
                  Direction direction) {
    // The question includes the appended ask text, so consent.accepted must hold the full string
    // as thrown; Allow, or a Warn that is not asked or already accepted, returns without effect.
    const bool posting = direction == Direction::Post;
    if (level == ControlLevel::Forbid)
        throw PostingError(finding +
                           (posting ? postingtext::refusedToPost() : postingtext::refusedToUnpost()));
    const QString question = finding + (posting ? postingtext::askToPost() : postingtext::askToUnpost());
    if (level == ControlLevel::Warn && consent.ask && !consent.accepted.contains(question))
        throw PostingQuestion(question);
}

QString quantityText(double qty) {
    // Up to 15 significant digits without trailing zeros: 2.50 prints as 2.5.
    return QString::number(qty, 'g', 15);
}

QString stockName(PreparedStatements& sql, const QString& stockNo) {
    QSqlQuery& q =
        sql.run("SELECT Stock_name FROM stockCode WHERE Stock_no = :stockNo", {{"stockNo", stockNo}});
    // A stock number without a stockCode row is shown as the number itself.
    const QString name = q.next() ? q.value(0).toString() : stockNo;
    q.finish();
    return name;
}

} // namespace

// The quantities as the locked balance rows hold them.
void checkShortages(PreparedStatements& sql, const StockBook& book,
                    const std::function<QString(const QString&)>& goodsName, ControlLevel level,
                    const PostingConsent& consent, Direction direction) {
    // At 提醒 a caller that does not ask posts anyway: nothing to find out.
    if (level == ControlLevel::Allow || (level == ControlLevel::Warn && !consent.ask))
        return;
    const QList<StockShortage> shortages = book.shortages();
    if (shortages.isEmpty())
        return;
    // A long list would not fit a message box; the first ones tell enough.
    constexpr int kListed = 15;
    QStringList items;
    for (const StockShortage& s : shortages) {
        // Fifteen items are listed; a sixteenth shortage replaces the rest with one line giving
        // the total count, so exactly 15 shortages get no total line.
        if (items.size() == kListed) {
            items << QStringLiteral("……共%1种货品").arg(shortages.size());
            break;
        }
        items << QStringLiteral("%1 %2 %3 现有 %4 需要 %5")
                     .arg(s.goodsNo, goodsName(s.goodsNo), stockName(sql, s.stockNo), quantityText(s.onHand),
                          quantityText(s.needed));
    }
    applyControl(level, QStringLiteral("以下货品库存不足：") + items.join(u'\n'), consent, direction);
}

std::optional<partnerbook::BalanceRow> checkCreditLimit(PreparedStatements& sql, const Customer& customer,
                                                        double raise, ControlLevel level,
                                                        const PostingConsent& consent, Direction direction) {
    const QString& custNo = customer.custNo;
    const double limit = customer.creditLimit;
    // Nothing is read or locked when the control is off, when the bill does not raise the
    // receivable, or when the customer has no limit.
    if (level == ControlLevel::Allow || raise <= 0 || limit <= 0)
        return std::nullopt;
    const partnerbook::BalanceRow row = partnerbook::lockBalance(sql, PartnerLedger::Receivable, custNo);
    const double balance = row.closing;
    // A customer without a balance row counts as balance 0. Example: a balance of 800, a raise of
    // 250 and a limit of 1000 give 1050, which is past the limit.
    if (roundMoney(balance + raise) <= limit)
        return row;
    const QString finding =
        direction == Direction::Post
            ? QStringLiteral("客户“%1 %2”的应收款余额 %3 加本单金额 %4 将超过信用额度 %5！")
            : QStringLiteral("客户“%1 %2”的应收款余额 %3 取消本单记帐后增加 %4，"
                             "将超过信用额度 %5！");
    applyControl(
        level,
        finding.arg(custNo, customer.name, formatMoney(balance), formatMoney(raise), formatMoney(limit)),
        consent, direction);
    // Reached only when applyControl returned, that is, the question was already answered yes.
    return row;
}

double receivableRaise(const GoodsBillPosting& rule, double amount) {
    switch (rule.partner) {
    case PartnerOperation::ReceivableDebit:
        return amount;
    case PartnerOperation::ReceivableCredit:
        // A credit of -50 raises the receivable by 50; other partner operations raise nothing.
        return 0.0 - amount;
    default:
        return 0.0;
    }
}

} // namespace qv::postingcontrols
