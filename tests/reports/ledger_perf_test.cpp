// Times of the ledger kinds on a seeded ledger of 1,000,000 stock rows over
// two years and 300,000 rows of each partner ledger (label "perf"): each run
// beside the time its statements take alone.
#include "core/clock.h"
#include "core/sql.h"
#include "reports/reportcontroller.h"
#include "reports/reportledgers.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace qv::test {
namespace {

// The recursive counter yields i from 0 to kStockRows - 1, so the stock ledger gets exactly this
// many generated rows before its balance rows are added.
constexpr int kStockRows = 1000000;
constexpr int kPartnerRows = 300000;
// One bench_days row per day index 0..729, and every generated row maps onto one of them.
constexpr int kDays = 730; // 2025-01-01 .. 2026-12-31

// Each test seeds the full ledgers in SetUp, with the clock fixed to the last seeded day, so
// "today" in the reports is the end of the data.
class LedgerPerfTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine returns before the clock is fixed or anything is seeded.
        if (IsSkipped())
            return;
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 31), QTime(10, 0)));
        seed();
    }
    void TearDown() override {
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // The calendar table is filled first, and both bulk inserts join against it. Each ledger then
    // gets its balance rows from its own movements. ANALYZE comes last so the timed queries plan
    // with current statistics.
    void seed() {
        QElapsedTimer timer;
        timer.start();
        // Statements that cannot be prepared on PostgreSQL run directly.
        QSqlQuery direct(db());
        ASSERT_TRUE(direct.exec("CREATE TABLE bench_days (d INTEGER PRIMARY KEY, ymd VARCHAR(8), day DATE)"));
        // Wrapping the 730 inserts in one transaction commits them once instead of per row.
        db().transaction();
        const QDate first(2025, 1, 1);
        for (int d = 0; d < kDays; ++d)
            runSql(db(), "INSERT INTO bench_days VALUES (:d, :ymd, :day)",
                   {{"d", d}, {"ymd", first.addDays(d).toString("yyyyMMdd")}, {"day", first.addDays(d)}});
        db().commit();
        // %1 is the last counter value, not a count: arg(kStockRows - 1) produces kStockRows rows.
        const QString numbers =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        // Adding 10000 and dropping the first character gives a zero-padded four-digit serial: i =
        // 7 gives "10007", and then "0007".
        const QString serial = "substr(CAST(10000 + (i % 10000) AS VARCHAR(8)), 2, 4)";
        // Even i become purchases (CG, 10 in), odd i deliveries (FH, 7 out). Goods cycle over 2000
        // codes and stock over 5, changing every 2000 rows, so all 10000 pairs occur. The day is i
        // * 730 / 1000000 in integer division, so i = 999999 lands on day 729.
        runSql(db(),
               "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, "
               "ChuKuQty) " +
                   numbers.arg(kStockRows - 1) +
                   "SELECT D.day, CASE WHEN i % 2 = 0 THEN 'CG' ELSE 'FH' END || D.ymd || '0001' || " +
                   serial +
                   ", 'G' || CAST(i % 2000 AS VARCHAR(8)), 'S' || CAST((i / 2000) % 5 AS VARCHAR(8)), 0, 0, "
                   "CASE WHEN i % 2 = 0 THEN 10 ELSE 0 END, CASE WHEN i % 2 = 1 THEN 7 ELSE 0 END "
                   "FROM n JOIN bench_days D ON D.d = i * " +
                   QString::number(kDays) + " / " + QString::number(kStockRows));
        // Adds one 当前余额 row per goods/stock pair, dated at the pair's latest movement, with
        // QiMoQty as inflow minus outflow. It must follow the bulk insert, which it aggregates.
        runSql(db(), "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, "
                     "ChuKuQty) SELECT max(PostDate), '当前余额', Goods_no, Stock_no, 0, "
                     "sum(RuKuQty) - sum(ChuKuQty), 0, 0 FROM CKMXZ GROUP BY Goods_no, Stock_no");
        // Both partner ledgers get identical data.
        for (const char* table : {"YingShouZKMXZ", "YingFuZKMXZ"}) {
            // PostDate here is the yyyyMMdd text from bench_days, not the DATE column the stock
            // rows use. Even i are 100.5 debits, odd i are 80 credits, spread over 500 customers.
            runSql(
                db(),
                QString("INSERT INTO %1 (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额) ")
                        .arg(table) +
                    numbers.arg(kPartnerRows - 1) +
                    "SELECT D.ymd, CASE WHEN i % 2 = 0 THEN 'FH' ELSE 'SK' END || D.ymd || '0001' || " +
                    serial +
                    ", 'K' || CAST(i % 500 AS VARCHAR(8)), 0, CASE WHEN i % 2 = 0 THEN 100.5 ELSE 0 END, "
                    "CASE WHEN i % 2 = 1 THEN 80 ELSE 0 END, 0 FROM n JOIN bench_days D ON D.d = i * " +
                    QString::number(kDays) + " / " + QString::number(kPartnerRows));
            // Adds one closing-balance row per customer, equal to that customer's debits minus
            // credits.
            runSql(
                db(),
                QString("INSERT INTO %1 (PostDate, BillNo, Cust_No, 期初余额, 借方发生, 贷方发生, 期末余额) "
                        "SELECT max(PostDate), '当前余额', Cust_No, 0, 0, 0, "
                        "sum(借方发生) - sum(贷方发生) FROM %1 GROUP BY Cust_No")
                    .arg(table));
        }
        ASSERT_TRUE(direct.exec("ANALYZE"));
        std::printf("[perf] %s: seeded %d stock and 2 x %d partner ledger rows in %lld ms\n",
                    isPostgres() ? "PostgreSQL" : "SQLite", kStockRows, kPartnerRows,
                    static_cast<long long>(timer.elapsed()));
    }

    // The median of five runs of the window's run, and of its statements alone.
    void measure(const char* what, const QString& key, const QDate& from, const QDate& to,
                 const QStringList& codes, double limitMs) {
        // The controller and the direct run both use this same definition.
        const ReportDef& def = *reportDef(key);
        ReportController c(def, data(), dialogs, nullptr);
        c.setDateRange(from, to);
        // Filter i gets codes[i], so the codes must follow the report's filter order; an empty
        // list leaves every filter unchecked.
        for (int i = 0; i < codes.size(); ++i) {
            c.setFilterChecked(i, true);
            c.setFilterCode(i, codes[i]);
        }
        QList<qint64> runs, bare;
        // Each of the five rounds times the controller's run, then replays the same ledger run
        // with only statement execution and fetching timed.
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            ASSERT_TRUE(c.run());
            runs << t.nsecsElapsed();
            qint64 sql = 0;
            // Adds up the time of every statement the ledger run issues, so bare is the pure
            // database cost of one run.
            const StatementReader read = [&](const QString& text, const SqlParams& params) {
                QElapsedTimer s;
                s.start();
                QSqlQuery q = runSql(db(), text, params);
                FetchedRows rows = fetchAll(q);
                sql += s.nsecsElapsed();
                return rows;
            };
            runLedgerReport(def, LedgerRunInput{from, to, currentDate(), codes, engineOf(db()), {}}, read);
            bare << sql;
        }
        std::sort(runs.begin(), runs.end());
        std::sort(bare.begin(), bare.end());
        // The values are nanoseconds; after sorting five values, index 2 is the median.
        const double runMs = runs[2] / 1e6;
        const double bareMs = bare[2] / 1e6;
        // limitMs is only printed, never asserted, and the ratio falls back to 0 when the bare
        // time is zero.
        std::printf(
            "[perf] %-10s %-42s rows %6lld  run %8.1f ms  bare SQL %8.1f ms  ratio %.2f  target %.0f ms\n",
            isPostgres() ? "PostgreSQL" : "SQLite", what, static_cast<long long>(c.result().rows.size()),
            runMs, bareMs, bareMs > 0 ? runMs / bareMs : 0.0, limitMs);
        // The only assertion is that the run produced rows.
        EXPECT_FALSE(c.result().rows.isEmpty()) << what;
    }

    RecordingDialogs dialogs;
};

