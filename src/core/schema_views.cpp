#include "core/schema.h"

namespace qv::schema {

namespace {

// Amount expressions of the bill lines, the SQL twins of tradeLineAmount and
// stockLineAmount: the same double operations in the same order, then the
// rounding of roundMoney written out as plain SQL, so that the views answer
// in any SQLite tool or PostgreSQL client. An empty quantity or price counts
// as 0, an empty discount as 1 (the column default), as the windows read them.
const QString kQty = "COALESCE(D.Qty,0)";
const QString kStockTakingQty = "(COALESCE(D.ShiJiQty,0) - COALESCE(D.ZhangMianQty,0))";
const QString kTradeValue = "COALESCE(D.Qty,0) * COALESCE(D.Price,0) * COALESCE(D.ZheKou,1)";
const QString kStockValue = "COALESCE(D.Qty,0) * COALESCE(D.AvgPrice,0)";
const QString kBillType = "substr(M.BillNo,1,2)";

QList<View> buildViews(SqlEngine engine) {
    const QString tradeAmount = moneyRoundSql(engine, kTradeValue);
    const QString stockAmount = moneyRoundSql(engine, kStockValue);
    const QString stockTakingAmount = moneyRoundSql(engine, kStockTakingQty + " * COALESCE(D.AvgPrice,0)");
    QList<View> v;
    v << View{"GoodsTypeGoodsView",
              "SELECT GoodsType_no, Prevno FROM GoodsType "
              "UNION ALL SELECT Goods_no AS GoodsType_no, GoodsType_no AS Prevno FROM goods"};
    v << View{"AreaCustView", "SELECT Area_no FROM Area UNION ALL SELECT Cust_No AS Area_no FROM Cust"};
    v << View{"AreaGongYingView",
              "SELECT Area_no FROM Area UNION ALL SELECT Cust_No AS Area_no FROM GongYing"};
    v << View{"AreaCustGongYingView", "SELECT Area_no AS Code, Prevno FROM Area "
                                      "UNION ALL SELECT Cust_No AS Code, Area_no AS Prevno FROM Cust "
                                      "UNION ALL SELECT Cust_No AS Code, Area_no AS Prevno FROM GongYing"};
    v << View{"CKMXZView",
              "SELECT C.自动编号, C.PostDate, C.BillNo, C.Goods_no, C.Stock_no, C.QiChuQty, C.QiMoQty, "
              "C.RuKuQty, C.ChuKuQty, C.Price, G.AvgPrice, S.Stock_name "
              "FROM CKMXZ C LEFT JOIN goods G ON G.Goods_no = C.Goods_no "
              "LEFT JOIN stockCode S ON S.Stock_no = C.Stock_no"};
    // Every goods-bill line, posted or not; the stock-taking quantity is the
    // difference the window shows.
    v << View{"ViewCKBillAmt",
              "SELECT M.BillNo, M.Stock_no, M.Cust_No, M.YeWuYuan_No, M.YYYYMMXX, M.PostFlag, D.Goods_no, "
              "CASE WHEN " +
                  kBillType + " = 'PD' THEN " + kStockTakingQty +
                  " ELSE D.Qty END AS Qty, "
                  "D.Price, D.ZheKou, D.AvgPrice, "
                  "CASE WHEN " +
                  kBillType + " IN ('CG','CT','FH','XT') THEN " + tradeAmount + " WHEN " + kBillType +
                  " = 'PD' THEN " + stockTakingAmount + " ELSE " + stockAmount +
                  " END AS Amt "
                  "FROM CRBillM M JOIN CRBillD D ON D.BillNo = M.BillNo"};
    // Posted sales deliveries and returns; returns count negative.
    const QString sign = "CASE WHEN " + kBillType + " = 'XT' THEN 0 - %1 ELSE %1 END";
    const QString profit = moneyRoundSql(engine, tradeAmount + " - " + kQty + " * COALESCE(D.AvgPrice,0)");
    v << View{"View销售统计",
              "SELECT M.BillNo, M.Stock_no, M.Cust_No, M.YeWuYuan_No, D.Goods_no, D.Qty, D.Price, D.ZheKou, "
              "D.AvgPrice, substr(M.BillNo,3,8) AS YYYYMMDD, M.YYYYMMXX, substr(M.BillNo,3,6) AS YYYYMM, " +
                  sign.arg(tradeAmount) + " AS Amt, " + sign.arg(profit) +
                  " AS 毛利润 "
                  "FROM CRBillM M JOIN CRBillD D ON D.BillNo = M.BillNo "
                  "WHERE " +
                  kBillType + " IN ('FH','XT') AND M.PostFlag = '已记帐'"};
    v << View{"库存报警", "SELECT G.Goods_no, G.Goods_name, G.StockMax, G.StockMin, G.StockSum, "
                          "COALESCE((SELECT sum(C.QiMoQty) FROM CKMXZ C "
                          "WHERE C.Goods_no = G.Goods_no AND C.BillNo = '当前余额'), 0) AS QiMoQty之sum "
                          "FROM goods G"};
    return v;
}

} // namespace

QString moneyRoundSql(SqlEngine engine, const QString& value) {
    // y = value x 100 rounded to the nearest whole number, halves to the even
    // one, by the floating-point unit itself: adding and taking away 2^52
    // leaves no room for a fraction, and IEEE arithmetic rounds to nearest,
    // ties to even. From 2^52 on every double is whole already. One y per
    // branch keeps nested roundings (the gross profit) cheap: no engine
    // shares a repeated subexpression. Then / 100, as roundMoney does.
    const QString big = engine == SqlEngine::Postgres ? QStringLiteral("CAST(4503599627370496 AS DOUBLE PRECISION)")
                                                      : QStringLiteral("4503599627370496.0");
    const QString y = "((" + value + ") * 100.0)";
    return "(CASE WHEN abs(" + y + ") >= " + big + " THEN " + y + " WHEN " + y + " >= 0 THEN (" + y + " + " +
           big + ") - " + big + " ELSE (" + y + " - " + big + ") + " + big + " END / 100.0)";
}

const QList<View>& views(SqlEngine engine) {
    static const QList<View> sqlite = buildViews(SqlEngine::Sqlite);
    static const QList<View> postgres = buildViews(SqlEngine::Postgres);
    return engine == SqlEngine::Postgres ? postgres : sqlite;
}

} // namespace qv::schema
