/*
 * Builds a fixed set of benchmark bills in memory and writes them, with the goods, warehouses and
 * partners they refer to, into an empty company. makeBills draws everything from a seeded
 * generator, so each call returns the same bills. writeMasterData must run before writeBills,
 * since every bill names codes that only it creates; writeOpeningStock and setControls then adjust
 * stock and the company's controls around those bills. Each writer works inside its own
 * Transaction and reaches commit only after its last statement.
 */
#include "bench_data.h"

#include "core/sql.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSet>

namespace qv::bench {

namespace {

// Pads the number with zeros to the width after the prefix: code("G", 42, 5) gives "G00042" and
// code("W", 3, 2) gives "W03".
QString code(const char* prefix, int n, int width = 4) {
    return QLatin1String(prefix) + QString::number(n).rightJustified(width, u'0');
}

} // namespace

QList<BenchBill> makeBills(const BenchSize& size) {
    // A fixed seed, so every run draws the same warehouses, partners, goods, quantities and
    // prices.
    QRandomGenerator random(20260315);
    QList<BenchBill> bills;
    bills.reserve(size.bills);
    for (int i = 0; i < size.bills; ++i) {
        BenchBill bill;
        // Even indexes are deliveries and odd ones receipts; i/2 counts the bills of each type, so
        // bill 0 and bill 1 both get serial 1.
        const bool delivery = i % 2 == 0;
        // 9999 bills per type, day and operator: spread the bills over days.
        const int day = i / 2 / 9000;
        // Example: i = 18001 gives i/2 = 9000, so day 1 and serial 1; serials stay within 1..9000
        // and fit the four digits after the fixed "0001".
        const int serial = i / 2 % 9000 + 1;
        bill.billNo = QLatin1String(delivery ? "FH" : "CG") +
                      QDate(2026, 1, 1).addDays(day).toString("yyyyMMdd") + QLatin1String("0001") +
                      QString::number(serial).rightJustified(4, u'0');
        bill.stockNo = code("W", random.bounded(size.warehouses) + 1, 2);
        // Half the partners are customers (K) and half suppliers (S), matching the rows
        // writeMasterData inserts.
        const int partners = size.partners / 2;
        bill.partnerNo = code(delivery ? "K" : "S", random.bounded(partners) + 1);
        QSet<int> used;
        // Draws until the bill has linesPerBill distinct goods items; a repeated item is dropped
        // and drawn again.
        while (bill.lines.size() < size.linesPerBill) {
            const int g = random.bounded(size.goods) + 1;
            if (used.contains(g))
                continue;
            used.insert(g);
            // Quantity 1 to 20 and price 1.00 to 99.99, as the upper bounds of bounded are
            // exclusive.
            bill.lines.append(
                {code("G", g, 5), double(random.bounded(1, 21)), random.bounded(100, 10000) / 100.0});
        }
        bills.append(bill);
    }
    return bills;
}

void writeMasterData(const QSqlDatabase& db, const BenchSize& size) {
    Transaction tx(db);
    for (int g = 1; g <= size.goods; ++g)
        runSql(db, "INSERT INTO goods (Goods_no, Goods_name, StockSum, AvgPrice) VALUES (:no, :name, 0, 0)",
               {{"no", code("G", g, 5)}, {"name", QStringLiteral("货品%1").arg(g)}});
    for (int w = 1; w <= size.warehouses; ++w)
        runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:no, :name)",
               {{"no", code("W", w, 2)}, {"name", QStringLiteral("仓库%1").arg(w)}});
    // Each p writes customer Kp and supplier Sp, so partners / 2 of each.
    for (int p = 1; p <= size.partners / 2; ++p) {
        runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES (:no, 'c')", {{"no", code("K", p)}});
        runSql(db, "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES (:no, 's')", {{"no", code("S", p)}});
    }
    tx.commit();
}

void writeBills(const QSqlDatabase& db, const QList<BenchBill>& bills) {
    Transaction tx(db);
    QSqlQuery header(db);
    // Both statements are prepared once and rebound for every bill, so each header and each line
    // costs one execution.
    header.prepare("INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YYYYMMXX, MakeDate, MakeBill) "
                   "VALUES (:no, :stock, :cust, :period, :made, 'bench')");
    QSqlQuery line(db);
    line.prepare("INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice) VALUES (:no, :g, :q, :p, 0)");
    for (const BenchBill& b : bills) {
        header.bindValue(":no", b.billNo);
        header.bindValue(":stock", b.stockNo);
        header.bindValue(":cust", b.partnerNo);
        // The period is the six characters after the type prefix of the number, followed by "AA".
        header.bindValue(":period", b.billNo.mid(2, 6) + "AA");
        header.bindValue(":made", QDate(2026, 1, 1));
        // A failed insert throws before tx.commit, so commit is reached only when every header and
        // line was written.
        if (!header.exec())
            throw std::runtime_error("cannot write a bill header");
        for (const BenchLine& l : b.lines) {
            line.bindValue(":no", b.billNo);
            line.bindValue(":g", l.goodsNo);
            line.bindValue(":q", l.qty);
            line.bindValue(":p", l.price);
            if (!line.exec())
                throw std::runtime_error("cannot write a bill line");
        }
    }
    tx.commit();
}

void writeOpeningStock(const QSqlDatabase& db, const BenchSize& size, double perWarehouse) {
    Transaction tx(db);
    // Every goods row gets the total over all warehouses: perWarehouse 1000 with 5 warehouses
    // gives StockSum 5000.
    runSql(db, "UPDATE goods SET StockSum = :s, AvgPrice = 50", {{"s", perWarehouse * size.warehouses}});
    // One balance row per goods item and warehouse, copied from goods by INSERT ... SELECT, with
    // opening and closing quantity both perWarehouse.
    for (int w = 1; w <= size.warehouses; ++w)
        runSql(
            db,
            "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty,"
            " Price) SELECT :d, '当前余额', Goods_no, :w, :q, :q2, 0, 0, 50 FROM goods",
            {{"d", QDate(2025, 12, 31)}, {"w", code("W", w, 2)}, {"q", perWarehouse}, {"q2", perWarehouse}});
    tx.commit();
}

void setControls(const QSqlDatabase& db, bool on) {
    Transaction tx(db);
    // Updates every DanWei row; CheckedPosting reads the one with the smallest 单位编码.
    runSql(
        db, "UPDATE DanWei SET NegStockCtl = :stock, CreditCtl = :credit, CloseDate = :closing",
        {{"stock", on ? QStringLiteral("禁止") : QStringLiteral("允许")},
         {"credit", on ? QStringLiteral("禁止") : QStringLiteral("不控制")},
         {"closing", on ? QVariant(QStringLiteral("20251231")) : QVariant(QMetaType::fromType<QString>())}});
    // A limit of 0 turns CheckedPosting's credit check off, as it checks only a positive limit;
    // 1e8 is the limit it compares against when the controls are on.
    runSql(db, "UPDATE Cust SET CreditLimit = :limit", {{"limit", on ? 1e8 : 0.0}});
    tx.commit();
}

} // namespace qv::bench
