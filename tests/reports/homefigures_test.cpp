// The home page's figures on both engines, each against the report that
// shows the same figure for the same period: the sales analyses ("全部"),
// the partner summaries' closing totals and the stock alarm list.
#include "analysis_fixture.h"
#include "report_fixture.h"
#include "core/money.h"
#include "core/sql.h"
#include "reports/analysisdefs.h"
#include "reports/homefigures.h"
#include "reports/ledgerdefs.h"
#include "reports/reportcontroller.h"
#include "support/recording_dialogs.h"

namespace qv::test {
namespace {

class HomeFiguresTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedAnalysisCompany(db());
    }

    // The analysis' totals cell over the days with every document ("全部").
    QString analysisTotal(const QString& key, const QDate& from, const QDate& to) {
        ReportDef def = analysisReportDef(*analysisDef(key));
        setAnalysisPeriod(def, AnalysisPeriod::Month);
        ReportController c(def, data(), dialogs, nullptr);
        c.setChoice(2);
        c.setDateChecked(true);
        c.setDateRange(from, to);
        EXPECT_TRUE(c.run());
        return c.gridTable().totals.value(1);
    }

    // A summary's total of a column, run up to the day.
    QString summaryTotal(const QString& key, const QString& field, const QDate& to) {
        ReportController c(*reportDef(key), data(), dialogs, nullptr);
        c.setDateRange(QDate(2000, 1, 1), to);
        EXPECT_TRUE(c.run());
        const DataTable grid = c.gridTable();
        return grid.totals.value(grid.columnIndex(field));
    }

    void expectSameAsTheAnalyses(const QString& what, const SalesFigure& figure, const QDate& from,
                                 const QDate& to) {
        SCOPED_TRACE(what.toStdString());
        EXPECT_EQ(formatMoney(figure.sales), analysisTotal("TFrmXiaoShouEFX", from, to));
        EXPECT_EQ(formatMoney(figure.profit), analysisTotal("TFrmLiRunFX", from, to));
    }

    RecordingDialogs dialogs;
};

