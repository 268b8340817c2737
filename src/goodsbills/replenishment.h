#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qv::replenishment {

// A goods item whose stock, plus what approved purchase orders still bring,
// less what approved sales orders still take, is below its 最低库存: the
// quantity proposed brings it up to its 最高库存.
struct Proposal {
    QString goodsNo;
    double stock = 0;
    double onOrder = 0;  // open purchase order lines
    double reserved = 0; // open sales order lines
    double minimum = 0;
    double maximum = 0;
    double price = 0; // the goods' price, as a receipt line takes it
    double available() const { return stock + onOrder - reserved; }
    double proposed() const { return maximum - available(); }
};

// For one warehouse (its balance, the orders of that warehouse) or, with an
// empty stockNo, for all of them (the goods' total stock, every order).
// Goods without limits (最高库存 equal to 最低库存) are left out.
QList<Proposal> proposals(const QSqlDatabase& db, const QString& stockNo);

// "生成采购订单": an unapproved purchase order of the supplier into the
// warehouse, one line per proposal with its proposed quantity; returns its
// number.
QString createPurchaseOrder(const QSqlDatabase& db, const QString& supplierNo, const QString& stockNo,
                            const QList<Proposal>& chosen, const QString& operatorId,
                            const QString& operatorName);

} // namespace qv::replenishment
