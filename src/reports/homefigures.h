#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv {

// The figures of the main window's home page, read in one go. Sales are the
// posted deliveries less the posted returns, as the sales analyses count them
// with "全部"; every amount is the sum of the lines' amounts rounded to the
// cent, so each figure equals what the report behind its tile shows.
struct SalesFigure {
    double sales = 0;
    double profit = 0;
};

struct DaySales {
    QDate day;
    double sales = 0;
};

struct TopGoods {
    QString goodsNo;
    QString goodsName;
    double qty = 0; // returns counted negative
    double amount = 0;
};

// Bills of one type not posted yet; the first is the oldest by number.
struct UnpostedBills {
    QString prefix; // "FH", "SK"
    int count = 0;
    QString firstBillNo;
};

struct HomeFigures {
    QDate today;
    SalesFigure todaySales;
    SalesFigure thisMonth;       // the 1st up to today
    SalesFigure lastMonth;       // the whole month
    SalesFigure lastMonthToDate; // the 1st up to today's day (or its last day)
    double receivables = 0;      // every customer's current balance, added
    double payables = 0;
    int alarmGoods = 0; // as "库存报警查询" lists them
    int overdueOrderLines = 0; // sales order lines "销售订单执行情况" lists as overdue
    QList<UnpostedBills> unposted; // goods bill types, then receipts and payments
    QList<DaySales> lastDays;      // the 30 days up to today, oldest first, every day
    QList<TopGoods> topGoods;      // this month's ten best sellers by amount

    int unpostedCount() const;
};

inline constexpr int kHomeChartDays = 30;
inline constexpr int kHomeTopGoods = 10;

// Reads every figure for the given day. Throws DbError.
HomeFigures readHomeFigures(const QSqlDatabase& db, const QDate& today);

// The change from before to now in per cent of before; none when before is 0.
std::optional<double> changePercent(double now, double before);

} // namespace qv
