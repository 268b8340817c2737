/*
 * Posts or unposts one goods bill inside the caller's transaction. It locks and reads the bill
 * header and looks up the rule for the bill's type. It then reads the lines with their goods rows,
 * plus the warehouse balance rows (joined on SQLite, locked afterwards on PostgreSQL), and runs
 * the rule's stock operation for each line through a StockBook. Shortages, the credit limit and
 * the consent questions are all checked before book.flush(); order execution, the partner ledger
 * and the header mark follow it. Locks are taken in one order for every bill: header, goods rows
 * in goods-code order, balance rows, then order lines.
 */
#include "posting/goodsbillposting.h"

#include "core/billguard.h"
#include "core/billtypes.h"
#include "core/businesscontrols.h"
#include "core/money.h"
#include "core/numberinput.h"
#include "posting/goodsbillrules.h"
#include "posting/monthsums.h"
#include "posting/orderexecution.h"
#include "posting/partnerledger.h"
#include "posting/postingcontrols.h"
#include "posting/postingerror.h"
#include "posting/preparedstatements.h"
#include "posting/stockbook.h"

#include <QList>
#include <optional>

namespace qv {

namespace {

using postingcontrols::checkCreditLimit;
using postingcontrols::checkShortages;
using postingcontrols::Direction;
using postingcontrols::receivableRaise;

// Filled by readHeader in the statement's column order. type is the first two characters of the
// bill number, and inLedger is always false when unposting.
struct BillHeader {
    QString type;
    QString stockNo;
    QString custNo;
    QString postFlag;
    bool cashSale = false;
    int lineCount = 0;
    bool inLedger = false;
    QString custName; // the customer named in Cust_No, for the credit limit
    // Rounded to money; a bill whose customer has no Cust row reads a null here, which becomes 0.
    double creditLimit = 0;
    BusinessControls controls;
};

// One CRBillD line. discount is 1 when ZheKou is null, so the trade amount is undiscounted.
// counted and booked matter only to stock-taking.
struct BillLine {
    QString goodsNo;
    QString goodsName;
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double discount = 1;
    double counted = 0;
    double booked = 0;
};

// The header statement of posting or unposting, with the company's controls
// joined or without; built once, as it runs for every bill.
const QString& headerSql(bool posting, bool postgres, bool withControls) {
    // Eight texts indexed by three bits: 4 for posting, 2 for PostgreSQL and 1 for joined
    // controls.
    static const auto texts = [] {
        QList<QString> all;
        for (int i = 0; i < 8; ++i) {
            const bool posting = i & 4, postgres = i & 2, controls = i & 1;
            const CompanyJoin& company = companyJoin();
            // The ledger test matters only before posting.
            const QString inLedger = posting ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM CKMXZ c WHERE"
                                                              " c.BillNo = m.BillNo) THEN 1 ELSE 0 END")
                                             : QStringLiteral("0");
            // readHeader reads columns 0–7 by position and the company columns from 8. On
            // PostgreSQL only the header row (plus whatever the company join's lock clause names)
            // is locked, not the customer row.
            all << "SELECT m.Stock_no, m.Cust_No, m.PostFlag, m.XKFlag,"
                   " (SELECT count(*) FROM CRBillD d WHERE d.BillNo = m.BillNo) AS LineCount, " +
                       inLedger + " AS InLedger, k.Cust_Name, k.CreditLimit" +
                       (controls ? ", " + company.columns : QString()) + " FROM CRBillM m" +
                       (controls ? company.join : QString()) +
                       " LEFT JOIN Cust k ON k.Cust_No = m.Cust_No WHERE m.BillNo = :billNo" +
                       (controls ? company.condition : QString()) +
                       (postgres ? " FOR UPDATE OF m" + (controls ? company.lock : QString()) : QString());
        }
        return all;
    }();
    // For example, posting on SQLite with controls picks 4 + 0 + 1 = 5.
    return texts.at((posting ? 4 : 0) + (postgres ? 2 : 0) + (withControls ? 1 : 0));
}

// The header, locked so that two windows posting the same bill take turns,
// with its line count, whether the stock ledger holds rows of it, the
// customer's credit limit and the company's controls, read for share inside
// the transaction as every write reads them.
std::optional<BillHeader> readHeader(PreparedStatements& sql, const QString& billNo, bool posting) {
    std::optional<BillHeader> header;
    // The statement with company controls joined runs first. Only if it returns no row is the
    // plain statement tried. If neither finds the bill, the result stays empty.
    for (bool withControls : {true, false}) {
        QSqlQuery& q = sql.run(headerSql(posting, sql.isPostgres(), withControls), {{"billNo", billNo}});
        if (q.next()) {
            header = BillHeader{billNo.left(2),
                                q.value(0).toString(),
                                q.value(1).toString(),
                                q.value(2).toString(),
                                q.value(3).toBool(),
                                q.value(4).toInt(),
                                q.value(5).toInt() != 0,
                                q.value(6).toString(),
                                roundMoney(q.value(7).toDouble()),
                                {}};
            if (withControls)
                header->controls =
                    businessControlsOf(q.value(8).toString(), q.value(9).toString(), q.value(10).toString());
        }
        // Releases the query before the next statement runs through the same PreparedStatements.
        q.finish();
        // Without the join, the controls come from a separate ForWrite read, made only once the
        // bill is known to exist.
        if (header && !withControls)
            header->controls = readBusinessControls(sql.database(), ControlsRead::ForWrite);
        if (header)
            break;
    }
    return header;
}

// The balance rows of the bill's pairs in the given warehouses: their
// columns, table aliases c1, c2, ..., as readLines() reads them.
const QString kBalanceColumns =
    QStringLiteral(", %1.自动编号, %1.PostDate, %1.QiChuQty, %1.QiMoQty, %1.Price");

// Reads one five-column group per warehouse, in the order of stocks, starting at column at. A null
// id means the pair has no balance row and is skipped, but at still moves on by 5. With two
// warehouses and at 11, the groups are columns 11–15 and 16–20.
void addBalances(StockBook& book, const QString& goodsNo, const QStringList& stocks, const QSqlQuery& q,
                 int at) {
    for (const QString& stock : stocks) {
        if (!q.value(at).isNull())
            book.addBalance(goodsNo, stock, q.value(at).toLongLong(), q.value(at + 1),
                            q.value(at + 2).toDouble(), q.value(at + 3).toDouble(), q.value(at + 4));
        at += 5;
    }
}

// The lines' statement, with the balance rows of one or two warehouses
// joined (SQLite) or none.
const QString& linesSql(bool postgres, qsizetype stocks) {
    // Four texts: indexes 0–2 are the SQLite texts with that many warehouses joined, and index 3
    // is the zero-join text with FOR UPDATE OF g added for PostgreSQL. A bill never has more than
    // two warehouses.
    static const auto texts = [] {
        QList<QString> all;
        for (int joined = 0; joined <= 2; ++joined) {
            QString columns, joins;
            for (int i = 1; i <= joined; ++i) {
                const QString alias = QStringLiteral("c") + QString::number(i);
                columns += kBalanceColumns.arg(alias);
                // The placeholders :stock1 and :stock2 match the values readLines binds, and alias
                // ci's group starts at column 11 + 5·(i − 1).
                joins += " LEFT JOIN CKMXZ " + alias + " ON " + alias + ".Goods_no = d.Goods_no AND " +
                         alias + ".Stock_no = :stock" + QString::number(i) + " AND " + alias +
                         ".BillNo = '当前余额'";
            }
            // Ordering by Goods_no is what makes the goods rows lock in one order across bills;
            // Line_ID orders the lines within a good. Column 10 (OrderLine_ID) tells whether a
            // line executes an order line.
            all << "SELECT d.Goods_no, d.Qty, d.Price, d.AvgPrice, d.ZheKou, d.ShiJiQty, d.ZhangMianQty,"
                   " g.StockSum, g.AvgPrice AS GoodsAvgPrice, g.Goods_name, d.OrderLine_ID" +
                       columns + " FROM CRBillD d JOIN goods g ON g.Goods_no = d.Goods_no" + joins +
                       " WHERE d.BillNo = :billNo ORDER BY d.Goods_no, d.Line_ID";
        }
        all << all.first() + QStringLiteral(" FOR UPDATE OF g");
        return all;
    }();
    return texts.at(postgres ? 3 : stocks);
}

// Passes each line's goods code (repeats included) and the warehouses to the book once their
// balance rows have been read.
void markBalancesKnown(StockBook& book, const QList<BillLine>& lines, const QStringList& stocks) {
    QStringList goods;
    for (const BillLine& line : lines)
        goods << line.goodsNo;
    book.markBalancesKnown(goods, stocks);
}

// The lines in goods-code order with their goods rows, which are locked here
// in that order: every bill locks goods before anything else, in one order.
// referencesOrders tells whether a line executes an order line. On SQLite,
// whose writers take turns for the whole database, the balance rows of the
// pairs in `stocks` come with them; the server locks them after (see
// lockBalances).
QList<BillLine> readLines(PreparedStatements& sql, StockBook& book, const QString& billNo, int lineCount,
                          const QStringList& stocks, bool& referencesOrders) {
    // On PostgreSQL no balance columns are joined, so the statement with FOR UPDATE OF g runs and
    // lockBalances supplies the balances later.
    const QStringList joined = sql.isPostgres() ? QStringList() : stocks;
    // A statement without a warehouse's placeholder leaves its value unused.
    QSqlQuery& q = sql.run(linesSql(sql.isPostgres(), joined.size()),
                           {{"stock1", joined.value(0)}, {"stock2", joined.value(1)}, {"billNo", billNo}});
    QList<BillLine> lines;
    lines.reserve(lineCount);
    referencesOrders = false;
    while (q.next()) {
        // Becomes true as soon as any line has a non-null OrderLine_ID.
        referencesOrders = referencesOrders || !q.value(10).isNull();
        BillLine line{q.value(0).toString(), q.value(9).toString(),
                      q.value(1).toDouble(), q.value(2).toDouble(),
                      q.value(3).toDouble(), q.value(4).isNull() ? 1.0 : q.value(4).toDouble(),
                      q.value(5).toDouble(), q.value(6).toDouble()};
        // Hands the book the good's StockSum and its goods-row AvgPrice, which is separate from
        // the line's own AvgPrice.
        book.addGoods(line.goodsNo, q.value(7).toDouble(), q.value(8).toDouble());
        addBalances(book, line.goodsNo, joined, q, 11);
        lines.append(line);
    }
    q.finish();
    // The inner join with goods drops any line whose good has no goods row. Fewer rows than the
    // header's count therefore means a missing good, and the query names the first such code, or
    // an empty code if it finds none.
    if (lines.size() < lineCount) {
        QSqlQuery& missing =
            sql.run("SELECT d.Goods_no FROM CRBillD d WHERE d.BillNo = :billNo AND NOT EXISTS"
                    " (SELECT 1 FROM goods g WHERE g.Goods_no = d.Goods_no)"
                    " ORDER BY d.Goods_no",
                    {{"billNo", billNo}});
        const QString code = missing.next() ? missing.value(0).toString() : QString();
        missing.finish();
        throw PostingError(postingtext::missingGoods(code), code);
    }
    // Only SQLite read balances here; on PostgreSQL lockBalances marks them instead.
    if (!joined.isEmpty())
        markBalancesKnown(book, lines, joined);
    return lines;
}

// The server's balance rows of every pair the bill touches, in one query,
// looked up pair by pair in the one-balance-row index and locked after the
// goods rows. Written as a cross join: the server planned the same join
// written with ON slower (the posting benchmark gave 115–129 bills/s
// against 158).
void lockBalances(PreparedStatements& sql, StockBook& book, const QString& billNo,
                  const QList<BillLine>& lines, const QStringList& stocks) {
    static const QString text =
        QStringLiteral("SELECT c.自动编号, c.Goods_no, c.Stock_no, c.PostDate, c.QiChuQty, c.QiMoQty, c.Price"
                       " FROM CRBillD d CROSS JOIN CKMXZ c WHERE d.BillNo = :billNo"
                       " AND c.Goods_no = d.Goods_no AND c.Stock_no IN (:stock1, :stock2)"
                       " AND c.BillNo = '当前余额' FOR UPDATE OF c");
    // With one warehouse, first and last are the same code, so IN (:stock1, :stock2) tests it
    // twice. With a transfer, they are the source and then the destination.
    QSqlQuery& q = sql.run(text, {{"stock1", stocks.first()}, {"stock2", stocks.last()}, {"billNo", billNo}});
    while (q.next())
        book.addBalance(q.value(1).toString(), q.value(2).toString(), q.value(0).toLongLong(), q.value(3),
                        q.value(4).toDouble(), q.value(5).toDouble(), q.value(6));
    q.finish();
    // Marked only after the locked rows were added, so pairs without a balance row are included as
    // well.
    markBalancesKnown(book, lines, stocks);
}

// The header's Stock_no comes first. Only a rule with a destination operation (the transfer) adds
// the warehouse in Cust_No. This order fixes the balance column groups on SQLite.
QStringList warehouses(const GoodsBillPosting& rule, const BillHeader& header) {
    QStringList stocks = {header.stockNo};
    if (rule.intoDestination != StockOperation::None)
        stocks << header.custNo;
    return stocks;
}

// A price adjustment needs no warehouse, a transfer needs its destination, and any partner
// operation needs Cust_No. The missing-party message differs between the receivable and the
// payable side.
void requireParties(const GoodsBillPosting& rule, const BillHeader& header) {
    if (rule.stock != StockOperation::SetAvgPrice && header.stockNo.trimmed().isEmpty())
        throw PostingError(QStringLiteral("仓库不能为空！"));
    if (rule.intoDestination != StockOperation::None && header.custNo.trimmed().isEmpty())
        throw PostingError(QStringLiteral("调入仓库不能为空！"));
    if (rule.partner != PartnerOperation::None && header.custNo.trimmed().isEmpty()) {
        const bool receivable = rule.partner == PartnerOperation::ReceivableDebit ||
                                rule.partner == PartnerOperation::ReceivableCredit;
        throw PostingError(receivable ? QStringLiteral("客户不能为空！")
                                      : QStringLiteral("供应商不能为空！"));
    }
}

// Stock-taking posts the counted surplus or deficit, for example ShiJiQty 12 and ZhangMianQty 10
// give 2. Every other type posts Qty; either way the result goes through roundQuantity.
double lineQuantity(const GoodsBillPosting& rule, const BillLine& line) {
    return roundQuantity(rule.quantity == LineQuantity::CountedMinusBooked ? line.counted - line.booked
                                                                           : line.qty);
}

// Called once for the header warehouse and once for the destination. SetAvgPrice ignores qty,
// price and the warehouse and takes the line's Qty as the new average price.
void postLine(StockBook& book, StockOperation op, const QString& stockNo, const QString& billNo,
              const BillLine& line, double qty, double price) {
    switch (op) {
    case StockOperation::None:
        break;
    case StockOperation::Out:
        book.postStockOut(line.goodsNo, stockNo, billNo, qty, price);
        break;
    case StockOperation::In:
        book.postStockIn(line.goodsNo, stockNo, billNo, qty, price);
        break;
    case StockOperation::InAvg:
        book.postStockInAvg(line.goodsNo, stockNo, billNo, qty, price);
        break;
    case StockOperation::SetAvgPrice:
        book.setGoodsAvgPrice(line.goodsNo, line.qty);
        break;
    }
}

// Out and In are reversed without a price, InAvg with the price it was posted at. SetAvgPrice is
// not reversed.
void unpostLine(StockBook& book, StockOperation op, const QString& stockNo, const QString& billNo,
                const BillLine& line, double qty, double price) {
    switch (op) {
    case StockOperation::None:
    case StockOperation::SetAvgPrice:
        break;
    case StockOperation::Out:
        book.unpostStockOut(line.goodsNo, stockNo, billNo, qty);
        break;
    case StockOperation::In:
        book.unpostStockIn(line.goodsNo, stockNo, billNo, qty);
        break;
    case StockOperation::InAvg:
        book.unpostStockInAvg(line.goodsNo, stockNo, billNo, qty, price);
        break;
    }
}

// The bill total of the partner ledger: the rounded line amounts, summed and
// rounded (SumAmt).
double billAmount(const QList<BillLine>& lines) {
    // Always uses the line's Qty, Price and discount, whatever the rule's quantity source or
    // valuation price.
    double sum = 0;
    for (const BillLine& line : lines)
        sum += tradeLineAmount(line.qty, line.price, line.discount);
    return roundMoney(sum);
}

// The last guard before anything is written: a figure that is not finite or
// does not fit the money columns would turn the ledgers into inf or NaN for
// good, whatever let it into the bill.
// A price adjustment's quantity column holds the new cost: it makes no amount.
void requireFiguresInRange(const QList<BillLine>& lines, bool makesAmounts) {
    // Each line's own figures and its three products are tested, then the trade and stock totals.
    // A bill whose lines each fit can therefore still be refused on a total; that error names no
    // good. lineCount is tested per line only.
    double trade = 0, stock = 0;
    for (const BillLine& line : lines) {
        const double lineTrade = makesAmounts ? line.qty * line.price * line.discount : 0;
        const double lineStock = makesAmounts ? line.qty * line.avgPrice : 0;
        const double lineCount = makesAmounts ? (line.counted - line.booked) * line.avgPrice : 0;
        for (double figure : {line.qty, line.price, line.avgPrice, line.discount, line.counted, line.booked,
                              lineTrade, lineStock, lineCount})
            if (!fitsMoneyColumn(figure))
                throw PostingError(postingtext::figureOutOfRange(line.goodsNo));
        trade += lineTrade;
        stock += lineStock;
    }
    if (!fitsMoneyColumn(trade) || !fitsMoneyColumn(stock))
        throw PostingError(postingtext::figureOutOfRange(QString()));
}

// Receivable debits and credits go to the receivable ledger and everything else to payables. It is
// only called when touchesPartner is true.
PartnerLedger ledgerOf(PartnerOperation op) {
    return (op == PartnerOperation::ReceivableDebit || op == PartnerOperation::ReceivableCredit)
               ? PartnerLedger::Receivable
               : PartnerLedger::Payable;
}

bool isDebit(PartnerOperation op) {
    return op == PartnerOperation::ReceivableDebit || op == PartnerOperation::PayableDebit;
}

// rule points into the constant rule table, so it stays valid after openBill returns.
struct PreparedBill {
    BillHeader header;
    const GoodsBillPosting* rule = nullptr;
};

// The bill type is the first two characters of the bill number. The function throws if the header
// is missing or the type has no rule.
PreparedBill openBill(PreparedStatements& sql, const QString& billNo, bool posting) {
    std::optional<BillHeader> header = readHeader(sql, billNo, posting);
    if (!header)
        throw PostingError(postingtext::billNotFound(billNo));
    const GoodsBillPosting* rule = goodsBillPosting(header->type);
    if (!rule)
        throw PostingError(postingtext::unknownBillType(billNo));
    return {*header, rule};
}

// The order type whose lines a bill of this type executes; empty for none.
QString executedOrderType(const QString& type) {
    // An unknown type yields an empty string, the same as a type that executes no order.
    const BillTypeFacts* facts = billTypeFactsOf(type);
    return facts ? facts->executesOrder : QString();
}

bool isOrderType(const QString& type) {
    const BillTypeFacts* facts = billTypeFactsOf(type);
    return facts && facts->isOrder;
}

// Only the FH rule sets cashSaleSkipsPartner, so only a delivery marked XKFlag skips the ledger.
bool touchesPartner(const GoodsBillPosting& rule, const BillHeader& header) {
    return rule.partner != PartnerOperation::None && !(rule.cashSaleSkipsPartner && header.cashSale);
}

// The names the shortage message shows, looked up only when there is one.
std::function<QString(const QString&)> goodsNames(const QList<BillLine>& lines) {
    // Captures lines by reference, so the function must not outlive the list; here it is used only
    // within the checkShortages call. If a code repeats, the last matching line's name is
    // returned.
    return [&lines](const QString& goodsNo) {
        QString name;
        for (const BillLine& line : lines)
            if (line.goodsNo == goodsNo)
                name = line.goodsName;
        return name;
    };
}

postingcontrols::Customer customerOf(const BillHeader& header) {
    return {header.custNo, header.custName, header.creditLimit};
}

} // namespace

