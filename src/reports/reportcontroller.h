#pragma once

#include "core/datatable.h"
#include "core/dialogs.h"
#include "core/dmdata.h"
#include "core/sqlcondition.h"
#include "picks/picktarget.h"
#include "printing/columnlistprint.h"
#include "reports/interruptiblequery.h"
#include "reports/reportdef.h"
#include "reports/reportlayout.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlRecord>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class Picks;
class ReportRowComputer;

// A condition a drill-down carries into a window that has no filter of its
// own for it (the warehouse of a goods summary into the detail list).
struct FixedCondition {
    QString column; // "Stock_no"
    QString code;
    QString caption; // as printed: "仓库："
    LookupTable lookup = LookupTable::Goods;
};

// The filters a drill-down sets in its target window, per filter of the
// target's definition.
struct DrillRequest {
    QString target;
    bool dateChecked = false;
    QDate from;
    QDate to;
    int choice = 0;
    QList<bool> filterChecked;
    QStringList filterCodes;
    QList<FixedCondition> fixed;
};

// Where a drill-down with no date opens a ledger: before any bill kept here.
inline const QDate kEarliestDay{1900, 1, 1};

// State and runs of a report window, driven by its definition: the filters
// ("制单日期", the code filters with their scratch record, the choice of bill
// types), the run with its computed columns and totals row, and what
// 打印 and 导出数据 take from the result. Reads only; runs on the shared
// connection.
class ReportController : public QObject {
    Q_OBJECT
public:
    // picks runs the ":::" buttons; may be nullptr where no pick is made.
    ReportController(const ReportDef& def, DmData& data, Dialogs& dialogs, Picks* picks);
    ~ReportController() override;

    const ReportDef& def() const { return def_; }

    // --- filters ---
    bool dateChecked() const { return dateChecked_; }
    QDate dateFrom() const { return from_; }
    QDate dateTo() const { return to_; }
    void setDateChecked(bool on) { dateChecked_ = on; }
    // Fixed dates; the period becomes PeriodKind::Fixed.
    void setDateRange(const QDate& from, const QDate& to);
    // A relative period is resolved against today at once.
    void setPeriod(const Period& period);
    const Period& period() const { return period_; }

    bool filterChecked(int filter) const { return codes_.at(filter).checked; }
    void setFilterChecked(int filter, bool on) { codes_[filter].checked = on; }
    QString filterCode(int filter) const { return codes_.at(filter).code; }
    QString filterName(int filter) const { return codes_.at(filter).name; }
    // ":::": the filter's pick routine writes into a blank scratch record;
    // the code is copied out and its name looked up. True when a code was chosen.
    bool pickFilter(int filter);
    // Sets the code as a pick would (and looks its name up).
    void setFilterCode(int filter, const QString& code);

    int choice() const { return choice_; }
    void setChoice(int item) { choice_ = item; }
    QStringList chosenBillTypes() const;

    // Conditions carried in by a drill-down; shown and printed with the filters.
    const QList<FixedCondition>& fixedConditions() const { return fixed_; }
    QString fixedConditionName(int i) const;
    void clearFixedConditions() {
        fixed_.clear();
        fixedNames_.clear();
    }

    // --- layout ---
    // The grid's columns in order with their widths, the sort and the filters.
    ReportLayout layout() const;
    // Sets the filters and columns of a layout (codes no longer known keep
    // their code and show no name) and sorts the result by it.
    void applyLayout(const ReportLayout& layout);
    const QList<LayoutColumn>& columns() const { return columns_; }
    void setColumns(const QList<LayoutColumn>& columns);
    // The grid follows the operator's drag itself: nothing to redraw.
    void setColumnWidth(int column, int width) {
        if (column >= 0 && column < columns_.size())
            columns_[column].width = width;
    }
    // Stable, so rows of equal values keep the statement's order; an empty
    // field returns to that order.
    void setSort(const QString& field, bool descending);
    QString sortField() const { return sortField_; }
    bool sortDescending() const { return sortDescending_; }

    // --- drill-down ---
    bool canDrill() const { return !def_.drill.target.isEmpty(); }
    // The target and filters a double click on the result row opens; none
    // when the definition drills nowhere or the row has no code to narrow by.
    std::optional<DrillRequest> drillRequest(int row) const;
    void applyDrill(const DrillRequest& request);
    // False when a required pick has no code yet: a run would only warn.
    bool hasRequiredPicks() const;

