#pragma once

#include "core/connection.h"
#include "core/ui/windowregistry.h"
#include "reports/ui/reportwindow.h"

#include <memory>

class QRadioButton;

namespace qv {

// "采 购 进 货 和 退 货 单 查 询" and "销 售 发 货 和 退 货 单 查 询": bill
// headers by type, date, warehouse, partner and posting state, read on a
// connection of the window's own; "单据" and a double click open the bill in
// its query window.
class DocumentSearchWindow : public ReportWindow {
    Q_OBJECT
public:
    DocumentSearchWindow(const WindowHost& host, bool sales);
    ~DocumentSearchWindow() override;

    QRadioButton* postingButton(int item) const;
    // "单据": the bill of the current row; nullptr when none opened.
    QWidget* openCurrentBill();

private:
    DocumentSearchWindow(const WindowHost& host, std::unique_ptr<ReportDef> def);
    QWidget* openBillAt(int row);

    std::unique_ptr<ReportDef> ownDef_; // narrowed by the posting choice
    AppContext& appContext_;
    const MainValues& values_;
    QWidget* mainWindow_;
    std::unique_ptr<OwnConnection> connection_;
};

} // namespace qv
