/*
 * Gathers the home page's figures in one call. readHomeFigures reads sales per day once, over the
 * span that both the month tiles and the chart need. It then sums slices of that table for today,
 * this month, last month and last month up to the same day. It adds this month's best sellers, the
 * current receivable and payable balances, row counts of the stock alarm and sales order reports
 * run with their own SQL, and the unposted bills per number prefix. The sales bill types come from
 * the sales analysis definition, so each figure uses that report's condition.
 */
#include "reports/homefigures.h"

#include "core/billguard.h"
#include "core/money.h"
#include "core/sql.h"
#include "reports/analysisdefs.h"
#include "reports/reportcontroller.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace qv {

namespace {

// The bill types of the sales analyses' "全部": deliveries and returns.
const QStringList& salesTypes() {
    // Built on the first call only and kept. The last of the definition's choices is taken as the
    // one covering every sales bill type.
    static const QStringList types =
        analysisReportDef(*analysisDef(QStringLiteral("TFrmXiaoShouEFX"))).choices.constLast().billTypes;
    return types;
}

QDate firstOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}

// Sales and profit per day in [from, to], days without sales left out.
QHash<QDate, SalesFigure> salesByDay(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    // Day is stored as yyyyMMdd text and parsed below. Grouping by Day alone gives one row per
    // day, summed over every bill type in the condition.
    QSqlQuery q = runSql(db, QStringLiteral("SELECT Day, sum(Amt), sum(毛利润) FROM SalesDaySum"),
                         salesSumsCondition(salesTypes(), from, to), QStringLiteral(" GROUP BY Day"));
    QHash<QDate, SalesFigure> days;
    while (q.next()) {
        const QDate day = QDate::fromString(q.value(0).toString(), QStringLiteral("yyyyMMdd"));
        days.insert(day, {q.value(1).toDouble(), q.value(2).toDouble()});
    }
    return days;
}

// Sums every stored day with from <= day <= to, both ends included. Days missing from the table
// add nothing, so a range with no sales gives zero.
SalesFigure addDays(const QHash<QDate, SalesFigure>& days, const QDate& from, const QDate& to) {
    SalesFigure sum;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        if (it.key() >= from && it.key() <= to) {
            sum.sales += it->sales;
            sum.profit += it->profit;
        }
    // The lines are whole cents; rounding takes away what adding doubles left.
    return {roundMoney(sum.sales), roundMoney(sum.profit)};
}

QList<TopGoods> topGoods(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    const SqlCondition where = salesSumsCondition(salesTypes(), from, to);
    // Return lines (XT) subtract their quantity, so Qty is net. HAVING drops groups without lines.
    // Goods_no breaks ties in amount, so the cut at kHomeTopGoods is the same on every run.
    const QString inner =
        QStringLiteral("SELECT Goods_no, sum(CASE WHEN BillType = 'XT' THEN 0 - Qty ELSE Qty END) AS Qty, "
                       "sum(Amt) AS Amt FROM SalesDaySum") +
        where.text +
        QStringLiteral(
            " GROUP BY Goods_no HAVING sum(LineCount) > 0 ORDER BY sum(Amt) DESC, Goods_no LIMIT %1")
            .arg(kHomeTopGoods);
    // The inner query is spliced into the outer one, so its condition's parameters are bound once
    // for the whole statement. The LEFT JOIN keeps a goods number that has no goods row, with an
    // empty name. The outer ORDER BY repeats the ranking because the join need not keep it.
    QSqlQuery q =
        runSql(db,
               "SELECT T.Goods_no, G.Goods_name, T.Qty, T.Amt FROM (" + inner +
                   ") T LEFT JOIN goods G ON G.Goods_no = T.Goods_no ORDER BY T.Amt DESC, T.Goods_no",
               where.params);
    QList<TopGoods> goods;
    while (q.next())
        goods << TopGoods{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                          roundMoney(q.value(3).toDouble())};
    return goods;
}

// ledger is a table name spliced into the SQL. Its rows with BillNo '当前余额' carry each partner's
// current 期末余额. COALESCE turns a ledger without such rows into 0.
double currentBalances(const QSqlDatabase& db, const QString& ledger) {
    return roundMoney(
        sqlScalar(db, "SELECT COALESCE(sum(期末余额), 0) FROM " + ledger + " WHERE BillNo = '当前余额'")
            .toDouble());
}