    // --- running ---
    // The condition of the current filters with its bound values.
    SqlCondition condition() const;
    // The same for only these bill types.
    SqlCondition condition(const QStringList& billTypes) const;
    // The same for the bill types and days from..to (invalid: undated).
    SqlCondition condition(const QStringList& billTypes, const QDate& from, const QDate& to) const;
    QString statement() const; // the text of runStatement()
    // What a run reads, with its values: select + condition + tail, or,
    // where the stored day sums answer the filters, the posted bills from the
    // sums with the unposted bills' lines.
    SqlCondition runStatement() const;
    // 查询 / 汇总: the previous result goes first, so a failing statement
    // leaves the grid empty (and throws DbError). False when the run was
    // cancelled (RunCancelled from the runner): the grid stays empty.
    bool run();
    // How a run reads its statement; by default on the shared connection.
    // The window runs it in the background to offer "取消".
    using StatementRunner = std::function<FetchedRows(const QString& sql, const SqlParams& params)>;
    void setStatementRunner(StatementRunner runner) { runner_ = std::move(runner); }
    bool hasRun() const { return hasRun_; }
    // "打印" and "单据" are enabled by a run that succeeded and disabled again
    // by one that failed or was cancelled.
    bool canPrint() const { return hasRun_ && !def_.templateName.isEmpty(); }
    bool canOpenBill() const { return hasRun_ && !def_.openBillTypes.isEmpty(); }
    // The bill number of a result row when "单据" opens its type; else empty.
    QString openableBillNo(int row) const;

    // --- detail lists read in batches ---
    // With a data link, a list (ReportKind::List) reads its rows on a
    // connection of its own: a run waits only for the first `batchRows`, the
    // rest follow in batches (in the background, or as the grid asks); the
    // totals come from one aggregate query over the same condition; a sort
    // reads the rows again in that order.
    void setStreaming(DataLink link, int batchRows);
    bool streams() const { return streamLink_.has_value() && def_.kind == ReportKind::List; }
    // Off: the rest come only through fetchMore (a grid scrolled to its end).
    void setBackgroundFetch(bool on) { backgroundFetch_ = on; }
    // How a run waits for the first rows; false when the operator cancelled.
    // Without one the run simply waits.
    using RowWaiter = std::function<bool(RowStream& stream)>;
    void setRowWaiter(RowWaiter waiter) { waiter_ = std::move(waiter); }
    // Rows of the last run are still coming.
    bool fetching() const { return stream_ != nullptr; }
    // Appends the rows read meanwhile, at most one batch; the number appended.
    int fetchMore();
    // Stops reading: the rows shown stay, the totals too if they came.
    void stopFetching();
    bool totalsPending() const { return totalsQuery_ != nullptr; }
    // The number of rows the last run's condition selects, once its totals
    // have come; -1 before.
    qint64 totalRows() const { return totalRows_; }
    // Reads the rows of the last run again from the database, in the grid's
    // order and in `columns`, handing them to `sink` a batch at a time (and
    // an empty batch now and then while waiting). False when the sink said
    // stop. Without streaming the rows in memory go in one batch.
    bool readRows(const QList<TableColumn>& columns,
                  const std::function<bool(const QList<QVariantList>& rows)>& sink) const;
    // The grid's columns of the result rows first..first+count-1.
    QList<QVariantList> gridRows(int first, int count) const;
    // The statement a streamed run reads: the run's condition, then the
    // sort's ORDER BY with the definition's order to break ties.
    QString orderedStatement(const SqlCondition& where) const;
    QList<SqlCondition> streamPieces(const QString& billType) const;
    // What a streamed run reads: the ordered statement, or, where the order
    // is the bill number's and several types are chosen, one statement per
    // type in the order of their numbers, so the database reads each in its
    // key's order instead of sorting every row before the first one comes.
    QList<RowStream::Part> streamParts() const;
    // One row per distinct line amount (a single row without computed
    // amounts): the sums the totals row needs and the number of rows.
    QString totalsStatement(const SqlCondition& where) const;

    // --- the result ---
    const DataTable& result() const { return result_; } // every column of the definition
    // The columns grid, export and print show: the one place that says which.
    QList<TableColumn> gridColumns() const { return def_.tableColumns(layoutFieldList()); }
    QList<TableColumn> exportColumns() const { return def_.tableColumns(def_.exportFields); }
    DataTable gridTable() const { return result_.select(gridColumns()); }
    DataTable exportTable() const { return result_.select(exportColumns()); }
    // Clears the result without running, as a cancelled run leaves it.
    void clear();

