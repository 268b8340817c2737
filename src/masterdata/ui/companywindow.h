#pragma once

#include "core/appcontext.h"
#include "masterdata/companycontroller.h"

#include <QHash>
#include <QWidget>

class QAction;
class QLineEdit;

namespace qv {

// "系统选项设置": the company record with 关闭, 编辑 and 保存.
class CompanyWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompanyWindow(AppContext& context, QWidget* parent = nullptr);

    CompanyController& controller() { return controller_; }
    QAction* action(const QString& name) const { return actions_.value(name); }
    QLineEdit* box(const QString& column) const { return boxes_.value(column); }

private:
    void refreshValues();
    void refreshStates();

    CompanyController controller_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QLineEdit*> boxes_;
    bool refreshing_ = false;
};

} // namespace qv
