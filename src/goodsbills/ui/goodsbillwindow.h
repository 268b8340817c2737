#pragma once

#include "core/appcontext.h"
#include "core/connection.h"
#include "core/mainvalues.h"
#include "core/ui/showbillbyno.h"
#include "goodsbills/goodsbillcontroller.h"
#include "goodsbills/ui/deferringdialogs.h"

#include <QDate>
#include <QHash>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace qv {

class BarcodeEdit;
class BillFooter;
class BillGrid;
class BillLinesModel;
class PickUi;
class Picks;

// The bill window of every goods bill type (TFrmCGJHBill … TFrmHPTJBill) and,
// in query mode, their read-only twins (TFrmCGJHBillCX …): toolbar, title,
// list date and navigator, header fields, barcode entry, line grid with its
// totals, and the bottom fields. Everything it does is the controller's; the
// window binds the controls to it.
//
// goodsbillwindow.cpp builds the widgets; goodsbillwindowactions.cpp holds
// every member marked "(actions)" below: what the window shows after a change
// of the controller, and what its controls ask of the controller.
class GoodsBillWindow : public QWidget, public BillByNumberWindow {
    Q_OBJECT
public:
    using Mode = GoodsBillController::Mode;

    // pickUi: the pick dialogs; nullptr for the program's own.
    GoodsBillWindow(AppContext& context, const MainValues& values, const BillType& type, Mode mode,
                    QWidget* parent = nullptr, PickUi* pickUi = nullptr);
    ~GoodsBillWindow() override;

    void showBill(const QString& billNo) override; // (actions)

    GoodsBillController& controller() { return *controller_; }
    // A toolbar button by its caption ("保存"); nullptr when the window has none.
    QAbstractButton* button(const QString& caption) const { return buttons_.value(caption); }
    QToolButton* navigatorButton(const QString& name) const { return navigator_.value(name); }
    BillGrid* grid() const { return grid_; }
    BillFooter* footer() const { return footer_; }
    // Under the grid: the current line's stock in the bill's warehouse.
    QLabel* stockNote() const { return stockNote_; }
    // Beside it: the partner's last price of the line just entered.
    QLabel* priceNote() const { return priceNote_; }
    // What the last scan could not add.
    QLabel* scanNote() const { return scanNote_; }
    // The partner's last prices of the current line's goods (F8 and the
    // grid's context menu); choosing one makes it the line's price.
    QMenu* priceHistoryMenu();
    BarcodeEdit* barcode() const { return barcode_; }
    QDateEdit* listDateEdit() const { return listDate_; }
    QCheckBox* cashSaleBox() const { return cashSale_; }
    // An order's 交货日期; nullptr for the other types.
    QDateEdit* dueDateEdit() const { return dueDate_; }
    static inline const QDate kNoDueDate{2000, 1, 1};
    // A header or bottom field by its caption ("单据号", "备注", the warehouse label).
    QLineEdit* field(const QString& caption) const { return fields_.value(caption); }
    // The pick button beside a field, by the field's caption.
    QToolButton* pickButton(const QString& caption) const { return pickButtons_.value(caption); }

protected: // (actions)
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildTitleRow();
    QWidget* buildHeader();
    QWidget* buildBottom();
    QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& caption, int minChars);
    QWidget* pickField(const QString& caption, void (GoodsBillController::*pick)());
    void addButton(QLayout* layout, const QString& caption, const QString& hint, const QKeySequence& shortcut,
                   void (GoodsBillWindow::*slot)());

    // (actions)
    void refreshHeader();
    void refreshState();
    void refreshFooter();
    void refreshNavigator();
    void refreshStockNote();
    void showPriceHistory();
    void finishCellInput();

    void onClose() { close(); }
    void onAdd();
    void onEdit();
    void onDelete();
    void onSave();
    void onPost();
    void onUnpost();
    void onSearch();
    void onPrint() { print(false); }
    void onPrintFormat() { print(true); }
    void onPrintLabels(); // receiptlabels.cpp
    void onDeleteLine();
    void onReferenceOrders();
    void onCloseOrder();
    void print(bool design);
    void onDoubleClick(int row, int column);
    void onListDate(const QDate& date);

    AppContext& context_;
    MainValues values_;
    const BillType& type_;
    Mode mode_;
    std::unique_ptr<OwnConnection> connection_;
    std::unique_ptr<PickUi> ownPickUi_;
    std::unique_ptr<Picks> picks_;
    DeferringDialogs dialogs_;
    std::unique_ptr<GoodsBillController> controller_;
    BillLinesModel* model_ = nullptr;

    QHash<QString, QAbstractButton*> buttons_;
    QHash<QString, QToolButton*> navigator_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QToolButton*> pickButtons_;
    QLabel* position_ = nullptr;
    QDateEdit* listDate_ = nullptr;
    QCheckBox* cashSale_ = nullptr;
    QDateEdit* dueDate_ = nullptr;
    BarcodeEdit* barcode_ = nullptr;
    QAbstractButton* deleteLine_ = nullptr;
    BillGrid* grid_ = nullptr;
    BillFooter* footer_ = nullptr;
    QLabel* stockNote_ = nullptr;
    QLabel* priceNote_ = nullptr;
    QLabel* scanNote_ = nullptr;
    QMenu* priceMenu_ = nullptr;
    bool centred_ = false;
};

} // namespace qv