    // --- printing ---
    // The grid's rows and totals, the filters' labels and the print date.
    layout::ReportData printData(const QDate& printed) const;
    // The same with the rows given (read again from the database), in gridColumns().
    layout::ReportData printData(const QDate& printed, const QList<QVariantList>& rows) const;
    // What the last run applied beyond the dates and code filters that the
    // print's header lines show: the choice item and the conditions a
    // drill-down carried in ("仓库：一号仓；类别：进货"); empty when none.
    QString otherConditions() const { return otherConditions_; }
    // The grid's columns as a print lays them out: a column the operator
    // widened is as many '0' characters wider as pixelsPerChar says.
    QList<TableColumn> printColumns(int pixelsPerChar) const;

Q_SIGNALS:
    void resultChanged();
    // A batch of rows was appended at the end of the result.
    void rowsAppended(int first, int count);
    // Fetching ended or the totals came.
    void fetchStateChanged();

private:
    static constexpr qsizetype kRowsFreedAside = 20000;
    void discardRows();
    struct CodeState {
        bool checked = false;
        QString code;
        QString name;
    };

    void computeRows(const FetchedRows& fetched);
    // The applied code filters, fixed conditions and choice added to c.
    SqlCondition withFilters(SqlCondition c) const;
    // The stored sums that answer this run's filters; nullptr: the lines.
    const SumsRead* answeringSums() const;
    bool startStream();
    int takeBatch(bool announce);
    void pump();
    void takeTotals(FetchedRows groups);
    void finishTotals(bool wait);
    void fillTotals();
    void fillTotalsFrom(const QHash<int, double>& sums);
    void sortRows();
    QStringList layoutFieldList() const;
    QString describeOtherConditions() const;
    QHash<QString, QString> filterLabels() const;

    const ReportDef& def_;
    DmData& data_;
    Dialogs& dialogs_;
    Picks* picks_;
    ScratchRecord scratch_;

    bool dateChecked_ = false;
    QDate from_;
    QDate to_;
    QList<CodeState> codes_;
    int choice_ = 0;
    Period period_;
    QList<FixedCondition> fixed_;
    QStringList fixedNames_;
    QList<LayoutColumn> columns_;
    QString sortField_;
    bool sortDescending_ = false;
    QString otherConditions_;
    QHash<QString, QString> appliedLabels_; // the header's labels as the last run had them

    StatementRunner runner_;
    bool hasRun_ = false;
    DataTable result_;
    QList<QVariantList> statementOrder_; // the rows shared, not copied
    QHash<int, double> exactSums_;       // by column: Total::MoneyOfExact before rounding

    std::optional<DataLink> streamLink_;
    int batchRows_ = 1000;
    bool backgroundFetch_ = true;
    RowWaiter waiter_;
    SqlCondition appliedWhere_;
    // The same in pieces per bill type and months, in the order of their numbers.
    QList<SqlCondition> appliedPieces_;
    std::unique_ptr<RowStream> stream_;
    std::unique_ptr<ReportRowComputer> computer_;
    std::unique_ptr<InterruptibleQuery> totalsQuery_;
    qint64 totalRows_ = -1;
    QTimer pump_;
};

// The bills of the types as ranges of their numbers, so that the primary key
// finds them; within the days from..to when both are valid. Without types the
// text is empty (the caller's select holds its own WHERE).
SqlCondition billTypeCondition(const QStringList& types, const QDate& from = {}, const QDate& to = {});
// The same for a table of stored sums, whose bill type and day (or month) are
// columns of their own: the months from..to for month sums.
SqlCondition sumsCondition(const QString& table, const QStringList& types, const QDate& from = {},
                           const QDate& to = {});
// The same for SalesDaySum.
SqlCondition salesSumsCondition(const QStringList& types, const QDate& from = {}, const QDate& to = {});

// Headers lines of a report's print: the date range, then one per code filter.
QList<layout::HeaderLabel> reportHeaderLabels(const ReportDef& def);
// The built-in layout of a report that prints.
layout::LayoutTemplate defaultReportTemplate(const ReportDef& def);

// The paper a print of these columns takes: the definition's orientation when
// they fit it, else landscape, else landscape with everything scaled down to
// the page width, so that no column is cut off.
struct PrintFit {
    bool landscape = false;
    double scale = 1;
};
PrintFit fitPrint(const ReportDef& def, const QList<TableColumn>& columns);
// The print of the operator's columns on the fitting paper, headed by the
// filters that were applied: the definition's header lines and, when
// otherConditions is set, a line "其他条件：" for them.
layout::LayoutTemplate fittedReportTemplate(const ReportDef& def, const QList<TableColumn>& columns,
                                            bool otherConditions = false);

} // namespace qv
