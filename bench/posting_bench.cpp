// Posting benchmark: the posting service against two hand-written minimums,
// one without any checks and one with the checks the service makes, and the
// cost of unposting against the length of a pair's history.
//
//   quorvel_posting_bench                      SQLite files in a temporary folder
//   quorvel_posting_bench --pg 127.0.0.1:5432  three scratch databases on that server
//
// Every business control is on unless --no-controls: stock below zero and
// credit limits at 禁止, the books closed before the bills' first day.
// Options: --bills N (10000), --unpost N (1000), --history N (100000),
// --repeat N (200), --pg-user NAME (postgres).
#include "bench_data.h"
#include "checked_posting.h"
#include "minimal_posting.h"

#include "core/connection.h"
#include "core/datalink.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
#include "posting/postingerror.h"
#include "posting/postingservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace qv;
using namespace qv::bench;

namespace {

const QDate kToday(2026, 3, 15);

struct Options {
    QString server;
    QString user = QStringLiteral("postgres");
    int bills = 10000;
    int unpost = 1000;
    int history = 100000;
    int repeat = 200;
    bool controls = true;
};

void say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Fresh databases: "a" for the service, "b" for the minimum, "c" for the
// checked minimum.
const char* const kSides[] = {"a", "b", "c"};

class Databases {
public:
    explicit Databases(const Options& o) : options_(o) {
        if (o.server.isEmpty()) {
            for (const char* n : kSides)
                links_.append(
                    parseDataLink("Provider=QSQLITE;Data Source=" + dir_.filePath(QString("%1.MDb").arg(n)),
                                  dir_.filePath("StockLINK.UDL")));
            return;
        }
        admin_ = openConnection(link("postgres"), "bench-admin");
        for (const char* n : kSides) {
            const QString name =
                QStringLiteral("qv_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
            execDirect(admin_, "DROP DATABASE IF EXISTS " + name);
            execDirect(admin_, "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
            names_.append(name);
            links_.append(link(name));
        }
    }
    ~Databases() {
        for (const char* n : kSides)
            closeConnection(QStringLiteral("bench-") + QLatin1String(n));
        for (const QString& name : names_) {
            try {
                execDirect(admin_, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            } catch (const std::exception& e) {
                say(QStringLiteral("cannot drop %1: %2").arg(name, e.what()));
            }
        }
        admin_ = QSqlDatabase();
        closeConnection("bench-admin");
    }

    QSqlDatabase open(int i) {
        QSqlDatabase db = openConnection(links_.at(i), QStringLiteral("bench-") + QLatin1String(kSides[i]));
        schema::ensureSchema(db);
        return db;
    }
    QString describe() const { return links_.first().describeTarget(); }

private:
    DataLink link(const QString& database) const {
        return parseDataLink(QStringLiteral("Provider=QPSQL;Data Source=%1/%2;User ID=%3")
                                 .arg(options_.server, database, options_.user),
                             "(bench)");
    }

    Options options_;
    QTemporaryDir dir_;
    QSqlDatabase admin_;
    QStringList names_;
    QList<DataLink> links_;
};

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

using Side = std::function<void(int)>;

struct Timing {
    QList<double> wall; // seconds of each side
    QList<double> cpu;  // this thread's CPU seconds
};

// Runs the sides chunk by chunk, taking turns, so that all meet the same
// machine load and the same ledger sizes.
Timing alternate(int count, int chunk, const QList<Side>& sides,
                 const std::function<void()>& afterFirstChunk = {}) {
    Timing timing;
    timing.wall.fill(0, sides.size());
    timing.cpu.fill(0, sides.size());
    QElapsedTimer t;
    for (int start = 0; start < count; start += chunk) {
        const int end = qMin(count, start + chunk);
        for (qsizetype side = 0; side < sides.size(); ++side) {
            const qint64 cpu = threadCpuNs();
            t.start();
            for (int i = start; i < end; ++i)
                sides[side](i);
            timing.wall[side] += t.nsecsElapsed() / 1e9;
            timing.cpu[side] += (threadCpuNs() - cpu) / 1e9;
        }
        if (start == 0 && afterFirstChunk)
            afterFirstChunk();
    }
    return timing;
}

// Bills per second of the service (side 0) and of one minimum, and their
// ratio; for SQLite, whose work all runs in this thread, also the ratio of
// CPU time, which the load of other programs on the machine does not blur.
void report(const char* what, int count, const Timing& timing, int minimum, const char* name,
            bool inProcess) {
    const double service = count / timing.wall[0];
    const double floor = count / timing.wall[minimum];
    QString line = QStringLiteral("%1  service %2 bills/s   %3 %4 bills/s   service/%3 %5")
                       .arg(QLatin1String(what), -10)
                       .arg(service, 8, 'f', 1)
                       .arg(QLatin1String(name))
                       .arg(floor, 8, 'f', 1)
                       .arg(service / floor, 0, 'f', 2);
    if (inProcess)
        line += QStringLiteral("   (CPU time: %1)").arg(timing.cpu[minimum] / timing.cpu[0], 0, 'f', 2);
    say(line);
}

// The ledgers and their sums after the same bills: they must agree.
QString ledgerDigest(const QSqlDatabase& db) {
    QStringList parts;
    for (const char* sql :
         {"SELECT Goods_no, StockSum, AvgPrice FROM goods ORDER BY Goods_no",
          "SELECT Goods_no, Stock_no, QiMoQty, Price FROM CKMXZ WHERE BillNo = '当前余额' ORDER BY Goods_no, "
          "Stock_no",
          "SELECT count(*), sum(RuKuQty), sum(ChuKuQty) FROM CKMXZ",
          "SELECT Cust_No, 期末余额 FROM YingShouZKMXZ WHERE BillNo = '当前余额' ORDER BY Cust_No",
          "SELECT Cust_No, 期末余额 FROM YingFuZKMXZ WHERE BillNo = '当前余额' ORDER BY Cust_No",
          "SELECT count(*) FROM YingShouZKMXZ", "SELECT count(*) FROM YingFuZKMXZ",
          "SELECT Goods_no, Stock_no, YM, RuKuQty, ChuKuQty, RuKuAmt, ChuKuAmt FROM StockMonthSum"
          " ORDER BY Goods_no, Stock_no, YM",
          "SELECT Goods_no, Stock_no, Y, RuKuQty, ChuKuQty, RuKuAmt, ChuKuAmt FROM StockYearSum"
          " ORDER BY Goods_no, Stock_no, Y",
          "SELECT Cust_No, YM, 借方发生, 贷方发生 FROM YingShouMonthSum ORDER BY Cust_No, YM",
          "SELECT Cust_No, YM, 借方发生, 贷方发生 FROM YingFuMonthSum ORDER BY Cust_No, YM",
          "SELECT Cust_No, Y, 借方发生, 贷方发生 FROM YingShouYearSum ORDER BY Cust_No, Y",
          "SELECT Cust_No, Y, 借方发生, 贷方发生 FROM YingFuYearSum ORDER BY Cust_No, Y",
          "SELECT Day, BillType, Goods_no, Stock_no, Cust_No, YYYYMMXX, Qty, Amt, 毛利润 FROM SalesDaySum"
          " ORDER BY Day, BillType, Goods_no, Stock_no, Cust_No, YYYYMMXX",
          "SELECT BillType, YM, Goods_no, Qty, Amt, LineCount FROM GoodsMonthSum"
          " ORDER BY BillType, YM, Goods_no",
          "SELECT PostFlag, count(*) FROM CRBillM GROUP BY PostFlag ORDER BY PostFlag"}) {
        QSqlQuery q = runSql(db, QString::fromUtf8(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                row << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12)
                                                        : v.toString());
            }
            parts << row.join(u',');
        }
    }
    return parts.join(u'\n');
}

// A goods item whose pair (goods, W01) holds `earlier` movement rows of other
// bills, and a one-line requisition of it; returns the bill number.
QString prepareHistory(const QSqlDatabase& db, const QString& goodsNo, int earlier) {
    const QString billNo = "LL20260315" + QStringLiteral("0001") + goodsNo.right(4);
    Transaction tx(db);
    runSql(db, "INSERT INTO goods (Goods_no, Goods_name, StockSum, AvgPrice) VALUES (:g, 'h', :s, 1)",
           {{"g", goodsNo}, {"s", double(earlier)}});
    runSql(db,
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty) "
           "VALUES (:d, '当前余额', :g, 'W01', :q, :q2, 0, 0)",
           {{"d", kToday}, {"g", goodsNo}, {"q", double(earlier)}, {"q2", double(earlier)}});
    runSql(db,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
           "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty, Price) "
           "SELECT :d, 'HX' || i, :g, 'W01', 1, 0, 1 FROM n",
           {{"count", earlier}, {"d", kToday}, {"g", goodsNo}});
    runSql(db, "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No) VALUES (:b, 'W01', 'E001')", {{"b", billNo}});
    runSql(db, "INSERT INTO CRBillD (BillNo, Goods_no, Qty, AvgPrice) VALUES (:b, :g, 1, 1)",
           {{"b", billNo}, {"g", goodsNo}});
    tx.commit();
    return billNo;
}

// Unposting a one-line bill whose pair holds 10 earlier movements and one
// whose pair holds many, in the same ledger, taking turns: microseconds per
// unposting, wall and this thread's CPU, for each.
struct HistoryTiming {
    double wall[2] = {0, 0};
    double cpu[2] = {0, 0};
};

HistoryTiming unpostByHistory(const QSqlDatabase& db, PostingService& service, int many, int repeat) {
    const QString bills[2] = {prepareHistory(db, "H0001", 10), prepareHistory(db, "H0002", many)};
    if (engineOf(db) == SqlEngine::Postgres)
        execDirect(db, "ANALYZE CKMXZ"); // as autovacuum would after such a load
    HistoryTiming timing;
    QElapsedTimer t;
    for (int i = 0; i < repeat; ++i) {
        for (int k = 0; k < 2; ++k) {
            service.postGoodsBill(bills[k], "bench", kToday);
            const qint64 cpu = threadCpuNs();
            t.start();
            service.unpostGoodsBill(bills[k], "bench", kToday);
            timing.wall[k] += t.nsecsElapsed() / 1e3 / repeat;
            timing.cpu[k] += (threadCpuNs() - cpu) / 1e3 / repeat;
        }
    }
    return timing;
}

// Whether two databases hold the same ledgers; the first differences shown.
bool agree(const QSqlDatabase& x, const QSqlDatabase& y, const QString& what) {
    const QStringList dx = ledgerDigest(x).split('\n'), dy = ledgerDigest(y).split('\n');
    const bool same = dx == dy;
    for (qsizetype i = 0, shown = 0; !same && i < qMin(dx.size(), dy.size()) && shown < 10; ++i)
        if (dx[i] != dy[i]) {
            say("  " + dx[i] + "\n  " + dy[i]);
            ++shown;
        }
    say(QStringLiteral("%1 agree: %2").arg(what, same ? "yes" : "NO"));
    return same;
}

// One bill per control that refuses it: the stock below zero, the credit
// limit passed, the closed period, a goods code that does not exist.
QList<BenchBill> refusedBills() {
    const auto bill = [](const char* number, const char* partner, BenchLine line) {
        return BenchBill{QLatin1String(number), QStringLiteral("W01"), QLatin1String(partner), {line}};
    };
    return {bill("FH202606010002"
                 "0001",
                 "K0001", {"G00001", 1e6, 1}),
            bill("FH202606010002"
                 "0002",
                 "K0002", {"G00002", 10, 2e7}),
            bill("FH202512150002"
                 "0001",
                 "K0003", {"G00003", 1, 1}),
            bill("CG202606010002"
                 "0001",
                 "S0001", {"X00001", 1, 1})};
}

// Each posts none of the refused bills, and writes nothing for them.
bool refusalsAgree(const QList<BenchBill>& refused, const std::function<void(const BenchBill&)>& post) {
    int refusals = 0;
    for (const BenchBill& bill : refused) {
        try {
            post(bill);
        } catch (const PostingError&) {
            ++refusals;
        }
    }
    return refusals == refused.size();
}

int run(const Options& o) {
    Databases databases(o);
    const QList<QSqlDatabase> dbs = {databases.open(0), databases.open(1), databases.open(2)};
    const QSqlDatabase& a = dbs[0];
    BenchSize size;
    size.bills = o.bills;
    say(QStringLiteral("engine: %1 (%2)")
            .arg(o.server.isEmpty() ? "SQLite" : "PostgreSQL", databases.describe()));
    say(QStringLiteral("data: %1 goods, %2 warehouses, %3 partners; %4 bills (sales deliveries and purchase "
                       "receipts alternating) of %5 lines; 1000 of each goods item in stock per warehouse")
            .arg(size.goods)
            .arg(size.warehouses)
            .arg(size.partners)
            .arg(size.bills)
            .arg(size.linesPerBill));
    say(o.controls ? QStringLiteral("controls: stock below zero 禁止, credit limit 禁止 (every customer "
                                    "100,000,000.00), books closed up to 2025-12-31")
                   : QStringLiteral("controls: off"));

    const QList<BenchBill> bills = makeBills(size);
    const QList<BenchBill> refused = refusedBills();
    for (const QSqlDatabase& db : dbs) {
        writeMasterData(db, size);
        writeOpeningStock(db, size, 1000);
        setControls(db, o.controls);
        writeBills(db, bills);
        writeBills(db, refused);
    }

    // PostgreSQL plans by its statistics: bring them up to date after the
    // first bills, as autovacuum soon would, outside the timing.
    const auto analyze = [&] {
        if (engineOf(a) == SqlEngine::Postgres)
            for (const QSqlDatabase& db : dbs)
                execDirect(db, "ANALYZE");
    };
    analyze();
    PostingService service(a);
    MinimalPosting minimal(dbs[1]);
    CheckedPosting checked(dbs[2]);
    const bool inProcess = engineOf(a) == SqlEngine::Sqlite;
    // Short turns, so that a machine whose speed drifts (other programs, a
    // shared host) slows the three alike.
    const Timing posting = alternate(o.bills, 100,
                                     {[&](int i) { service.postGoodsBill(bills[i].billNo, "bench", kToday); },
                                      [&](int i) { minimal.post(bills[i], kToday); },
                                      [&](int i) { checked.post(bills[i], kToday); }},
                                     analyze);
    report("posting", o.bills, posting, 1, "minimum", inProcess);
    report("posting", o.bills, posting, 2, "checked minimum", inProcess);
    bool same = agree(a, dbs[1], "ledgers written by the service and by the minimum");
    same = agree(a, dbs[2], "ledgers written by the service and by the checked minimum") && same;
    if (o.controls) {
        const bool refusing =
            refusalsAgree(refused,
                          [&](const BenchBill& b) { service.postGoodsBill(b.billNo, "bench", kToday); }) &&
            refusalsAgree(refused, [&](const BenchBill& b) { checked.post(b, kToday); });
        say(QStringLiteral("the service and the checked minimum refuse the %1 bills that break a control: %2")
                .arg(refused.size())
                .arg(refusing ? "yes" : "NO"));
        same = refusing && agree(a, dbs[2], "after the refusals, their ledgers") && same;
    }

    const int unposts = qMin(o.unpost, o.bills);
    report("unposting", unposts,
           alternate(unposts, 100,
                     {[&](int i) { service.unpostGoodsBill(bills[i].billNo, "bench", kToday); },
                      [&](int i) { minimal.unpost(bills[i], kToday); }}),
           1, "minimum", inProcess);
    same = agree(a, dbs[1], "after unposting, the ledgers of the service and of the minimum") && same;

    const HistoryTiming h = unpostByHistory(a, service, o.history, o.repeat);
    QString line =
        QStringLiteral("unposting a one-line bill: %1 us with 10 earlier movements in its pair, %2 us "
                       "with %3 (ratio %4)")
            .arg(h.wall[0], 0, 'f', 0)
            .arg(h.wall[1], 0, 'f', 0)
            .arg(o.history)
            .arg(h.wall[1] / h.wall[0], 0, 'f', 2);
    if (inProcess)
        line += QStringLiteral("; CPU %1 us and %2 us (ratio %3)")
                    .arg(h.cpu[0], 0, 'f', 0)
                    .arg(h.cpu[1], 0, 'f', 0)
                    .arg(h.cpu[1] / h.cpu[0], 0, 'f', 2);
    say(line);
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Posting benchmark: posting service against the hand-written minimum");
    parser.addHelpOption();
    const QCommandLineOption pg("pg", "PostgreSQL server host:port (default: SQLite)", "host:port");
    const QCommandLineOption user("pg-user", "PostgreSQL user", "name", "postgres");
    const QCommandLineOption bills("bills", "bills to post", "n", "10000");
    const QCommandLineOption unpost("unpost", "bills to unpost", "n", "1000");
    const QCommandLineOption history("history", "earlier movements of the long pair", "n", "100000");
    const QCommandLineOption repeat("repeat", "repetitions of the history measurement", "n", "200");
    const QCommandLineOption noControls("no-controls", "post with every business control off");
    parser.addOptions({pg, user, bills, unpost, history, repeat, noControls});
    parser.process(app);

    Options o;
    o.server = parser.value(pg);
    o.user = parser.value(user);
    o.bills = parser.value(bills).toInt();
    o.unpost = parser.value(unpost).toInt();
    o.history = parser.value(history).toInt();
    o.repeat = parser.value(repeat).toInt();
    o.controls = !parser.isSet(noControls);
    if (o.bills < 1 || o.unpost < 1 || o.history < 10 || o.repeat < 1) {
        say("bad numbers");
        return 2;
    }
    try {
        return run(o);
    } catch (const std::exception& e) {
        say("failed: " + errorText(e));
        return 1;
    }
}
