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
    // The kinds of reportledgers.h, read from a ledger (`LedgerSource`):
    RunningBalance, // one key's movements with the balance before and after each
    PeriodOverview, // per key: opening, ins, outs and closing of a period
    Ageing,         // per partner: the balance at a date split by the age of its debits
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

// The ledger the ledger kinds read: its key columns, the columns that move
// the balance and the balance row's column; the result's opening and closing.
struct LedgerSource {
    QString table;      // "CKMXZ", "YingShouZKMXZ"
    QStringList keys;   // {"Stock_no", "Goods_no"}, {"Cust_No"}
    QString in;         // "RuKuQty", "借方发生"
    QString out;        // "ChuKuQty", "贷方发生"
    QString balance;    // "QiMoQty", "期末余额": on the "当前余额" row
    QString opening;    // result columns: "QiChuQty", "期初余额"
    QString closing;    // "QiMoQty", "期末余额"
    bool money = false; // balances are amounts, kept at 2 decimals
    QString sums;       // its stored month sums ("StockMonthSum"), same key and in/out columns
    QString yearSums;   // and per year ("StockYearSum", column Y); empty: none
};

// An item of the choice group and the bill types it selects.
struct BillTypeChoice {
    QString caption;
    QStringList billTypes;
    QString condition = {}; // more of the WHERE (" AND ..."), on the select's columns
};

// How a column gets its value when the query does not give it.
enum class Compute {
    None,      // the query's column of the same name
    GoodsName, // of the row's Goods_no
    GoodsUnit,
    GoodsSpec,
    Name,         // lookup of `from` in `lookup`
    LineAmount,   // Qty × Price × ZheKou (an empty ZheKou counts as 1), rounded
    AveragePrice, // Amt / Qty rounded; empty when Qty is 0
    AuxiliaryQty  // the base quantity in `from` in the goods' larger units: "3箱5瓶"
};

// What the totals row shows under a column.
enum class Total {
    None,
    Caption, // "     合       计"
    Money,   // the sum rounded to 2 decimals: 12,345.60
    // The sum of the values as the query gave them, rounded once; the rows
    // still show theirs rounded. Where rounding each row first would differ.
    MoneyOfExact,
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

// What a double click on a row of a summary opens: the window `target` with
// the same period and filters, narrowed to the row: each of `rowFields` sets
// the target's filter on the column of the same name to the row's code.
struct DrillDown {
    QString target; // empty: the rows open nothing (or their bill)
    QStringList rowFields;
    int choice = 0; // the target's item of its choice group
};

inline const QString kTotalsCaption = QStringLiteral("     合       计");

// Stored sums of posted bills' lines (schema::SumSource), which a summary
// of many days reads far faster than the lines: GoodsMonthSum per bill type,
// goods and month, SalesDaySum per day, goods, warehouse and customer
// (returns' amounts negative there).
struct SumsRead {
    QString table; // "GoodsMonthSum"
    QString sums;  // its rows as the summary's columns and LineCount
};

struct StoredSumsRead {
    // The definition's select reads SalesDaySum itself: the bill types and
    // dates become conditions on its BillType and Day.
    bool selectsSums = false;
    // A select over lines posted or not. The first of `from` whose keys hold
    // every filter a run applies answers it: `grouped` + " FROM (" its rows
    // of the months (days) the period holds whole UNION ALL the rows of
    // `lines` of the days at the ends of the period and of the bills not
    // posted ") T" + `tail`. Both give the same columns, LineCount among
    // them, so that keys whose bills were all unposted again are left out;
    // empty: not read this way.
    QString grouped; // "SELECT Goods_no, sum(Qty) AS Qty, sum(Amt) AS Amt"
    QList<SumsRead> from;
    QString lines; // over the definition's lines, before their condition
    QString tail;
};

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
    // By filter: not empty, the filter has no check box and always applies;
    // a run without a code stops with this warning ("请选择仓库!").
    QStringList requiredPicks;
    // The picks are optional but have no check box either: a chosen code
    // always applies, as alwaysDated does for the dates.
    bool picksAlwaysApply = false;