TEST_P(LedgerPerfTest, LedgerKindsOnAMillionRows) {
    measure("stock ledger, one pair, last month", "TFrmCKHPMXZ", {2026, 11, 1}, {2026, 11, 30}, {"S0", "G0"},
            100);
    measure("receivable ledger, one customer, last month", "TFrmYSZKMXZ", {2026, 11, 1}, {2026, 11, 30},
            {"K0"}, 100);
    // The older one-month windows test the same overview far from the "today" at the end of the
    // data.
    measure("in/out overview, last month", "TFrmCKSFYLB", {2026, 11, 1}, {2026, 11, 30}, {}, 300);
    measure("in/out overview, two years back", "TFrmCKSFYLB", {2025, 1, 1}, {2025, 1, 31}, {}, 300);
    measure("in/out overview, a year back", "TFrmCKSFYLB", {2025, 12, 1}, {2025, 12, 31}, {}, 300);
    measure("receivable summary, last month", "TFrmYSZKHZTJ", {2026, 11, 1}, {2026, 11, 30}, {}, 300);
    measure("receivable summary, two years back", "TFrmYSZKHZTJ", {2025, 1, 1}, {2025, 1, 31}, {}, 300);
    // The ageing report is given a one-day range.
    measure("receivable ageing, all customers", "TFrmYSZKZLFX", {2026, 12, 31}, {2026, 12, 31}, {}, 500);
}

QV_INSTANTIATE_FOR_ENGINES(LedgerPerfTest);

} // namespace
} // namespace qv::test
