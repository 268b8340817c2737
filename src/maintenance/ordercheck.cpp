/*
 * Checks that each purchase or sales order line's ExecQty equals the quantity of posted CG and FH
 * bill lines that point at it through OrderLine_ID, and can rewrite it. findings lists the
 * differences, and repair locks and rewrites them in one transaction. checkAndOfferRepair shows
 * the differences, asks, repairs and checks again.
 */
#include "maintenance/ordercheck.h"

#include "core/sql.h"

#include <cmath>

namespace qv::ordercheck {

namespace {

constexpr double kQuantityTolerance = 1e-6;

// What an order line's executed quantity must be.
const QString kExpected =
    QStringLiteral("COALESCE((SELECT sum(d.Qty) FROM CRBillD d JOIN CRBillM b ON b.BillNo = d.BillNo"
                   " WHERE d.OrderLine_ID = o.Line_ID AND b.PostFlag = '已记帐'"
                   " AND substr(b.BillNo,1,2) IN ('CG','FH')), 0)");
const QString kOrderLines = QStringLiteral("substr(o.BillNo,1,2) IN ('CD','XD')");

} // namespace

CheckTable findings(const QSqlDatabase& db) {
    CheckTable table;
    table.columns = {QStringLiteral("问题"), QStringLiteral("订单号"), QStringLiteral("货品编码"),
                     QStringLiteral("已执行数量"), QStringLiteral("已记帐单据合计")};
    QSqlQuery q = runSql(db, "SELECT o.BillNo, o.Goods_no, COALESCE(o.ExecQty, 0), " + kExpected +
                                 " FROM CRBillD o WHERE " + kOrderLines + " ORDER BY o.BillNo, o.Line_ID");
    while (q.next())
        if (std::abs(q.value(2).toDouble() - q.value(3).toDouble()) > kQuantityTolerance)
            table.rows << QVariantList{QStringLiteral("订单已执行数量与已记帐单据不符"), q.value(0),
                                       q.value(1), q.value(2), q.value(3)};
    return table;
}

int repair(const QSqlDatabase& db) {
    Transaction tx(db);
    // Postings lock the order lines they execute: held here first, the
    // sums read next include every posting that committed before.
    if (engineOf(db) == SqlEngine::Postgres)
        runSql(db, "SELECT o.Line_ID FROM CRBillD o WHERE " + kOrderLines + " ORDER BY o.Line_ID FOR UPDATE");
    const int wrong = static_cast<int>(findings(db).rows.size());
    if (wrong > 0)
        runSql(db,
               "UPDATE CRBillD SET ExecQty = " + QString(kExpected).replace("o.Line_ID", "CRBillD.Line_ID") +
                   " WHERE substr(BillNo,1,2) IN ('CD','XD')");
    tx.commit();
    return wrong;
}

CheckTable checkAndOfferRepair(const QSqlDatabase& db, Dialogs& dialogs) {
    CheckTable found = findings(db);
    if (found.rows.isEmpty()) {
        dialogs.ShowInfo(QStringLiteral("订单的已执行数量与已记帐单据相符。"));
        return found;
    }
    if (!dialogs.AskYesNo(QStringLiteral("有%1个订单行的已执行数量与已记帐的进货、发货单据不符，"
                                         "现在按已记帐单据修复吗？")
                              .arg(found.rows.size())))
        return found;
    const int repaired = repair(db);
    CheckTable after = findings(db);
    if (after.rows.isEmpty())
        dialogs.ShowInfo(QStringLiteral("已修复%1个订单行的已执行数量，复查相符。").arg(repaired));
    else
        dialogs.ShowWarning(
            QStringLiteral("修复后仍有%1个订单行不符，请再校验一次。").arg(after.rows.size()));
    // After a full repair the caller gets the list of what was fixed; otherwise it gets the lines
    // still wrong.
    return after.rows.isEmpty() ? found : after;
}

} // namespace qv::ordercheck
