#pragma once

#include "core/datatable.h"
#include "core/lookups.h"
#include "picks/pickdefs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// What a report window shows is described by one ReportDef row; one
// controller and one window serve them all. A new kind of report adds a
// ReportKind and its run in ReportController; a new member of an existing
// kind is a new row in reportdefs.cpp.
enum class ReportKind {
    List,    // every row of the chosen bills, in bill-number order
    Summary, // one row per goods item or partner
};

// A code filter: the check box with its caption, the read-only name box and
// ":::" that runs the pick routine into the scratch record.
struct CodeFilter {
    QString caption; // "货品名称", "供 应 商"
    QString column;  // the condition column ("Goods_no", "Cust_No")
    PickKind pick = PickKind::Goods;
    QString scratchColumn; // the scratch record's column the pick writes
    LookupTable lookup = LookupTable::Goods;
    QString printCaption; // the header line of the print ("供应商：")
    QString printLabel;   // the label that carries the chosen name
};

// An item of the choice group and the bill types it selects.
struct BillTypeChoice {
    QString caption;
    QStringList billTypes;
};

// How a column gets its value when the query does not give it.
enum class Compute {
    None,      // the query's column of the same name
    GoodsName, // of the row's Goods_no
    GoodsUnit,
    GoodsSpec,
    Name,        // lookup of `from` in `lookup`
    LineAmount,  // Qty × Price × ZheKou (an empty ZheKou counts as 1), rounded
    AveragePrice // Amt / Qty rounded; empty when Qty is 0
};

// What the totals row shows under a column.
enum class Total {
    None,
    Caption,   // "     合       计"
    Money,     // the sum rounded to 2 decimals: 12,345.60
    Quantity2, // the sum rounded to 2 decimals, shown with 2 decimals
    Quantity4, // the plain sum, shown with 4 decimals
};

struct ReportColumn {
    TableColumn column;
    Compute compute = Compute::None;
    QString from; // Compute::Name: the code column
    LookupTable lookup = LookupTable::Goods;
    Total total = Total::None;
};

inline const QString kTotalsCaption = QStringLiteral("     合       计");

struct ReportDef {
    QString key;          // window key of the main window: "TFrmCGJHMXB"
    QString caption;      // "采购进退货明细表"
    QString runCaption;   // "查询" or "汇总"
    QString templateName; // "FrmCGJHMXB"; empty: the window does not print
    ReportKind kind = ReportKind::List;

    // The bill types counted: the chosen item of `choices`, or `billTypes`
    // when there are none. "全部" is the first item and chosen at opening.
    QStringList billTypes;
    QList<BillTypeChoice> choices;
    bool dateFilter = true;    // "制单日期"
    QList<CodeFilter> filters; // in the order their conditions are appended

    // The statement around the condition: select + condition + tail.
    QString select;
    QString tail;

    // Every column a run yields; grid and export pick from them by field.
    QList<ReportColumn> columns;
    QStringList gridFields;
    QStringList exportFields;
    bool landscape = false; // of the built-in print layout

    const ReportColumn* column(const QString& field) const;
    QList<TableColumn> tableColumns(const QStringList& fields) const;
};

// The fourteen lists and summaries; nullptr for an unknown key.
const QList<ReportDef>& reportDefs();
const ReportDef* reportDef(const QString& key);

} // namespace qv
