/*
 * Posts one benchmark bill after the checks the posting service makes, reusing MinimalPosting's
 * reads and writes. The constructor prepares two statements once; post runs them inside one
 * transaction: the header with the company's controls and the credit limit, then the lines with
 * their goods and balance rows, then the base's partner read. Every check throws PostingError
 * before writeLines, writePartner and markPosted run, so a refused bill reaches no write. On
 * PostgreSQL the two reads also take row locks; on other engines they read without them.
 */
#include "checked_posting.h"

#include "core/billguard.h"
#include "core/businesscontrols.h"
#include "core/money.h"
#include "core/numberinput.h"
#include "core/sql.h"
#include "posting/postingerror.h"

#include <QHash>

namespace qv::bench {

CheckedPosting::CheckedPosting(const QSqlDatabase& db) : MinimalPosting(db, true) {
    // The row locks are appended only on PostgreSQL. The header statement returns, in the column
    // order post reads: flag, warehouse, partner, line count, whether CKMXZ already has rows for
    // the bill, the three DanWei controls and the customer's credit limit, null for a partner not
    // in Cust; the lines statement's inner join on goods drops a line whose code has no goods row,
    // and its LEFT JOIN leaves QiMoQty null for a pair without a balance row.
    const bool postgres = engineOf(db) == SqlEngine::Postgres;
    // The company row read for share keeps a change of the controls waiting
    // until the posting commits.
    header_ =
        prepare(QStringLiteral(
                    "SELECT m.PostFlag, m.Stock_no, m.Cust_No,"
                    " (SELECT count(*) FROM CRBillD d WHERE d.BillNo = m.BillNo),"
                    " CASE WHEN EXISTS (SELECT 1 FROM CKMXZ c WHERE c.BillNo = m.BillNo) THEN 1 ELSE 0 END,"
                    " w.NegStockCtl, w.CreditCtl, w.CloseDate, k.CreditLimit"
                    " FROM CRBillM m CROSS JOIN DanWei w LEFT JOIN Cust k ON k.Cust_No = m.Cust_No"
                    " WHERE m.BillNo = :b AND w.单位编码 = (SELECT min(单位编码) FROM DanWei)") +
                (postgres ? QStringLiteral(" FOR UPDATE OF m FOR SHARE OF w") : QString()));
    // Goods rows locked in code order; the balance rows are safe behind them,
    // as every posting locks a pair's goods row first.
    lines_ = prepare(QStringLiteral("SELECT d.Goods_no, d.Qty, d.Price, c.QiMoQty FROM CRBillD d"
                                    " JOIN goods g ON g.Goods_no = d.Goods_no"
                                    " LEFT JOIN CKMXZ c ON c.Goods_no = d.Goods_no AND c.Stock_no = :s"
                                    " AND c.BillNo = '当前余额'"
                                    " WHERE d.BillNo = :b ORDER BY d.Goods_no") +
                     (postgres ? QStringLiteral(" FOR UPDATE OF g") : QString()));
}

void CheckedPosting::post(const BenchBill& given, const QDate& today) {
    Transaction tx(db_);
    header_.bindValue(":b", given.billNo);
    exec(header_);
    // No row means the bill number is not in CRBillM.
    if (!header_.next())
        throw PostingError(postingtext::billNotFound(given.billNo));
    BenchBill bill;
    bill.billNo = given.billNo;
    const QString postFlag = header_.value(0).toString();
    bill.stockNo = header_.value(1).toString();
    bill.partnerNo = header_.value(2).toString();
    const int lineCount = header_.value(3).toInt();
    const bool inLedger = header_.value(4).toInt() != 0;
    BusinessControls controls;
    controls.negativeStock = levelFromText(header_.value(5).toString(), false);
    controls.credit = levelFromText(header_.value(6).toString(), true);
    controls.closingDate = QDate::fromString(header_.value(7).toString(), QStringLiteral("yyyyMMdd"));
    const double creditLimit = roundMoney(header_.value(8).toDouble());
    // Frees the header result before the lines statement runs on the same connection.
    header_.finish();
    // The closed period is checked before the posted flag, so a posted bill in a closed period
    // reports the closed period.
    if (isInClosedPeriod(controls, bill.billNo))
        throw PostingError(closedPeriodText(controls.closingDate));
    if (postFlag == kPostedFlag)
        throw PostingError(postingtext::alreadyPosted());
    if (inLedger)
        throw PostingError(postingtext::partlyPosted(bill.billNo));
    if (bill.stockNo.trimmed().isEmpty() || bill.partnerNo.trimmed().isEmpty())
        throw PostingError(QStringLiteral("仓库或往来单位不能为空！"));

    const bool out = bill.isDelivery();
    lines_.bindValue(":s", bill.stockNo);
    lines_.bindValue(":b", bill.billNo);
    exec(lines_);
    QHash<QString, double> onHand; // per goods, as the lines so far leave it
    double total = 0;
    while (lines_.next()) {
        const BenchLine line{lines_.value(0).toString(), lines_.value(1).toDouble(),
                             lines_.value(2).toDouble()};
        const double amount = line.qty * line.price;
        if (!fitsMoneyColumn(line.qty) || !fitsMoneyColumn(line.price) || !fitsMoneyColumn(amount))
            throw PostingError(postingtext::figureOutOfRange(line.goodsNo));
        total += amount;
        // A goods item's first line starts from the balance row's closing quantity (0 when null);
        // later lines of the same item continue from onHand.
        const double before = onHand.value(line.goodsNo, lines_.value(3).toDouble());
        const double after = roundQuantity(out ? before - line.qty : before + line.qty);
        onHand.insert(line.goodsNo, after);
        // Only a line that leaves stock below zero and lower than before is refused: before 3 and
        // a delivery of 5 give -2, refused at Forbid; before -4 and a receipt of 1 give -3 and
        // pass.
        if (after < 0 && after < before && controls.negativeStock == ControlLevel::Forbid)
            throw PostingError(QStringLiteral("货品“%1”库存不足！").arg(line.goodsNo), line.goodsNo);
        bill.lines.append(line);
    }
    lines_.finish();
    // Fewer lines read than counted in the header means the goods join dropped a line.
    if (bill.lines.size() < lineCount)
        throw PostingError(QStringLiteral("单据中有货品编码不存在，请重新修改单据！"));
    if (!fitsMoneyColumn(total))
        throw PostingError(postingtext::figureOutOfRange(QString()));

    const PartnerRow partner = readPartner(bill);
    const double amount = billAmount(bill);
    // Checked only for deliveries, at Forbid and with a positive limit: closing 9000 plus amount
    // 1500 against limit 10000 gives 10500 and refuses the bill.
    if (out && controls.credit == ControlLevel::Forbid && creditLimit > 0 &&
        roundMoney(partner.closing + amount) > creditLimit)
        throw PostingError(QStringLiteral("客户“%1”将超过信用额度！").arg(bill.partnerNo));

    // Writes start only after every check has passed, and the commit comes last.
    writeLines(bill, today);
    writePartner(bill, today, partner);
    markPosted(bill, today, true);
    tx.commit();
}

} // namespace qv::bench
