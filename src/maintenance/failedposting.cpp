/*
 * Undoes the ledger entries of a goods bill whose posting stopped part way. A table keyed by the
 * bill number's two-letter prefix says which stock movement each line reverses, which partner
 * ledger is involved and what to report. reverse reads the bill and counts its movement rows per
 * goods and warehouse. It then unposts only as many lines as those rows show, followed by the
 * partner debit if one was booked. removeLedgerEntries checks the bill, asks for confirmation, and
 * runs the closed-period refusal, the reversal, the month-sum correction and the '未记帐' mark in one
 * transaction.
 */
#include "maintenance/failedposting.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/sql.h"
#include "posting/monthsums.h"
#include "posting/partnerledger.h"
#include "posting/postingerror.h"
#include "posting/stockledger.h"
#include "posting/transactionretry.h"

#include <QHash>
#include <QList>
#include <optional>

namespace qv {

namespace {

// Selects the unposting call for a stock step: Out calls UnpostStockOut, In calls UnpostStockIn,
// and InAvg calls UnpostStockInAvg with the line's price.
enum class Reverse { Out, In, InAvg };

struct StockStep {
    Reverse op;
    bool intoDestination; // the warehouse in Cust_No (transfers)
};

// Steps run in order for each line, so a transfer (DB) first takes back the issue from Stock_no
// and then the receipt into the warehouse held in Cust_No.
struct ToolType {
    QString type;
    QList<StockStep> steps;
    bool avgPriceIsPrice; // UnpostStockInAvg at AvgPrice instead of Price
    std::optional<PartnerLedger> partner;
    QString done;
};

const QList<ToolType>& toolTypes() {
    static const QList<ToolType> types = {
        {"FH", {{Reverse::Out, false}}, false, PartnerLedger::Receivable, "此销售发货单的有关帐目删除完毕"},
        {"CG", {{Reverse::InAvg, false}}, false, PartnerLedger::Payable, "此采购货单的有关帐目删除完毕"},
        {"LL", {{Reverse::Out, false}}, false, std::nullopt, "此领料单的有关帐目删除完毕"},
        {"TL", {{Reverse::In, false}}, false, std::nullopt, "此退料单的有关帐目删除完毕"},
        {"DB",
         {{Reverse::Out, false}, {Reverse::In, true}},
         false,
         std::nullopt,
         "此调拨单的有关帐目删除完毕"},
        {"RK", {{Reverse::InAvg, false}}, true, std::nullopt, "此产品进仓单的有关帐目删除完毕"},
    };
    return types;
}

// The first prefix match wins. Any other bill type gives nullptr, and removeLedgerEntries then
// returns false without a message.
const ToolType* toolType(const QString& billNo) {
    for (const ToolType& t : toolTypes())
        if (billNo.startsWith(t.type))
            return &t;
    return nullptr;
}

struct Line {
    QString goodsNo;
    double qty;
    double price;
};

// The separator 0x1F keeps goods 'A' in stock 'BC' apart from goods 'AB' in stock 'C'.
QString pairKey(const QString& goodsNo, const QString& stockNo) {
    return goodsNo + QChar(0x1F) + stockNo;
}

void reverse(const QSqlDatabase& db, const ToolType& type, const QString& billNo) {
    QSqlQuery header = runSql(db, "SELECT Stock_no, Cust_No, XKFlag FROM CRBillM WHERE BillNo = :billNo",
                              {{"billNo", billNo}});
    // A bill without a header has nothing to reverse.
    if (!header.next())
        return;
    const QString stockNo = header.value(0).toString();
    const QString custNo = header.value(1).toString();
    const bool cashSale = header.value(2).toBool();
    header.finish();

    QList<Line> lines;
    // Product receipts (RK) read AvgPrice and the other types read Price; only InAvg steps use the
    // price.
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT Goods_no, Qty, %1 FROM CRBillD WHERE BillNo = :billNo"
                                        " ORDER BY Goods_no, Line_ID")
                             .arg(type.avgPriceIsPrice ? "AvgPrice" : "Price"),
                         {{"billNo", billNo}});
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    q.finish();

    // Posting writes one movement row per line and pair, lines in goods order:
    // the first n lines of a pair with n rows are the ones it reached.
    QHash<QString, int> reached;
    QSqlQuery rows = runSql(db,
                            "SELECT Goods_no, Stock_no, count(*) FROM CKMXZ WHERE BillNo = :billNo"
                            " GROUP BY Goods_no, Stock_no",
                            {{"billNo", billNo}});
    while (rows.next())
        reached.insert(pairKey(rows.value(0).toString(), rows.value(1).toString()), rows.value(2).toInt());
    rows.finish();