TEST_P(HomeFiguresTest, SalesFiguresEqualTheAnalysesOfTheirPeriods) {
    // A day with a return only, the first days of a month (last month's
    // same days), and the end of a month whose previous one is shorter.
    for (const QDate today : {QDate(2026, 12, 26), QDate(2027, 1, 3), QDate(2027, 3, 31), QDate(2026, 12, 2)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        const HomeFigures f = readHomeFigures(db(), today);
        const QDate monthStart(today.year(), today.month(), 1);
        const QDate lastStart = monthStart.addMonths(-1);
        const QDate lastEnd = monthStart.addDays(-1);
        expectSameAsTheAnalyses("today", f.todaySales, today, today);
        expectSameAsTheAnalyses("this month", f.thisMonth, monthStart, today);
        expectSameAsTheAnalyses("last month", f.lastMonth, lastStart, lastEnd);
        expectSameAsTheAnalyses("last month to date", f.lastMonthToDate, lastStart,
                                std::min(lastStart.addDays(today.day() - 1), lastEnd));

        ASSERT_EQ(f.lastDays.size(), kHomeChartDays);
        EXPECT_EQ(f.lastDays.constFirst().day, today.addDays(1 - kHomeChartDays));
        EXPECT_EQ(f.lastDays.constLast().day, today);
        for (const DaySales& day : f.lastDays)
            EXPECT_EQ(formatMoney(day.sales), analysisTotal("TFrmXiaoShouEFX", day.day, day.day))
                << day.day.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(HomeFiguresTest, TheFiguresOfOneDayAsTheCompanyBookedThem) {
    // 3 January 2027: one delivery of 8.00 today; December had 157.98 net
    // (46.97 of it in its first three days), its profit 104.98 (31.97).
    const HomeFigures f = readHomeFigures(db(), QDate(2027, 1, 3));
    EXPECT_DOUBLE_EQ(f.todaySales.sales, 8.00);
    EXPECT_DOUBLE_EQ(f.todaySales.profit, 5.50);
    EXPECT_DOUBLE_EQ(f.thisMonth.sales, 8.00);
    EXPECT_DOUBLE_EQ(f.lastMonth.sales, 157.98);
    EXPECT_DOUBLE_EQ(f.lastMonth.profit, 104.98);
    EXPECT_DOUBLE_EQ(f.lastMonthToDate.sales, 46.97);
    EXPECT_DOUBLE_EQ(f.lastMonthToDate.profit, 31.97);
    EXPECT_NEAR(*changePercent(f.thisMonth.sales, f.lastMonthToDate.sales), -82.97, 0.01);
    EXPECT_FALSE(changePercent(5, 0).has_value());

    // December's best sellers, returns taken off: G01 11 pieces for 106.98,
    // then G02 3 for 51.00.
    const HomeFigures dec = readHomeFigures(db(), QDate(2026, 12, 31));
    ASSERT_EQ(dec.topGoods.size(), 2);
    EXPECT_EQ(dec.topGoods[0].goodsNo, "G01");
    EXPECT_EQ(dec.topGoods[0].goodsName, "螺丝刀");
    EXPECT_DOUBLE_EQ(dec.topGoods[0].qty, 11);
    EXPECT_DOUBLE_EQ(dec.topGoods[0].amount, 106.98);
    EXPECT_EQ(dec.topGoods[1].goodsNo, "G02");
    EXPECT_DOUBLE_EQ(dec.topGoods[1].qty, 3);
    EXPECT_DOUBLE_EQ(dec.topGoods[1].amount, 51.00);

    // Oldest first by number; receipts and payments after the goods bills.
    QStringList unposted;
    for (const UnpostedBills& b : f.unposted)
        unposted << QStringLiteral("%1 %2 %3").arg(b.prefix).arg(b.count).arg(b.firstBillNo);
    EXPECT_EQ(unposted, (QStringList{"CG 1 CG2026120200010002", "CT 1 CT2026120200010001",
                                     "FH 1 FH2026120500010001", "XT 1 XT2026120200010002"}));
    EXPECT_EQ(f.unpostedCount(), 4);
    addMoneyBill(db(), "SK2027010300010001", "K2", 12);
    const HomeFigures withReceipt = readHomeFigures(db(), QDate(2027, 1, 3));
    EXPECT_EQ(withReceipt.unposted.constLast().prefix, "SK");
    EXPECT_EQ(withReceipt.unpostedCount(), 5);
}

TEST_P(HomeFiguresTest, BalancesAndTheAlarmEqualTheirReports) {
    // A goods item above its maximum and one below its minimum alarm; equal
    // limits (none set) never do.
    runSql(db(), "UPDATE goods SET StockMax = 5, StockMin = 1, StockSum = 9 WHERE Goods_no = 'G01'");
    runSql(db(), "UPDATE goods SET StockMax = 50, StockMin = 10, StockSum = 3 WHERE Goods_no = 'G02'");
    const QDate today(2027, 1, 5);
    const HomeFigures f = readHomeFigures(db(), today);
    EXPECT_EQ(formatMoney(f.receivables), summaryTotal("TFrmYSZKHZTJ", "期末余额", today));
    EXPECT_EQ(formatMoney(f.payables), summaryTotal("TFrmYFZKHZTJ", "期末余额", today));
    EXPECT_NE(f.receivables, 0);
    EXPECT_NE(f.payables, 0);

    ReportController alarm(*reportDef("TFrmGoodsKCBJ"), data(), dialogs, nullptr);
    ASSERT_TRUE(alarm.run());
    EXPECT_EQ(f.alarmGoods, alarm.result().rows.size());
    EXPECT_EQ(f.alarmGoods, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(HomeFiguresTest, AnEmptyCompanyHasZerosAndThirtyEmptyDays) {
    runSql(db(), "DELETE FROM CRBillD");
    runSql(db(), "DELETE FROM CRBillM");
    runSql(db(), "DELETE FROM ShouFuKBill");
    runSql(db(), "DELETE FROM YingShouZKMXZ");
    runSql(db(), "DELETE FROM YingFuZKMXZ");
    runSql(db(), "DELETE FROM SalesDaySum"); // kept with the bills they sum
    const HomeFigures f = readHomeFigures(db(), QDate(2026, 12, 26));
    EXPECT_EQ(f.todaySales.sales, 0);
    EXPECT_EQ(f.thisMonth.profit, 0);
    EXPECT_EQ(f.receivables, 0);
    EXPECT_EQ(f.unpostedCount(), 0);
    EXPECT_TRUE(f.topGoods.isEmpty());
    ASSERT_EQ(f.lastDays.size(), kHomeChartDays);
    for (const DaySales& day : f.lastDays)
        EXPECT_EQ(day.sales, 0);
}

} // namespace

QV_INSTANTIATE_FOR_ENGINES(HomeFiguresTest);

} // namespace qv::test
