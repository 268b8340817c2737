#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qv::orders {

// The state of an order as the bill window and the lists show it.
inline const QString kNotApproved = QStringLiteral("未审核");
inline const QString kNotExecuted = QStringLiteral("未执行");
inline const QString kPartlyExecuted = QStringLiteral("部分执行");
inline const QString kCompleted = QStringLiteral("已完成");
inline const QString kClosed = QStringLiteral("已关闭");

// SQL for the state of the order whose header is aliased m, for lists and
// reports: 已关闭 once closed, else by the executed quantities of its lines.
QString stateSql();

// The state of one order; empty when the bill does not exist.
QString state(const QSqlDatabase& db, const QString& orderNo);

// A line of an approved, open order with something left to execute.
struct OpenLine {
    qlonglong lineId = 0;
    QString orderNo;
    QString goodsNo;
    double ordered = 0;
    double executed = 0;
    double open() const { return ordered - executed; }
    double price = 0;
    double discount = 1;
    QDate dueDate;
    QString unit;      // the unit the order line was entered in; empty: the base unit
    double factor = 1; // its factor: the figures above stay in base units
};

// The open lines of the partner's orders of that type ("CD" or "XD"), the
// earliest due first.
QList<OpenLine> openLines(const QSqlDatabase& db, const QString& orderType, const QString& partnerNo);

// What approved, open orders of the type still hold of the goods item in the
// warehouse (all warehouses when stockNo is empty).
double openQty(const QSqlDatabase& db, const QString& orderType, const QString& goodsNo,
               const QString& stockNo);

// "关闭订单": what is left open of an approved order is not executed any
// more; the operator and the day are recorded. Returns the message for the
// operator when refused (not approved, closed already, gone), empty when
// closed.
QString close(const QSqlDatabase& db, const QString& orderNo, const QString& operatorName,
              const QDate& today);

} // namespace qv::orders
