#pragma once

#include "support/test_database.h"

#include <QList>
#include <QString>

namespace qv::test {

struct FixtureLine {
    QString goodsNo;
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double zheKou = 1;
};

// A small company and bills of every reported type, posted through the
// posting service (one FH bill stays unposted):
//  goods G01 螺丝刀, G02 扳手, G03 钳子; warehouses S1 一号仓, S2 二号仓;
//  suppliers P1 P2, customers K1 K2, salesmen Y1 Y2, employee E1, method F1.
void seedReportCompany(const QSqlDatabase& db);

void addGoodsBill(const QSqlDatabase& db, const QString& billNo, const QString& stockNo,
                  const QString& custNo, const QString& salesmanNo, const QList<FixtureLine>& lines);
void addMoneyBill(const QSqlDatabase& db, const QString& billNo, const QString& custNo, double amount,
                  const QString& ticket = {});

} // namespace qv::test
