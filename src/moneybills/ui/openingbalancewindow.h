/*
 * Declares a widget that shows the partners of one PartnerLedger with their opening balances, and
 * owns the OpeningBalanceController behind it. It holds a table of rows, code, name and amount
 * boxes for the current row, and edit and save actions.
 */
#pragma once

#include "core/appcontext.h"
#include "moneybills/openingbalancecontroller.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QTableWidget;

namespace qv {

// 应收帐款初始化 / 应付帐款初始化: the partners with their opening balances.
class OpeningBalanceWindow : public QWidget {
    Q_OBJECT
public:
    OpeningBalanceWindow(AppContext& context, PartnerLedger ledger, QWidget* parent = nullptr);

    OpeningBalanceController& controller() { return controller_; }

private:
    void showRows();
    void showCurrent();

    AppContext& context_;
    OpeningBalanceController controller_;
    QTableWidget* table_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* save_ = nullptr;
    bool showing_ = false;
};

} // namespace qv
