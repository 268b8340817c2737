#pragma once

#include "goodsbills/orders.h"

#include <QDialog>

class QTableWidget;

namespace qv {

class Lookups;

// "引用订单": the open order lines of the bill's partner, each with a tick;
// 确定 takes the ticked ones.
class OrderLinesDialog : public QDialog {
    Q_OBJECT
public:
    OrderLinesDialog(const QList<orders::OpenLine>& lines, Lookups& lookups, QWidget* parent = nullptr);
    QList<orders::OpenLine> chosen() const;
    QTableWidget* table() const { return table_; }

private:
    QList<orders::OpenLine> lines_;
    QTableWidget* table_ = nullptr;
};

} // namespace qv