// For a CRBillM bill counted in stored sums, the lines are taken out while the bill is still
// marked posted and added only after the mark is set. The sums statement sees the lines only while
// the bill is marked, so reversing either order would add or remove nothing.
void markBillHeader(PreparedStatements& sql, const QString& table, const QString& billNo, bool posted,
                    const QString& operatorName, const QDate& today) {
    // The sales and goods sums read posted bills' lines through the mark.
    const bool summed = table == QLatin1String("CRBillM") && monthsums::countsPostedBill(billNo);
    if (summed && !posted)
        monthsums::addPostedBill(sql, billNo, -1);
    const auto text = [](const QString& table) {
        return "UPDATE " + table +
               " SET PostFlag = :postFlag, PostDate = :postDate, PostMan = :postMan WHERE BillNo = :billNo";
    };
    // The two usual tables have their text built once; any other table name builds its text on
    // each call.
    static const QString goodsBills = text(QStringLiteral("CRBillM")),
                         moneyBills = text(QStringLiteral("ShouFuKBill"));
    sql.runWrite(table == QLatin1String("CRBillM")       ? goodsBills
                 : table == QLatin1String("ShouFuKBill") ? moneyBills
                                                         : text(table),
                 {{"postFlag", posted ? kPostedFlag : kNotPostedFlag},
                  {"postDate", today},
                  {"postMan", operatorName},
                  {"billNo", billNo}});
    if (summed && posted)
        monthsums::addPostedBill(sql, billNo, 1);
}

