#pragma once

#include "core/appcontext.h"
#include "goodsbills/ui/deferringdialogs.h"
#include "masterdata/custprices.h"
#include "masterdata/ui/rowwindow.h"
#include "picks/picks.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QLineEdit;
class QTableView;
class QToolButton;

namespace qv {

class PickUi;

// "客户价格": one customer's own prices. The grid shows each goods item with
// its level prices and sale price for comparison (its cost only to those who
// may see costs); 专用价格 is typed in the grid.
class CustPriceWindow : public QWidget, public RowWindow {
    Q_OBJECT
public:
    // pickUi: the pick dialogs; nullptr for the program's own.
    explicit CustPriceWindow(AppContext& context, QWidget* parent = nullptr, PickUi* pickUi = nullptr);
    ~CustPriceWindow() override;

    // The customer chosen in the customer window.
    void showRow(const QString& custNo) override { controller_->setCustomer(custNo); }

    CustPriceController& controller() { return *controller_; }
    // Tool bar buttons by object name: close add delete save.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QTableView* grid() const { return grid_; }
    QLineEdit* customerBox() const { return customer_; }
    QToolButton* customerPick() const { return pickCustomer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshCustomer();

    std::unique_ptr<PickUi> ownPickUi_;
    std::unique_ptr<Picks> picks_;
    DeferringDialogs dialogs_;
    std::unique_ptr<CustPriceController> controller_;
    QHash<QString, QAction*> actions_;
    QLineEdit* customer_ = nullptr;
    QToolButton* pickCustomer_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qv
