// Posting benchmark: the posting service against the hand-written minimum,
// and the cost of unposting against the length of a pair's history.
//
//   quorvel_posting_bench                      SQLite files in a temporary folder
//   quorvel_posting_bench --pg 127.0.0.1:5432  two scratch databases on that server
//
// Options: --bills N (10000), --unpost N (1000), --history N (100000),
// --repeat N (200), --pg-user NAME (postgres).
#include "bench_data.h"
#include "minimal_posting.h"

#include "core/connection.h"
#include "core/datalink.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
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
};

void say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Two fresh databases, "a" for the service and "b" for the minimum.
class Databases {
public:
    explicit Databases(const Options& o) : options_(o) {
        if (o.server.isEmpty()) {
            for (const char* n : {"a", "b"})
                links_.append(
                    parseDataLink("Provider=QSQLITE;Data Source=" + dir_.filePath(QString("%1.MDb").arg(n)),
                                  dir_.filePath("StockLINK.UDL")));
            return;
        }
        admin_ = openConnection(link("postgres"), "bench-admin");
        for (const char* n : {"a", "b"}) {
            const QString name =
                QStringLiteral("qv_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
            execDirect(admin_, "DROP DATABASE IF EXISTS " + name);
            execDirect(admin_, "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
            names_.append(name);
            links_.append(link(name));
        }
    }
    ~Databases() {
        for (const QString& c : {QStringLiteral("bench-a"), QStringLiteral("bench-b")})
            closeConnection(c);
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
        QSqlDatabase db = openConnection(links_.at(i), i == 0 ? "bench-a" : "bench-b");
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

struct Timing {
    double wall[2] = {0, 0}; // seconds of the service and of the minimum
    double cpu[2] = {0, 0};  // this thread's CPU seconds
};

// Runs the two sides chunk by chunk, alternating, so that both meet the same
// machine load and the same ledger sizes.
Timing alternate(int count, int chunk, const std::function<void(int)>& service,
                 const std::function<void(int)>& minimum, const std::function<void()>& afterFirstChunk = {}) {
    Timing timing;
    QElapsedTimer t;
    for (int start = 0; start < count; start += chunk) {
        const int end = qMin(count, start + chunk);
        int side = 0;
        for (const auto* work : {&service, &minimum}) {
            const qint64 cpu = threadCpuNs();
            t.start();
            for (int i = start; i < end; ++i)
                (*work)(i);
            timing.wall[side] += t.nsecsElapsed() / 1e9;
            timing.cpu[side] += (threadCpuNs() - cpu) / 1e9;
            ++side;
        }
        if (start == 0 && afterFirstChunk)
            afterFirstChunk();
    }
    return timing;
}

// Bills per second of both sides and their ratio; for SQLite, whose work
// all runs in this thread, also the ratio of CPU time, which the load of
// other programs on the machine does not blur.
void report(const char* what, int count, const Timing& timing, bool inProcess) {
    const double service = count / timing.wall[0];
    const double minimum = count / timing.wall[1];
    QString line = QStringLiteral("%1  service %2 bills/s   minimum %3 bills/s   service/minimum %4")
                       .arg(QLatin1String(what), -10)
                       .arg(service, 8, 'f', 1)
                       .arg(minimum, 8, 'f', 1)
                       .arg(service / minimum, 0, 'f', 2);
    if (inProcess)
        line += QStringLiteral("   (CPU time: %1)").arg(timing.cpu[1] / timing.cpu[0], 0, 'f', 2);
    say(line);
}

// The ledgers of both databases after the same bills: they must agree.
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

int run(const Options& o) {
    Databases databases(o);
    const QSqlDatabase a = databases.open(0);
    const QSqlDatabase b = databases.open(1);
    BenchSize size;
    size.bills = o.bills;
    say(QStringLiteral("engine: %1 (%2)")
            .arg(o.server.isEmpty() ? "SQLite" : "PostgreSQL", databases.describe()));
    say(QStringLiteral("data: %1 goods, %2 warehouses, %3 partners; %4 bills (sales deliveries and purchase "
                       "receipts alternating) of %5 lines")
            .arg(size.goods)
            .arg(size.warehouses)
            .arg(size.partners)
            .arg(size.bills)
            .arg(size.linesPerBill));

    const QList<BenchBill> bills = makeBills(size);
    for (const QSqlDatabase& db : {a, b}) {
        writeMasterData(db, size);
        writeBills(db, bills);
    }

    // PostgreSQL plans by its statistics: bring them up to date after the
    // first bills, as autovacuum soon would, outside the timing.
    const auto analyze = [&] {
        if (engineOf(a) == SqlEngine::Postgres)
            for (const QSqlDatabase& db : {a, b})
                execDirect(db, "ANALYZE");
    };
    analyze();
    PostingService service(a);
    MinimalPosting minimal(b);
    const bool inProcess = engineOf(a) == SqlEngine::Sqlite;
    report("posting", o.bills,
           alternate(
               o.bills, 500, [&](int i) { service.postGoodsBill(bills[i].billNo, "bench", kToday); },
               [&](int i) { minimal.post(bills[i], kToday); }, analyze),
           inProcess);
    const int unposts = qMin(o.unpost, o.bills);
    report("unposting", unposts,
           alternate(
               unposts, 100, [&](int i) { service.unpostGoodsBill(bills[i].billNo, "bench", kToday); },
               [&](int i) { minimal.unpost(bills[i], kToday); }),
           inProcess);
    const bool agree = ledgerDigest(a) == ledgerDigest(b);
    if (!agree) {
        const QStringList da = ledgerDigest(a).split('\n'), db = ledgerDigest(b).split('\n');
        for (int i = 0, shown = 0; i < qMin(da.size(), db.size()) && shown < 10; ++i)
            if (da[i] != db[i]) {
                say("  service: " + da[i] + "\n  minimum: " + db[i]);
                ++shown;
            }
    }
    say(QStringLiteral("ledgers written by the service and by the minimum agree: %1")
            .arg(agree ? "yes" : "NO"));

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
    return agree ? 0 : 1;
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
    parser.addOptions({pg, user, bills, unpost, history, repeat});
    parser.process(app);

    Options o;
    o.server = parser.value(pg);
    o.user = parser.value(user);
    o.bills = parser.value(bills).toInt();
    o.unpost = parser.value(unpost).toInt();
    o.history = parser.value(history).toInt();
    o.repeat = parser.value(repeat).toInt();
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
