#include "reports/analysisdefs.h"

namespace qv {

namespace {

QList<AnalysisDef> buildAnalyses() {
    return {
        {"TFrmXiaoShouEFX", "销售额分析", "销售Amt汇总分析", "Amt", "金额", 10, "仓    库：", "客  户："},
        {"TFrmLiRunFX", "销售毛利润分析", "销售毛利润汇总分析", "毛利润", "毛利润", 12, "仓     库：",
         "客   户：", ColumnMeaning::Profit},
    };
}

// The period of a row of SalesDaySum.
QString periodKey(AnalysisPeriod period) {
    switch (period) {
    case AnalysisPeriod::TenDays:
        return QStringLiteral("YYYYMMXX");
    case AnalysisPeriod::Month:
        return QStringLiteral("substr(Day,1,6)");
    case AnalysisPeriod::Day:
        break;
    }
    return QStringLiteral("Day");
}

} // namespace

const QList<AnalysisDef>& analysisDefs() {
    static const QList<AnalysisDef> defs = buildAnalyses();
    return defs;
}

const AnalysisDef* analysisDef(const QString& key) {
    for (const AnalysisDef& d : analysisDefs())
        if (d.key == key)
            return &d;
    return nullptr;
}

ReportDef analysisReportDef(const AnalysisDef& analysis) {
    ReportDef d;
    d.key = analysis.key;
    d.caption = analysis.caption;
    d.runCaption = QStringLiteral("汇总");
    d.kind = ReportKind::Summary;
    // Cash sales would be bills of their own type; the sums hold the posted
    // deliveries (cash sales among them) and returns.
    d.choices = {
        {QStringLiteral("销售"), {QStringLiteral("FH"), QStringLiteral("XK")}},
        {QStringLiteral("退货"), {QStringLiteral("XT")}},
        {QStringLiteral("全部"), {QStringLiteral("FH"), QStringLiteral("XK"), QStringLiteral("XT")}}};
    // Always dated: no box that a restored layout could leave unticked.
    d.dateFilter = false;
    d.alwaysDated = true;
    d.filters = {
        reportfilters::stockFilter(analysis.stockCaption, QStringLiteral("仓库："), QStringLiteral("stock_no")),
        reportfilters::partnerFilter(analysis.custCaption, PartnerKind::Customer, QStringLiteral("客户：")),
    };
    d.columns = {
        {{kAnalysisKeyField, QStringLiteral("日期"), analysis.chars, CellFormat::Text},
         Compute::None,
         {},
         LookupTable::Goods,
         Total::Caption},
        {{analysis.valueField, analysis.valueCaption, analysis.chars, CellFormat::Money, analysis.meaning},
         Compute::None,
         {},
         LookupTable::Goods,
         Total::Money},
    };
    d.storedSums.selectsSums = true;
    d.gridFields = QStringList{kAnalysisKeyField, analysis.valueField};
    d.exportFields = d.gridFields;
    setAnalysisPeriod(d, AnalysisPeriod::Day);
    return d;
}

void setAnalysisPeriod(ReportDef& def, AnalysisPeriod period) {
    const QString key = periodKey(period);
    const QString value = def.columns.value(1).column.field;
    // Every line's amount and profit is brought to 2 decimals before it is
    // added to the day's sums, so the periods add rounded values, as the
    // grid's total does.
    def.select = QStringLiteral("SELECT %1 AS 日期, sum(%2) AS %2 FROM SalesDaySum").arg(key, value);
    // A period whose bills were all unposted again keeps rows of zeros.
    def.tail = QStringLiteral(" GROUP BY %1 HAVING sum(LineCount) > 0 ORDER BY %1").arg(key);
}

QList<ChartBar> chartBars(const DataTable& result, const QString& valueField) {
    const int keyAt = result.columnIndex(kAnalysisKeyField);
    const int valueAt = result.columnIndex(valueField);
    QList<ChartBar> bars;
    bars.reserve(result.rows.size());
    for (const QVariantList& row : result.rows)
        bars << ChartBar{row.value(keyAt).toString(), row.value(valueAt).toDouble()};
    return bars;
}

} // namespace qv
