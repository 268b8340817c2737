#pragma once

#include "core/datatable.h"
#include "core/dialogs.h"
#include "core/dmdata.h"
#include "core/sqlcondition.h"
#include "picks/picktarget.h"
#include "printing/columnlistprint.h"
#include "reports/interruptiblequery.h"
#include "reports/reportdef.h"

#include <QDate>
#include <QObject>
#include <QSqlRecord>
#include <functional>

namespace qv {

class Picks;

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

    const ReportDef& def() const { return def_; }

    // --- filters ---
    bool dateChecked() const { return dateChecked_; }
    QDate dateFrom() const { return from_; }
    QDate dateTo() const { return to_; }
    void setDateChecked(bool on) { dateChecked_ = on; }
    void setDateRange(const QDate& from, const QDate& to);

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

    // --- running ---
    // The condition of the current filters with its bound values.
    SqlCondition condition() const;
    QString statement() const; // select + condition text + tail
    // 查询 / 汇总: the previous result goes first, so a failing statement
    // leaves the grid empty (and throws DbError). False when the run was
    // cancelled (RunCancelled from the runner): the grid stays empty.
    bool run();
    // How a run reads its statement; by default on the shared connection.
    // The window runs it in the background to offer "取消".
    using StatementRunner = std::function<FetchedRows(const QString& sql, const SqlParams& params)>;
    void setStatementRunner(StatementRunner runner) { runner_ = std::move(runner); }
    bool hasRun() const { return hasRun_; }
    // "打印" is enabled by the first run.
    bool canPrint() const { return hasRun_ && !def_.templateName.isEmpty(); }
    // "单据" is enabled by the first run.
    bool canOpenBill() const { return hasRun_ && !def_.openBillTypes.isEmpty(); }
    // The bill number of a result row when "单据" opens its type; else empty.
    QString openableBillNo(int row) const;

    // --- the result ---
    const DataTable& result() const { return result_; } // every column of the definition
    DataTable gridTable() const { return result_.select(def_.tableColumns(def_.gridFields)); }
    DataTable exportTable() const { return result_.select(def_.tableColumns(def_.exportFields)); }
    // Clears the result without running, as a cancelled run leaves it.
    void clear();

    // --- printing ---
    // The grid's rows and totals, the filters' labels and the print date.
    layout::ReportData printData(const QDate& printed) const;

Q_SIGNALS:
    void resultChanged();

private:
    struct CodeState {
        bool checked = false;
        QString code;
        QString name;
    };

    void computeRows(const FetchedRows& fetched);
    void fillTotals();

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

    StatementRunner runner_;
    bool hasRun_ = false;
    DataTable result_;
};

// The bills of the types as ranges of their numbers, so that the primary key
// finds them; within the days from..to when both are valid. Without types the
// text is empty (the caller's select holds its own WHERE).
SqlCondition billTypeCondition(const QStringList& types, const QDate& from = {}, const QDate& to = {});

// Headers lines of a report's print: the date range, then one per code filter.
QList<layout::HeaderLabel> reportHeaderLabels(const ReportDef& def);
// The built-in layout of a report that prints.
layout::LayoutTemplate defaultReportTemplate(const ReportDef& def);

} // namespace qv
