#pragma once

#include "core/businesscontrols.h"
#include "posting/goodsbillrules.h"
#include "posting/partnerledger.h"
#include "posting/postingerror.h"

#include <QString>
#include <functional>
#include <optional>

namespace qv {

class PreparedStatements;
class StockBook;

// The business controls of a goods bill's posting and unposting, checked on
// what the posting has read and locked anyway. A control that finds
// something refuses at 禁止 (PostingError) and at 提醒 asks a caller that asks
// the operator (PostingQuestion) until that very question was answered yes.
namespace postingcontrols {

// Posting or unposting: the controls hold both ways, only the words differ.
enum class Direction { Post, Unpost };

// The customer of the bill as its header read it.
struct Customer {
    QString custNo;
    QString name;
    double creditLimit = 0; // 0: none
};

// The pairs the book's operations take below zero, after every line of the
// bill and before anything is written; goodsName names a goods item in the
// message.
void checkShortages(PreparedStatements& sql, const StockBook& book,
                    const std::function<QString(const QString&)>& goodsName, ControlLevel level,
                    const PostingConsent& consent, Direction direction);

// A posting or unposting that raises the customer's receivable by raise
// past its limit, whatever the bill type and the sign of its quantities; one
// that lowers it is never stopped. The balance row is locked here, as the
// ledger posting that follows would lock it. Returns the balance row when it
// read it, for the posting that follows.
std::optional<partnerbook::BalanceRow> checkCreditLimit(PreparedStatements& sql, const Customer& customer,
                                                        double raise, ControlLevel level,
                                                        const PostingConsent& consent, Direction direction);

// How much the bill's partner operation raises the customer's receivable
// when it is posted; a return (credit) of negative quantities raises it too.
double receivableRaise(const GoodsBillPosting& rule, double amount);

} // namespace postingcontrols

} // namespace qv
