/*
 * Stress test of concurrent posting: two threads, each with its own database connection, post and
 * unpost 200 prepared bills apiece for the same customer, stock and two goods, with PostingService
 * retrying conflicts. Afterwards the goods totals, the stock balance row, the stock movement rows
 * and the receivable balance are each checked against what the posted bills imply, so a lost
 * update shows as a mismatch.
 */
#include "core/connection.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"

#include <QElapsedTimer>
#include <iostream>
#include <thread>

namespace qv::test {
namespace {

constexpr int kBillsPerWorkstation = 200;

// What one workstation does, in order: bill numbers and whether the step
// unposts instead of posting.
struct Step {
    QString billNo;
    bool unpost = false;
};

class PostingConcurrencyTest : public PostingTest {
protected:
    // Receipts, deliveries and returns of the same two goods items for the
    // same customer; every workstation starts with a receipt, so both race
    // for the customer's first balance row, and the goods have no rows yet.
    QList<Step> prepareWorkstation(int w) {
        // Per workstation: 20 money receipts (i = 1, 11, … 191), 40 returns (multiples of 5) and
        // 140 deliveries. Ten of the deliveries (i = 2, 22, … 182) are unposted right after
        // posting. The serial is the workstation and index padded, so w = 1, i = 1 gives 010001
        // and no number repeats across workstations.
        QList<Step> steps;
        for (int i = 1; i <= kBillsPerWorkstation; ++i) {
            const QString serial =
                QStringLiteral("%1%2").arg(w, 2, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
            if (i % 10 == 1) {
                const QString no = "SK20260302" + serial;
                // The receipt amount of 1.25 times w differs by workstation, so amounts from the
                // two threads cannot cancel out.
                addMoneyBill(no, "K1", 1.25 * w);
                steps.append({no});
            } else if (i % 5 == 0) {
                const QString no = "XT20260302" + serial;
                addGoodsBill(no, "W1", "K1", {{"G1", 2, 1.5}, {"G2", 1, 2}});
                steps.append({no});
            } else {
                const QString no = "FH20260302" + serial;
                addGoodsBill(no, "W1", "K1", {{"G2", 1, 3.1}, {"G1", 3, 0.7}, {"G1", 0.5, 4}});
                steps.append({no});
                if (i % 20 == 2) // take an earlier delivery back now and then
                    steps.append({no, true});
            }
        }
        return steps;
    }

    // Static so the thread gets its own copies of link and steps. Each step adds its retries,
    // lastAttempts() − 1, to the conflict count.
    static void runWorkstation(const DataLink& link, int w, const QList<Step>& steps, QString* failure,
                               int* conflicts) {
        const QString name = QStringLiteral("workstation-%1").arg(w);
        try {
            PostingService service(openConnection(link, name));
            for (const Step& s : steps) {
                if (s.unpost)
                    service.unpostGoodsBill(s.billNo, "工作站");
                else if (s.billNo.startsWith("SK"))
                    service.postMoneyBill(s.billNo, "工作站");
                else
                    service.postGoodsBill(s.billNo, "工作站");
                *conflicts += service.lastAttempts() - 1;
            }
        } catch (const std::exception& e) {
            *failure = errorText(e);
        }
        closeConnection(name);
    }

    double sumOf(const QString& sql) { return sqlScalar(db(), sql).toDouble(); }
};

TEST_P(PostingConcurrencyTest, TwoWorkstationsPostingTheSameGoodsAndCustomerLoseNothing) {
    addStock("W1");
    addCustomer("K1");
    addGoods("G1");
    addGoods("G2");
    QList<Step> steps[2];
    {
        // All bills are committed before the threads start, so both connections see them.
        Transaction tx(db());
        steps[0] = prepareWorkstation(1);
        steps[1] = prepareWorkstation(2);
        tx.commit();
    }

    QString failures[2];
    int conflicts[2] = {0, 0};
    const DataLink link = database().link();
    QElapsedTimer timer;
    timer.start();
    std::thread first(runWorkstation, link, 1, steps[0], &failures[0], &conflicts[0]);
    std::thread second(runWorkstation, link, 2, steps[1], &failures[1], &conflicts[1]);
    first.join();
    second.join();
    // Reports the elapsed time and the number of retries, for information only. Neither is
    // asserted.
    std::cout << "[          ] " << 2 * kBillsPerWorkstation << " bills in " << timer.elapsed() << " ms, "
              << conflicts[0] + conflicts[1] << " conflicts retried\n";
    ASSERT_EQ(failures[0], "");
    ASSERT_EQ(failures[1], "");

    // Expected from the bills themselves.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillM WHERE PostFlag = '已记帐'").toInt() +
                  sqlScalar(db(), "SELECT count(*) FROM ShouFuKBill WHERE PostFlag = '已记帐'").toInt(),
              2 * kBillsPerWorkstation - 20);
    for (const char* g : {"G1", "G2"}) {
        SCOPED_TRACE(g);
        const QString goodsNo = QString::fromLatin1(g);
        const SqlParams p = {{"g", goodsNo}};
        // Returns add to stock and every other posted goods bill subtracts. Money bills have no
        // CRBillD lines, so they do not enter this sum.
        const double expected =
            sqlScalar(db(),
                      "SELECT sum(CASE WHEN substr(m.BillNo,1,2) = 'XT' THEN d.Qty ELSE 0 - d.Qty END) FROM "
                      "CRBillD d "
                      "JOIN CRBillM m ON m.BillNo = d.BillNo WHERE m.PostFlag = '已记帐' AND d.Goods_no = :g",
                      p)
                .toDouble();
        const double stockSum = goods(goodsNo).stockSum;
        EXPECT_DOUBLE_EQ(stockSum, expected);
        EXPECT_DOUBLE_EQ(stockSum, balance(goodsNo, "W1")->closing);
        EXPECT_DOUBLE_EQ(stockSum, sqlScalar(db(),
                                             "SELECT sum(RuKuQty) - sum(ChuKuQty) FROM CKMXZ "
                                             "WHERE Goods_no = :g AND BillNo <> '当前余额'",
                                             p)
                                       .toDouble());
    }
    // The receivable: deliveries less returns less receipts, to the cent.
    double expected = 0;
    // Recomputes each posted line's amount with its price and discount, adds deliveries, subtracts
    // returns and then subtracts posted receipts. It rounds once at the end to compare to the
    // cent.
    QSqlQuery bills = runSql(db(), "SELECT m.BillNo, d.Qty, d.Price, d.ZheKou FROM CRBillM m JOIN CRBillD d "
                                   "ON d.BillNo = m.BillNo WHERE m.PostFlag = '已记帐'");
    while (bills.next()) {
        const double amount =
            tradeLineAmount(bills.value(1).toDouble(), bills.value(2).toDouble(), bills.value(3).toDouble());
        expected += bills.value(0).toString().startsWith("XT") ? -amount : amount;
    }
    expected -= sumOf("SELECT sum(Amt) FROM ShouFuKBill WHERE PostFlag = '已记帐'");
    const auto receivable = partnerBalance(true, "K1");
    ASSERT_TRUE(receivable);
    EXPECT_DOUBLE_EQ(receivable->closing, roundMoney(expected));
    EXPECT_DOUBLE_EQ(
        receivable->closing,
        roundMoney(
            sumOf("SELECT sum(借方发生) - sum(贷方发生) FROM YingShouZKMXZ WHERE BillNo <> '当前余额'")));
    // Exactly one balance row shows that the two threads racing for the customer's first row did
    // not both create one.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM YingShouZKMXZ WHERE BillNo = '当前余额'").toInt(), 1);
}

QV_INSTANTIATE_FOR_ENGINES(PostingConcurrencyTest);

} // namespace
} // namespace qv::test
