#pragma once

#include "core/appcontext.h"
#include "picks/picks.h"
#include "picks/ui/widgetpickui.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"
#include "reports/statement.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace qv {

class DataTableModel;

// "客户对账单" and "供应商对账单": one partner's statement over a period in a
// grid, printed, exported, and "批量打印" of one PDF per partner into a folder.
class StatementWindow : public QWidget {
    Q_OBJECT
public:
    StatementWindow(AppContext& context, PartnerKind kind, QWidget* parent = nullptr);
    ~StatementWindow() override;

    // Tool bar buttons by object name: close run print design export bill batch.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QTableView* grid() const { return grid_; }
    QDateEdit* dateFrom() const { return from_; }
    QDateEdit* dateTo() const { return to_; }
    QLineEdit* partnerName() const { return partnerName_; }
    QLabel* balances() const { return balances_; }
    QLineEdit* codeFrom() const { return codeFrom_; }
    QLineEdit* codeTo() const { return codeTo_; }
    const DataTable& table() const;

    // The partner, as a pick would choose it.
    void setPartner(const QString& code);
    // How 导出数据 asks for a file and 批量打印 for a folder; tests answer.
    void setFileChooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }
    void setFolderChooser(std::function<QString()> chooser) { chooseFolder_ = std::move(chooser); }
    void setBillOpener(std::function<void(const QString& billNo)> opener) { openBill_ = std::move(opener); }

    // The columns this window shows, exports and prints.
    QList<TableColumn> gridColumns() const;
    QList<TableColumn> printColumns() const;

    void run();
    void print();
    void designLayout();
    void exportData();
    void openBill();
    void printBatch();
    layout::LayoutTemplate printTemplate() const;
    layout::ReportData printData() const;

private:
    void buildToolBar();
    QWidget* buildFilters();
    void pickPartner();
    void pickArea();
    void showStatement();
    bool periodIsValid();

    AppContext& context_;
    PartnerKind kind_;
    const ReportDef& def_;
    WidgetPickUi pickUi_;
    Picks picks_;
    QHash<QString, QAction*> actions_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    QLineEdit* areaName_ = nullptr;
    QLineEdit* codeFrom_ = nullptr;
    QLineEdit* codeTo_ = nullptr;
    QLabel* balances_ = nullptr;
    QTableView* grid_ = nullptr;
    DataTableModel* model_ = nullptr;
    QString partner_;
    QString area_;
    std::optional<PartnerStatement> statement_;
    std::function<QString()> chooseFile_;
    std::function<QString()> chooseFolder_;
    std::function<void(const QString&)> openBill_;
};

// Registers "TFrmKHDZD" and "TFrmGYSDZD".
void registerStatementWindows();

} // namespace qv