void postGoodsBillWith(PreparedStatements& sql, const QString& billNo, const QString& operatorName,
                       const QDate& today, const PostingConsent& consent) {
    const auto [header, rule] = openBill(sql, billNo, true);
    refuseClosedPeriod(header.controls, billNo);
    const BusinessControls& controls = header.controls;
    // This test follows the closed-period refusal, so a bill in a closed period is refused for
    // that reason first.
    if (header.postFlag == kPostedFlag)
        throw PostingError(postingtext::alreadyPosted());
    // inLedger comes from the EXISTS test against CKMXZ and is only computed when posting.
    if (rule->checksLedgerBeforePosting && header.inLedger)
        throw PostingError(postingtext::partlyPosted(billNo));
    requireParties(*rule, header);

    StockBook book(sql, today);
    bool referencesOrders = false;
    // Price adjustments and orders move no stock, so stocks is empty and no balance rows are read
    // or locked.
    const bool movesStock = rule->stock != StockOperation::SetAvgPrice && rule->stock != StockOperation::None;
    const QStringList stocks = movesStock ? warehouses(*rule, header) : QStringList();
    const QList<BillLine> lines = readLines(sql, book, billNo, header.lineCount, stocks, referencesOrders);
    // The order type is looked up only when some line references an order line.
    // orderexecution::check then returns whether the bill executes more than ordered.
    const QString orderType = referencesOrders ? executedOrderType(header.type) : QString();
    const bool overExecuted =
        !orderType.isEmpty() && orderexecution::check(sql, billNo, orderType, header.custNo);
    // The caller's own confirmation is asked before the over-execution question. Each question is
    // thrown as a PostingQuestion only when consent.ask is set and consent.accepted lacks its
    // text.
    if (consent.ask && !consent.confirmation.isEmpty() && !consent.accepted.contains(consent.confirmation))
        throw PostingQuestion(consent.confirmation);
    if (overExecuted && consent.ask && !consent.accepted.contains(ordertext::overExecuted()))
        throw PostingQuestion(ordertext::overExecuted());
    // Runs before any balance row is locked or any line is posted. For a price adjustment only the
    // raw figures are tested, because the products are 0.
    requireFiguresInRange(lines, rule->stock != StockOperation::SetAvgPrice);
    // Balance rows are locked on the server only now, after the goods rows locked in readLines.
    if (movesStock && sql.isPostgres())
        lockBalances(sql, book, billNo, lines, stocks);
    const bool atTradePrice = isTradeBillType(QString::fromLatin1(rule->type));
    for (const BillLine& line : lines) {
        const double qty = lineQuantity(*rule, line);
        // Trade bill types value the line at the agreed Price, all others at the cost AvgPrice.
        const double price = atTradePrice ? line.price : line.avgPrice;
        postLine(book, rule->stock, header.stockNo, billNo, line, qty, price);
        // For every type but DB this is a no-op. A transfer takes each line out of Stock_no and
        // into Cust_No at the same quantity and price.
        postLine(book, rule->intoDestination, header.custNo, billNo, line, qty, price);
    }
    checkShortages(sql, book, goodsNames(lines), controls.negativeStock, consent, Direction::Post);
    const double amount = billAmount(lines);
    std::optional<partnerbook::BalanceRow> partnerRow;
    // partnerRow keeps whatever the credit check read, so that partnerbook::post can reuse it; it
    // stays empty when no partner is touched.
    if (touchesPartner(*rule, header))
        partnerRow = checkCreditLimit(sql, customerOf(header), receivableRaise(*rule, amount),
                                      controls.credit, consent, Direction::Post);
    // Every check and question that can refuse the bill has run before this point.
    book.flush();
    // Order lines are applied after the stock book, keeping the lock order of goods, balances,
    // then order lines.
    if (!orderType.isEmpty())
        orderexecution::apply(sql, billNo, true);

    if (touchesPartner(*rule, header))
        partnerbook::post(sql, ledgerOf(rule->partner), header.custNo, billNo, amount, isDebit(rule->partner),
                          today, partnerRow ? &*partnerRow : nullptr);
    markBillHeader(sql, QStringLiteral("CRBillM"), billNo, true, operatorName, today);
}

