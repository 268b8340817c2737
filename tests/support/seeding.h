#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::test {

// The one way tests put master data and bills into a database, on either
// engine. Bills are written as the bill windows store them and posted through
// the posting service, so that the ledgers hold what a clerk's work leaves.

// The first row of a statement whose column equals value.
QSqlRecord rowOf(const QSqlDatabase& db, const QString& sql, const QString& column, const QString& value);

// Customers, suppliers, areas, goods, categories with their closure rows,
// warehouses, salesmen, employees, units and settlement methods.
void seedMasterData(const QSqlDatabase& db);
// Inserts a category (or area) and the closure rows of its ancestors.
void addTreeNode(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
                 const QString& parent);

// A goods-bill line (CRBillD); counted and booked stay NULL unless given.
struct SeedLine {
    QString goodsNo = {};
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double discount = 1;
    QVariant counted = {}; // ShiJiQty
    QVariant booked = {};  // ZhangMianQty
};

// An unposted goods bill (CRBillM and its lines). `made` defaults to the date
// in the bill number; no salesman unless given.
struct SeedBill {
    QString billNo = {};
    QString stockNo = {};
    QString custNo = {};
    QVariant salesmanNo = {};
    bool cashSale = false;
    QDate made = {};
    QList<SeedLine> lines = {};
};
void seedGoodsBill(const QSqlDatabase& db, const SeedBill& bill);

// An unposted receipt or payment (ShouFuKBill).
struct SeedMoneyBill {
    QString billNo = {};
    QString custNo = {};
    double amount = 0;
    QString method = QStringLiteral("0001");
    QVariant ticket = {}; // 原始单据
    QDate made = {};      // defaults to the date in the bill number
};
void seedMoneyBill(const QSqlDatabase& db, const SeedMoneyBill& bill);

// Posts the bills in order, by 张三 on `day`: goods bills and receipts or
// payments alike. A refusal of the posting service passes to the test.
void postSeededBills(const QSqlDatabase& db, const QStringList& billNos, const QDate& day);

} // namespace qv::test