    // The statement around the condition: select + condition + tail.
    QString select;
    QString tail;
    // Posted bills' lines are also kept summed.
    StoredSumsRead storedSums;

    // Every column a run yields; grid and export pick from them by field.
    QList<ReportColumn> columns;
    QStringList gridFields;
    QStringList exportFields;
    bool landscape = false; // of the built-in print layout

    // --- the ledger kinds ---
    LedgerSource ledger;
    bool alwaysDated = false; // "日  期：" without a check box, always applied
    bool singleDate = false;  // one date only: the to-date ("截止日期：")
    QString totalsCaption = kTotalsCaption;
    // "单据" and a double click open the bill of the row when its type is one
    // of these; no "单据" when empty.
    QStringList openBillTypes;
    // A list over bill lines streams its period in pieces of days, the
    // first a week and each next twice as long, so that its first rows
    // come without the server first sorting every line of the period. The
    // bills' headers table gives the days of an undated run; empty: one
    // piece per bill type.
    QString billHeaders;
    bool runAtOpening = false; // no run button: filled when the window opens
    DrillDown drill;

    const ReportColumn* column(const QString& field) const;
    bool isRequired(int filter) const { return !requiredPicks.value(filter).isEmpty(); }
    // No check box: the filter applies whenever a code is chosen.
    bool alwaysApplies(int filter) const { return picksAlwaysApply || isRequired(filter); }
    QList<TableColumn> tableColumns(const QStringList& fields) const;
};

inline bool isLedgerKind(ReportKind kind) {
    return kind == ReportKind::RunningBalance || kind == ReportKind::PeriodOverview ||
           kind == ReportKind::Ageing;
}

// The fourteen lists and summaries; reportDef() finds these and the ledger
// kinds of ledgerdefs.h; nullptr for an unknown key.
const QList<ReportDef>& reportDefs();
const ReportDef* reportDef(const QString& key);

// Column builders for the definition tables.
namespace reportcolumns {
inline ReportColumn plain(const QString& field, const QString& caption, int chars,
                          CellFormat format = CellFormat::Text, Total total = Total::None) {
    return {{field, caption, chars, format}, Compute::None, {}, LookupTable::Goods, total};
}
inline ReportColumn computed(const QString& field, const QString& caption, int chars, Compute compute,
                             CellFormat format = CellFormat::Text, Total total = Total::None) {
    return {{field, caption, chars, format}, compute, {}, LookupTable::Goods, total};
}
inline ReportColumn name(const QString& field, const QString& caption, int chars, const QString& from,
                         LookupTable lookup, Total total = Total::None) {
    return {{field, caption, chars, CellFormat::Text}, Compute::Name, from, lookup, total};
}
// "辅助数量": the base quantity of column `from` in the goods' larger units,
// empty for goods that have none.
inline ReportColumn auxiliaryQty(const QString& from) {
    return {{"AuxQty_" + from, "辅助数量", 12, CellFormat::Text},
            Compute::AuxiliaryQty,
            from,
            LookupTable::Goods,
            Total::None};
}
// The column with what its figures tell (security/columnrights.h).
inline ReportColumn meaning(ReportColumn column, ColumnMeaning meaning) {
    column.column.meaning = meaning;
    return column;
}
} // namespace reportcolumns

// The code filters the report families share, each with its pick, its name
// lookup and the label its value prints under.
namespace reportfilters {
CodeFilter goodsFilter();
CodeFilter stockFilter(const QString& caption = QStringLiteral("仓  库"),
                       const QString& printCaption = QStringLiteral("仓库："),
                       const QString& column = QStringLiteral("Stock_no"));
CodeFilter partnerFilter(const QString& caption, PartnerKind kind, const QString& printCaption);
CodeFilter salesmanFilter();
} // namespace reportfilters

} // namespace qv