void addUnposted(const QSqlDatabase& db, const QString& headers, QList<UnpostedBills>& into) {
    // Not posted: any flag but the posted one, as ranges of the flag's index,
    // so that the posted bills of the whole history are not read.
    QSqlQuery q = runSql(db,
                         "SELECT substr(BillNo,1,2), count(*), min(BillNo) FROM " + headers +
                             " WHERE PostFlag IS NULL OR PostFlag < :posted OR PostFlag > :posted"
                             " GROUP BY substr(BillNo,1,2) ORDER BY substr(BillNo,1,2)",
                         {{QStringLiteral("posted"), kPostedFlag}});
    // Appends rather than replaces, so calls for two header tables build one list. Within each
    // table the prefixes come sorted, and min(BillNo) gives the lowest number per prefix.
    while (q.next())
        into << UnpostedBills{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()};
}

} // namespace

// Total of the per-prefix counts; 0 when the list is empty.
int HomeFigures::unpostedCount() const {
    int n = 0;
    for (const UnpostedBills& bills : unposted)
        n += bills.count;
    return n;
}

HomeFigures readHomeFigures(const QSqlDatabase& db, const QDate& today) {
    HomeFigures f;
    f.today = today;
    const QDate monthStart = firstOfMonth(today);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    const QDate lastMonthEnd = monthStart.addDays(-1);
    // Clamped to last month's length. On the 31st after a 30-day month this gives the 30th; on the
    // 5th it gives last month's 5th.
    const QDate lastMonthSameDay = lastMonthStart.addDays(std::min(today.day(), lastMonthEnd.day()) - 1);
    // With kHomeChartDays at 30 this is 29 days back, so the chart holds today and the 29 days
    // before it.
    const QDate chartStart = today.addDays(1 - kHomeChartDays);

    // One read by day covers the tiles and the chart.
    const QHash<QDate, SalesFigure> days = salesByDay(db, std::min(lastMonthStart, chartStart), today);
    f.todaySales = addDays(days, today, today);
    f.thisMonth = addDays(days, monthStart, today);
    f.lastMonth = addDays(days, lastMonthStart, lastMonthEnd);
    f.lastMonthToDate = addDays(days, lastMonthStart, lastMonthSameDay);
    // Every chart day gets a point. A day missing from the table reads as a default SalesFigure
    // and shows 0.
    for (QDate day = chartStart; day <= today; day = day.addDays(1))
        f.lastDays << DaySales{day, roundMoney(days.value(day).sales)};
    f.topGoods = topGoods(db, monthStart, today);

    f.receivables = currentBalances(db, QStringLiteral("YingShouZKMXZ"));
    f.payables = currentBalances(db, QStringLiteral("YingFuZKMXZ"));
    f.alarmGoods =
        sqlScalar(db, "SELECT count(*) FROM (" + reportDef(QStringLiteral("TFrmGoodsKCBJ"))->select + ") A")
            .toInt();
    // The sales orders as the range of their numbers, which the indexes find.
    const SqlCondition salesOrders = billTypeCondition({QStringLiteral("XD")});
    // The sales-order condition and the overdue test filter the rows of the report's own SELECT,
    // wrapped as A, so the count matches what that report lists.
    QSqlQuery overdue =
        runSql(db, "SELECT count(*) FROM (" + reportDef(QStringLiteral("TFrmXSDDZXQK"))->select + ") A",
               salesOrders, QStringLiteral(" AND Overdue = '逾期'"));
    // A statement that returns no row counts as 0.
    f.overdueOrderLines = overdue.next() ? overdue.value(0).toInt() : 0;
    // Goods bill headers are read first, then receipts and payments, which fixes the list's order.
    addUnposted(db, QStringLiteral("CRBillM"), f.unposted);
    addUnposted(db, QStringLiteral("ShouFuKBill"), f.unposted);
    return f;
}

std::optional<double> changePercent(double now, double before) {
    // Anything under half a cent counts as zero, since a change from 0 has no percentage. Dividing
    // by |before| keeps the sign of now - before: now 150 and before -100 give 250.
    if (std::abs(before) < 0.005)
        return std::nullopt;
    return (now - before) / std::abs(before) * 100.0;
}

} // namespace qv
