#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qv::bench {

struct BenchLine {
    QString goodsNo;
    double qty = 0;
    double price = 0;
};

// A sales delivery (FH, to a customer) or a purchase receipt (CG, from a
// supplier) with its lines.
struct BenchBill {
    QString billNo;
    QString stockNo;
    QString partnerNo;
    QList<BenchLine> lines;
    bool isDelivery() const { return billNo.startsWith(QLatin1String("FH")); }
};

struct BenchSize {
    int goods = 1000;
    int warehouses = 5;
    int partners = 200; // half customers, half suppliers
    int bills = 10000;
    int linesPerBill = 10;
};

// The same bills every run: deliveries and receipts alternate; each line a
// different goods item, warehouse and partner drawn at random.
QList<BenchBill> makeBills(const BenchSize& size);

// Goods, warehouses, customers and suppliers, and the bills as unposted
// headers and lines, written in one transaction.
void writeMasterData(const QSqlDatabase& db, const BenchSize& size);
void writeBills(const QSqlDatabase& db, const QList<BenchBill>& bills);
// Stock on hand in every warehouse before the bills, at a cost of 50: enough
// that no delivery of the run takes a pair below zero.
void writeOpeningStock(const QSqlDatabase& db, const BenchSize& size, double perWarehouse);
// Every business control on (stock below zero and credit limits 禁止, the
// books closed before the bills' first day, a credit limit on every customer
// that the bills stay under) or every one off.
void setControls(const QSqlDatabase& db, bool on);

} // namespace qv::bench
