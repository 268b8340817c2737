#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qv::gen {

struct GoodsItem {
    QString code;
    double salePrice = 0; // goods.Price, what a customer pays before discount
    double cost = 0;      // what a supplier asks, around 70 % of the sale price
};

// The company's master data as the bill writer needs it.
struct MasterData {
    QList<GoodsItem> goods;
    QStringList warehouses;
    QStringList customers;
    QStringList suppliers;
    QStringList salesmen;
    QStringList employees;
    QStringList payMethods;
    QStringList customerAddresses; // delivery address of each customer, same order
    int categories = 0;
    int units = 0;
    int areas = 0;
};

// Master data sized for `bills` bills: the category and area trees with
// their closure rows, units, goods, warehouses, customers and suppliers in
// areas (some with an opening balance in QichuAmt), salesmen, employees,
// receipt and payment methods and the company record. One transaction.
MasterData writeMasterData(const QSqlDatabase& db, QRandomGenerator& random, int bills);

} // namespace qv::gen
