#pragma once

#include <QString>

namespace qv {

// What posting does with a goods bill of each type: the stock operation per
// line, which line values it takes, the partner ledger operation with the bill
// total, and whether the type checks the ledger first and can be unposted.
// Unposting runs the reverse operations in the same order.

enum class StockOperation { None, Out, In, InAvg, SetAvgPrice };
enum class PartnerOperation { None, ReceivableDebit, ReceivableCredit, PayableDebit, PayableCredit };

// Where a line's quantity comes from. The price passed with each line
// follows the type's valuation: the agreed Price or the cost AvgPrice.
enum class LineQuantity {
    Qty,               // the line's Qty
    CountedMinusBooked // stock-taking: ShiJiQty - ZhangMianQty
};

struct GoodsBillPosting {
    const char* type;
    // Per line in the header's warehouse (Stock_no); SetAvgPrice takes the
    // line's Qty as the new price.
    StockOperation stock;
    // Transfer only: then per line into the warehouse named in Cust_No.
    StockOperation intoDestination;
    LineQuantity quantity;
    PartnerOperation partner;
    // A sales delivery paid in cash (XKFlag) books no receivable.
    bool cashSaleSkipsPartner;
    // Refuses to post a bill that already has rows in the stock ledger.
    bool checksLedgerBeforePosting;
    bool canUnpost;
};

// The rule of a bill type ("CG", "FH", ...); nullptr for any other code.
const GoodsBillPosting* goodsBillPosting(const QString& billType);

} // namespace qv
