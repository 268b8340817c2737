#pragma once

#include "reports/analysisdefs.h"
#include "reports/ui/reportwindow.h"

#include <functional>
#include <memory>

class QRadioButton;

namespace qv {

class BarChartPanel;

// "销售额分析" and "销售毛利润分析": the report window with the date range
// always applied, the period ("日", "旬", "月") and document ("销售", "退货",
// "全部") choices, and the bar chart of the result beside the grid.
class AnalysisWindow : public ReportWindow {
    Q_OBJECT
public:
    AnalysisWindow(AppContext& context, const AnalysisDef& analysis, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    BarChartPanel* chart() const { return chart_; }
    QRadioButton* periodButton(int item) const;

    // "导出图片": the chart as a PNG file.
    void exportImage();
    // How 导出图片 asks for a file name; tests answer without a dialog.
    void setImageChooser(std::function<QString()> chooser) { chooseImage_ = std::move(chooser); }

private:
    AnalysisWindow(AppContext& context, const AnalysisDef& analysis, std::unique_ptr<ReportDef> def,
                   QWidget* parent);

    AppContext& appContext_;
    const AnalysisDef& analysis_;
    std::unique_ptr<ReportDef> ownDef_; // the report's definition, regrouped by the period chosen
    BarChartPanel* chart_ = nullptr;
    std::function<QString()> chooseImage_;
};

} // namespace qv