void unpostGoodsBillWith(PreparedStatements& sql, const QString& billNo, const QString& operatorName,
                         const QDate& today, const PostingConsent& consent) {
    // canUnpost is tested before the closed period, so a type that can never be unposted gets that
    // message first.
    const auto [header, rule] = openBill(sql, billNo, false);
    if (!rule->canUnpost)
        throw PostingError(postingtext::cannotUnpost());
    refuseClosedPeriod(header.controls, billNo);
    const BusinessControls& controls = header.controls;
    if (header.postFlag == kNotPostedFlag)
        throw PostingError(postingtext::notPosted());
    // An order can be unposted only if none of its lines has been executed.
    if (isOrderType(header.type))
        orderexecution::requireUnexecuted(sql, billNo);

    StockBook book(sql, today);
    bool referencesOrders = false;
    // Unlike posting, this test is stock != None. It makes no difference in practice, because the
    // price-adjustment type cannot be unposted.
    const QStringList stocks =
        rule->stock != StockOperation::None ? warehouses(*rule, header) : QStringList();
    const QList<BillLine> lines = readLines(sql, book, billNo, header.lineCount, stocks, referencesOrders);
    // As at posting, the server locks balance rows only after the goods rows.
    if (!stocks.isEmpty() && sql.isPostgres())
        lockBalances(sql, book, billNo, lines, stocks);
    const bool atTradePrice = isTradeBillType(QString::fromLatin1(rule->type));
    for (const BillLine& line : lines) {
        const double qty = lineQuantity(*rule, line);
        const double price = atTradePrice ? line.price : line.avgPrice;
        // Reverses with the same quantity and price as posting, so the figures the ledger rows
        // were written with must not have changed since.
        unpostLine(book, rule->stock, header.stockNo, billNo, line, qty, price);
        unpostLine(book, rule->intoDestination, header.custNo, billNo, line, qty, price);
    }
    checkShortages(sql, book, goodsNames(lines), controls.negativeStock, consent, Direction::Unpost);
    const double amount = billAmount(lines);
    // Only debits can be unposted; the partner operations of the other types
    // stay (those types cannot be unposted).
    const bool unpostsPartner = touchesPartner(*rule, header) && isDebit(rule->partner);
    if (unpostsPartner)
        checkCreditLimit(sql, customerOf(header), 0.0 - receivableRaise(*rule, amount), controls.credit,
                         consent, Direction::Unpost);
    // The flush comes after the shortage and credit checks, so a refusal throws before it.
    book.flush();
    if (referencesOrders && !executedOrderType(header.type).isEmpty()) {
        // The order lines are locked after the goods rows, as at posting.
        orderexecution::lockFor(sql, billNo);
        orderexecution::apply(sql, billNo, false);
    }

    // Takes the bill's total back out of the partner ledger it was debited to.
    if (unpostsPartner)
        partnerbook::unpostDebit(sql, ledgerOf(rule->partner), header.custNo, billNo, amount);
    markBillHeader(sql, QStringLiteral("CRBillM"), billNo, false, operatorName, today);
}

} // namespace qv
