/*
 * Builds an analysis window on top of the report window, with the grid on the left and a bar chart
 * on the right. A private constructor takes ownership of a report definition made from the
 * analysis, so the base class is built against it and can later be regrouped. The period choice
 * rewrites that owned definition and calls redefine. Each time the controller's result changes,
 * the chart is refilled from the analysis's value field. The image export writes the chart as a
 * PNG and asks for the file name through an injected chooser, or through a save dialog when none
 * is set.
 */
#include "reports/ui/analysiswindow.h"

#include "reports/ui/chartpanel.h"
#include "reports/ui/reportwindowparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

// Delegates so that the definition already exists on the heap before the base class, which is
// initialised first, is handed a reference to it.
AnalysisWindow::AnalysisWindow(AppContext& context, const AnalysisDef& analysis, QWidget* parent)
    : AnalysisWindow(context, analysis, std::make_unique<ReportDef>(analysisReportDef(analysis)), parent) {}

// The base receives *def before ownDef_ takes the pointer; both name the same heap object, and
// ownDef_ keeps it alive for the window's whole life.
AnalysisWindow::AnalysisWindow(AppContext& context, const AnalysisDef& analysis,
                               std::unique_ptr<ReportDef> def, QWidget* parent)
    : ReportWindow(context, *def, parent), appContext_(context), analysis_(analysis),
      ownDef_(std::move(def)) {
    // The dates always apply (the definition has no date box); the caption
    // names them as the other dated windows of the sales side do.
    if (auto* dates = findChild<QLabel*>(QStringLiteral("dateCaption")))
        dates->setText(QStringLiteral("制单日期："));

    QButtonGroup* periods =
        addChoiceGroup(this, QStringLiteral("period"),
                       {QStringLiteral("日"), QStringLiteral("旬"), QStringLiteral("月")}, true);
    // The clicked button's id is cast straight to AnalysisPeriod, so the ids of 日, 旬 and 月 must
    // match that enum's values.
    connect(periods, &QButtonGroup::idClicked, this, [this](int id) {
        setAnalysisPeriod(*ownDef_, static_cast<AnalysisPeriod>(id));
        redefine(*ownDef_);
    });

    QAction* image =
        insertToolButton(this, QStringLiteral("导出图片"), QStringLiteral("exportImage"), nullptr);
    connect(image, &QAction::triggered, this, &AnalysisWindow::exportImage);

    // The grid keeps its two columns' width; the chart takes the rest.
    chart_ = new BarChartPanel(analysis.chartTitle, this);
    // Finds the sub-layout of the main layout that holds the grid's host and swaps the host for a
    // splitter with the chart; if no sub-layout holds it, no splitter is made.
    QWidget* gridHost = grid()->parentWidget();
    auto* main = static_cast<QVBoxLayout*>(layout());
    for (int i = 0; i < main->count(); ++i) {
        QLayout* body = main->itemAt(i)->layout();
        if (body && body->indexOf(gridHost) >= 0) {
            body->removeWidget(gridHost);
            auto* split = new QSplitter(Qt::Horizontal, this);
            split->setObjectName("analysisSplit");
            split->setChildrenCollapsible(false);
            split->addWidget(gridHost);
            split->addWidget(chart_);
            // Stretch factor 1 on index 1 gives extra width to the chart; the grid starts at 320
            // pixels and never goes below 300.
            split->setStretchFactor(1, 1);
            gridHost->setMinimumWidth(300);
            split->setSizes({320, 900});
            static_cast<QVBoxLayout*>(body)->addWidget(split, 1);
            break;
        }
    }
    // The chart follows every new result, including those produced by redefine after a period
    // change.
    connect(&controller(), &ReportController::resultChanged, this,
            [this] { chart_->setBars(chartBars(controller().result(), analysis_.valueField)); });
    resize(1240, 780);
}

AnalysisWindow::~AnalysisWindow() = default;

QRadioButton* AnalysisWindow::periodButton(int item) const {
    return findChild<QRadioButton*>(QStringLiteral("period%1").arg(item));
}

void AnalysisWindow::exportImage() {
    QString chosen;
    // An injected chooser takes precedence over the dialog; an empty answer from either cancels
    // the export.
    if (chooseImage_) {
        chosen = chooseImage_();
    } else {
        QFileDialog dialog(this, QStringLiteral("保存图片"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    // Adds the suffix unless it is already there in any case: "sales" becomes "sales.png", while
    // "A.PNG" is kept.
    const QString path = chosen.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
                             ? chosen
                             : chosen + QStringLiteral(".png");
    const QString shown = QDir::toNativeSeparators(path);
    // Written beside and renamed, so a failed export leaves an older file whole.
    QSaveFile file(path);
    // Short-circuit order: the image is saved only to an open file and committed only after a
    // successful save; without commit, QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !chart_->image().save(&file, "PNG") || !file.commit()) {
        appContext_.dialogs.ShowWarning(QStringLiteral("图片保存失败：%1").arg(shown));
        return;
    }
    appContext_.dialogs.ShowInfo(QStringLiteral("图片已保存到 %1").arg(shown));
}

} // namespace qv
