#pragma once

#include "core/datatable.h"
#include "reports/reportdef.h"

#include <QList>
#include <QString>

namespace qv {

// The sales and gross-profit analyses: per day, ten-day period or month, the
// summed sales amount or gross profit of the posted sales documents, as a
// grid and a bar chart. Both run on the report controller; the period chosen
// changes the grouping key of the definition's statement.
enum class AnalysisPeriod { Day, TenDays, Month };

struct AnalysisDef {
    QString key;          // "TFrmXiaoShouEFX"
    QString caption;      // "销售额分析"
    QString chartTitle;   // "销售Amt汇总分析"
    QString valueField;   // the view's summed column: "Amt" or "毛利润"
    QString valueCaption; // "金额"
    int chars = 10;
    QString stockCaption;                         // "仓    库："
    QString custCaption;                          // "客  户："
    ColumnMeaning meaning = ColumnMeaning::Plain; // of the value
};

inline const QString kAnalysisKeyField = QStringLiteral("日期");

const QList<AnalysisDef>& analysisDefs();
const AnalysisDef* analysisDef(const QString& key);

// The report definition of an analysis, grouped by day: the date range always
// applies (no box); the choice of documents is "销售", "退货", "全部" ("销售" chosen);
// the filters are the warehouse and the customer.
ReportDef analysisReportDef(const AnalysisDef& analysis);
// Regroups the definition's statement by the period's key of the view.
void setAnalysisPeriod(ReportDef& def, AnalysisPeriod period);

// A bar of the chart: the row's period key and its amount, in result order.
struct ChartBar {
    QString label;
    double value = 0;
};
QList<ChartBar> chartBars(const DataTable& result, const QString& valueField);

} // namespace qv