    for (const Line& line : std::as_const(lines)) {
        for (const StockStep& step : type.steps) {
            const QString warehouse = step.intoDestination ? custNo : stockNo;
            // operator[] inserts 0 for a pair that has no movement rows, so every line of that
            // pair is skipped. Example: lines G1 qty 2 and G1 qty 3 in warehouse W, with one row
            // for (G1, W), give a count of 1; the first line is unposted and the second is
            // skipped. Each step of a transfer draws on its own pair's counter.
            int& left = reached[pairKey(line.goodsNo, warehouse)];
            if (left <= 0)
                continue;
            --left;
            switch (step.op) {
            case Reverse::Out:
                UnpostStockOut(db, line.goodsNo, warehouse, billNo, line.qty);
                break;
            case Reverse::In:
                UnpostStockIn(db, line.goodsNo, warehouse, billNo, line.qty);
                break;
            case Reverse::InAvg:
                UnpostStockInAvg(db, line.goodsNo, warehouse, billNo, line.qty, line.price);
                break;
            }
        }
    }

    // Cash sales (XKFlag set) of FH bills are skipped. The amount taken back is the debit sum this
    // ledger holds for the bill and partner; when there is no row the sum is null and nothing is
    // unposted.
    if (type.partner && !(type.type == QLatin1String("FH") && cashSale)) {
        const QString ledger = *type.partner == PartnerLedger::Receivable ? QStringLiteral("YingShouZKMXZ")
                                                                          : QStringLiteral("YingFuZKMXZ");
        QSqlQuery booked = runSql(
            db, "SELECT sum(借方发生) FROM " + ledger + " WHERE BillNo = :billNo AND Cust_No = :custNo",
            {{"billNo", billNo}, {"custNo", custNo}});
        const QVariant amount = booked.next() ? booked.value(0) : QVariant();
        booked.finish();
        if (!amount.isNull())
            unpostPartnerDebit(db, *type.partner, custNo, billNo, amount.toDouble());
    }
}

} // namespace

FailedPostingTool::FailedPostingTool(QSqlDatabase db, Dialogs& dialogs, QString operatorName)
    : db_(std::move(db)), dialogs_(dialogs), operatorName_(std::move(operatorName)) {}

// The number is trimmed, and an empty or unknown number warns and returns false. Inside the
// transaction the closed-period check runs first, so a refused bill changes nothing; month sums
// are reduced only for bills they count. Only PostingError is caught and shown. The bill is marked
// with the current date and this operator.
bool FailedPostingTool::removeLedgerEntries(const QString& typedBillNo) {
    const QString billNo = typedBillNo.trimmed();
    const bool exists =
        !billNo.isEmpty() &&
        sqlScalar(db_, "SELECT count(*) FROM CRBillM WHERE BillNo = :billNo", {{"billNo", billNo}}).toInt() >
            0;
    if (!exists) {
        dialogs_.ShowWarning(QStringLiteral("该") + billNo +
                             QStringLiteral("单据不存在，请重新输入单据号！"));
        return false;
    }
    const ToolType* type = toolType(billNo);
    if (!type)
        return false;
    if (!dialogs_.AskYesNo(QStringLiteral("现在把此") + billNo + QStringLiteral("单据的明细帐删除吗？"),
                           kAppTitle))
        return false;
    try {
        runInTransaction(db_, [&] {
            refuseClosedPeriod(readBusinessControls(db_), billNo);
            reverse(db_, *type, billNo);
            if (monthsums::countsPostedBill(billNo)) {
                PreparedStatements sql(db_);
                monthsums::addPostedBill(sql, billNo, -1); // a posted bill's lines leave the sums
            }
            runSql(db_,
                   "UPDATE CRBillM SET PostDate = :postDate, PostFlag = '未记帐', PostMan = :postMan"
                   " WHERE BillNo = :billNo",
                   {{"postDate", currentDate()}, {"postMan", operatorName_}, {"billNo", billNo}});
        });
    } catch (const PostingError& e) {
        dialogs_.ShowWarning(e.message());
        return false;
    }
    dialogs_.ShowInfo(type->done);
    return true;
}

} // namespace qv
