#pragma once

#include "core/appcontext.h"
#include "core/connection.h"
#include "core/mainvalues.h"
#include "core/ui/showbillbyno.h"
#include "moneybills/moneybillcontroller.h"

#include <QWidget>
#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class Picks;
class PickUi;
class SearchFilters;
class WidgetPickUi;

// The receipt (SK) and payment (FK) window, and in query mode their
// read-only twins that show one bill given by number.
class MoneyBillWindow : public QWidget, public BillByNumberWindow {
    Q_OBJECT
public:
    enum class Mode { Edit, Query };

    // pickUi: the dialogs of the picks and searches; the real ones when null
    // (tests pass scripted ones).
    MoneyBillWindow(AppContext& context, const MainValues& values, const MoneyBillType& type, Mode mode,
                    QWidget* parent = nullptr, PickUi* pickUi = nullptr);
    ~MoneyBillWindow() override;

    MoneyBillController& controller() { return *controller_; }
    // Query mode: lists just this bill.
    void showBill(const QString& billNo) override;

private:
    void buildUi();
    QAction* addTool(const QString& caption, const std::function<void()>& run);
    void showCurrent();
    void print(bool design);
    void commitAmount();

    AppContext& context_;
    const MoneyBillType& type_;
    Mode mode_;
    std::unique_ptr<OwnConnection> connection_;
    std::unique_ptr<WidgetPickUi> pickUi_;
    std::unique_ptr<Picks> picks_;
    std::unique_ptr<SearchFilters> filters_;
    std::unique_ptr<MoneyBillController> controller_;
    bool showing_ = false;

    QHash<QString, QAction*> tools_;
    QDateEdit* listDate_ = nullptr;
    QList<QToolButton*> navigator_;
    QLabel* position_ = nullptr;
    QLabel* postFlag_ = nullptr;
    QLineEdit* billNo_ = nullptr;
    QLineEdit* makeDate_ = nullptr;
    QLineEdit* postDate_ = nullptr;
    QLineEdit* partner_ = nullptr;
    QToolButton* partnerButton_ = nullptr;
    QLineEdit* voucher_ = nullptr;
    QLineEdit* method_ = nullptr;
    QToolButton* methodButton_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* inWords_ = nullptr;
    QLineEdit* makeBill_ = nullptr;
    QLineEdit* postMan_ = nullptr;
    QLineEdit* remark_ = nullptr;
};

} // namespace qv
