#pragma once

#include "core/appcontext.h"
#include "goodsbills/replenishment.h"

#include <QWidget>

class QComboBox;
class QTableWidget;

namespace qv {

// "补货建议": the goods below their minimum, counting open orders, with the
// quantity up to their maximum; the ticked ones become a purchase order.
class ReplenishmentWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReplenishmentWindow(AppContext& context, QWidget* parent = nullptr);

    QComboBox* stockBox() const { return stock_; }
    QComboBox* supplierBox() const { return supplier_; }
    QTableWidget* table() const { return table_; }
    void refresh();
    // Creates the purchase order; its number, empty when nothing was created.
    QString createOrder();

private:
    AppContext& context_;
    QComboBox* stock_ = nullptr;
    QComboBox* supplier_ = nullptr;
    QTableWidget* table_ = nullptr;
    QList<replenishment::Proposal> proposals_;
};

} // namespace qv
