#pragma once

#include "core/appcontext.h"
#include "maintenance/failedposting.h"

#include <QWidget>

class QLineEdit;

namespace qv {

// "系统维护工具": takes a bill whose posting broke off out of the ledgers.
class ToolsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolsWindow(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* billNoBox() const { return billNo_; }

private:
    FailedPostingTool tool_;
    QLineEdit* billNo_ = nullptr;
};

} // namespace qv
