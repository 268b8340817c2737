#pragma once

#include "core/appcontext.h"
#include "picks/picks.h"
#include "picks/ui/widgetpickui.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"
#include "reports/interruptiblequery.h"
#include "reports/reportcontroller.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv {

class DataTableModel;

// The report window of any list or summary definition: the tool bar
// ("关闭", the run button, "打印", "打印格式", "导出数据" as the report has
// them), the filters, the grid and its totals row.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(AppContext& context, const ReportDef& def, QWidget* parent = nullptr);
    ~ReportWindow() override;

    ReportController& controller() { return controller_; }
    // Rows a detail list takes per batch (the first screen, each later step);
    // tests make it small.
    static void setFetchBatchRows(int rows);
    static int fetchBatchRows();
    // "已显示 … 行" under the grid, with "取消" while rows are still coming.
    QLabel* fetchStatus() const { return fetchStatus_; }
    QPushButton* stopFetchButton() const { return stopFetch_; }
    // Tool bar buttons by object name: close run print design export.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QTableView* grid() const { return grid_; }
    QTableView* totalsRow() const { return totals_; }
    QCheckBox* dateBox() const { return dateBox_; }
    QDateEdit* dateFrom() const { return from_; }
    QDateEdit* dateTo() const { return to_; }
    QCheckBox* filterBox(int filter) const { return filterBoxes_.value(filter); }
    QLineEdit* filterName(int filter) const { return filterNames_.value(filter); }
    QRadioButton* choiceButton(int item) const { return choices_.value(item); }
    // "指定日期", "今天", "本月", "上月"; none where the report has no dates.
    QComboBox* periodBox() const { return period_; }

    // How 导出数据 asks for a file name; tests answer without a dialog.
    void setFileChooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }
    // How "单据" and a double click open a bill (ShowBillByNo with the main
    // window's host); without one they do nothing.
    void setBillOpener(std::function<void(const QString& billNo)> opener) { openBill_ = std::move(opener); }
    // "单据": the bill of the grid's current row, when its type opens.
    void openBill();
    // How a double click on a summary's row opens the window behind it (the
    // main window's registry); without one the row opens nothing.
    void setDrillOpener(std::function<void(const DrillRequest&)> opener) { openDrill_ = std::move(opener); }
    // A double click on the row: the detail behind a summary's row, else the
    // row's bill.
    void openRow(int row);
    // Opened by a drill-down: its filters, then a run when nothing is missing.
    // The filters the operator keeps for this window stay as they were.
    void applyDrill(const DrillRequest& request);

    // --- the operator's layout ---
    // The header's menu: a check per column that may be shown, then "恢复默认".
    QMenu* columnMenu(QWidget* parent);
    void setColumnShown(const QString& field, bool shown);
    // "恢复默认": the definition's columns, sort and filters; the kept layout is
    // forgotten.
    void restoreDefaultLayout();
    // Kept when the window closes; also for tests.
    void saveLayout();

    void runReport();
    void exportData();
    void print();
    void designLayout();
    // The layout 打印 uses (Report/<template>.rtm, else the built-in one) and
    // the data it prints.
    layout::LayoutTemplate printTemplate() const;
    layout::ReportData printData() const;
    // The print's data with every row read again from the database, with
    // progress and "取消"; none when cancelled.
    std::optional<layout::ReportData> readPrintData();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window's own definition changed (a regrouping, another choice):
    // the window runs it from now on, as the operator may see it.
    void redefine(const ReportDef& def);

private:
    void buildToolBar();
    void showFilters();
    void showColumns();
    void columnsMoved();
    void headerClicked(int section);
    void loadLayout();
    void keepLayout();
    QWidget* buildFilters();
    QWidget* buildGrid();
    void showResult();
    void pickFilter(int filter);
    FetchedRows readInBackground(const QString& sql, const SqlParams& params);
    bool waitForFirstRows(RowStream& stream);
    void showFetchState();
    // Reads the last run's rows again in `columns` with a progress dialog;
    // false when the operator cancelled.
    bool readWithProgress(const QString& text, const QList<TableColumn>& columns,
                          const std::function<void(const QList<QVariantList>&)>& take);

    AppContext& context_;
    const ReportDef& fullDef_;
    ReportDef shown_; // without the columns the operator may not see
    const ReportDef& def_;
    WidgetPickUi pickUi_;
    Picks picks_;
    ReportController controller_;
    // Reads the runs' statements in the background, on one connection kept
    // while the window is open.
    InterruptibleQuery reader_;
    QHash<QString, QAction*> actions_;
    QCheckBox* dateBox_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QList<QCheckBox*> filterBoxes_;
    QList<QLineEdit*> filterNames_;
    QList<QRadioButton*> choices_;
    QComboBox* period_ = nullptr;
    QLabel* fixedConditions_ = nullptr;
    bool showing_ = false; // the window sets its controls: no echo to the controller
    bool drilled_ = false;
    ReportLayout openedLayout_; // its filters are kept when a drill-down changed them
    QTableView* grid_ = nullptr;
    QTableView* totals_ = nullptr;
    DataTableModel* model_ = nullptr;
    DataTableModel* totalsModel_ = nullptr;
    QLabel* fetchStatus_ = nullptr;
    QPushButton* stopFetch_ = nullptr;
    bool fetchStopped_ = false;
    std::function<QString()> chooseFile_;
    std::function<void(const QString&)> openBill_;
    std::function<void(const DrillRequest&)> openDrill_;
};

} // namespace qv
