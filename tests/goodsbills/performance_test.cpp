// A bill window on a database of 100,000 bills: opening it, moving between
// bills, listing every bill of the type and loading a bill of 200 lines each
// take well under a tenth of a second on a developer machine. The bounds
// below are loose so that a busy test machine passes; the times are printed.

#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "goodsbills/ui/billgrid.h"
#include "goodsbills/ui/goodsbillwindow.h"

#include <QElapsedTimer>
#include <QTest>
#include <iostream>

namespace qv::test {
namespace {

constexpr int kBills = 100000;
constexpr qint64 kBoundMs = 400;

class BillPerformanceTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        if (IsSkipped())
            return;
        const QString twoDigits = "substr(CAST(100 + %1 AS TEXT), 2, 2)";
        const QString fourDigits = "substr(CAST(10000 + %1 AS TEXT), 2, 4)";
        // 300 bills a day on 333 days of 2025, then 30 of today.
        runSql(db(),
               "INSERT INTO CRBillM (BillNo, YYYYMMXX, MakeDate, MakeBill, Stock_no, Cust_No)"
               " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :last)"
               " SELECT 'FH2025' || " +
                   twoDigits.arg("(i / 300) / 28 + 1") + " || " + twoDigits.arg("(i / 300) % 28 + 1") +
                   " || '0001' || " + fourDigits.arg("i % 300 + 1") +
                   ", '202501AA', :made, '张三', '01', 'K01' FROM n",
               {{"last", kBills - 31}, {"made", QDate(2025, 1, 1)}});
        runSql(db(),
               "INSERT INTO CRBillM (BillNo, YYYYMMXX, MakeDate, MakeBill, Stock_no, Cust_No)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
               " SELECT 'FH202603150001' || " +
                   fourDigits.arg("i") + ", '202603BB', :made, '张三', '01', 'K01' FROM n",
               {{"made", kToday}});
        // The fifth bill of today has 200 lines.
        bigBill = "FH2026031500010005";
        runSql(db(),
               "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
               " SELECT :bill, 'G0' || CAST(1 + i % 5 AS TEXT), i, 1.5, 1, 1 FROM n",
               {{"bill", bigBill}});
        ASSERT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillM").toInt(), kBills);
        // A server gathers statistics of a table that grew by itself soon
        // after; here it has no time to.
        if (isPostgres())
            execDirect(db(), "ANALYZE");
    }

    template <typename Work> qint64 timed(const char* what, Work&& work) {
        QElapsedTimer clock;
        clock.start();
        work();
        const qint64 ms = clock.elapsed();
        std::cout << "  " << what << ": " << ms << " ms\n";
        return ms;
    }

    QString bigBill;
};

TEST_P(BillPerformanceTest, OpeningMovingAndLoadingStayQuickOnALargeDatabase) {
    MainValues values;
    std::unique_ptr<GoodsBillWindow> window;
    EXPECT_LT(timed("open the window",
                    [&] {
                        window = std::make_unique<GoodsBillWindow>(*context, values, *billTypeByPrefix("FH"),
                                                                   GoodsBillWindow::Mode::Editor, nullptr,
                                                                   &pickUi);
                        window->show();
                        QCoreApplication::processEvents();
                    }),
              kBoundMs);
    GoodsBillController& bill = window->controller();
    EXPECT_EQ(bill.billCount(), 30);
    // The first window of the process also loads fonts and styles.
    EXPECT_LT(timed("open another window",
                    [&] {
                        GoodsBillWindow another(*context, values, *billTypeByPrefix("FH"),
                                                GoodsBillWindow::Mode::Editor, nullptr, &pickUi);
                        another.show();
                        QCoreApplication::processEvents();
                    }),
              kBoundMs);
    EXPECT_LT(timed("next bill",
                    [&] {
                        bill.moveNext();
                        QCoreApplication::processEvents();
                    }),
              kBoundMs);
    EXPECT_LT(timed("bill of 200 lines",
                    [&] {
                        bill.moveTo(4);
                        QCoreApplication::processEvents();
                    }),
              kBoundMs);
    EXPECT_EQ(bill.billNo(), bigBill);
    EXPECT_EQ(window->grid()->model()->rowCount(), 200);
    EXPECT_EQ(bill.amountTotalText(), "30,150.00");

    // A search that lists every bill of the type.
    pickUi.onBillSearch = [](BillSearchForm&) { return false; };
    EXPECT_LT(timed("list all 100,000", [&] { bill.search(); }), kBoundMs);
    EXPECT_EQ(bill.billCount(), kBills);
    EXPECT_LT(timed("last of 100,000", [&] { bill.moveLast(); }), kBoundMs);
    EXPECT_EQ(bill.billNo(), "FH2026031500010030");
    EXPECT_LT(timed("one before the last", [&] { bill.movePrior(); }), kBoundMs);
}

QV_INSTANTIATE_FOR_ENGINES(BillPerformanceTest);

} // namespace
} // namespace qv::test
