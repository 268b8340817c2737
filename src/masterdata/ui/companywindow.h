#pragma once

#include "core/appcontext.h"
#include "masterdata/companycontroller.h"

#include <QHash>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qv {

// "系统选项设置": the company record with 关闭, 编辑 and 保存, on two pages:
// the company's texts and print counts, and 业务控制. The closing date can be
// changed only by an operator with the right to cancel postings.
class CompanyWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompanyWindow(AppContext& context, QWidget* parent = nullptr, bool mayChangeClosingDate = false);

    CompanyController& controller() { return controller_; }
    QAction* action(const QString& name) const { return actions_.value(name); }
    QLineEdit* box(const QString& column) const { return boxes_.value(column); }

    QComboBox* negativeStockBox() const { return negativeStock_; }
    QComboBox* creditBox() const { return credit_; }
    QCheckBox* closingCheck() const { return closing_; }
    QDateEdit* closingDateEdit() const { return closingDate_; }

private:
    QWidget* buildCompanyPage();
    QWidget* buildControlsPage();
    void refreshValues();
    void refreshStates();

    CompanyController controller_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QLineEdit*> boxes_;
    QComboBox* negativeStock_ = nullptr;
    QComboBox* credit_ = nullptr;
    QCheckBox* closing_ = nullptr;
    QDateEdit* closingDate_ = nullptr;
    bool refreshing_ = false;
};

} // namespace qv
