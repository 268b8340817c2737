#pragma once

#include "reports/analysisdefs.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QScrollArea;
class QValueAxis;

namespace qv {

// The bar chart of an analysis: one red bar per row in the given order,
// labelled with its period, its value written on it with thousands
// separators; bars below zero hang under the axis. With more bars than the
// width holds the chart grows wider and scrolls, so that no label is lost.
class BarChartPanel : public QWidget {
public:
    BarChartPanel(const QString& title, QWidget* parent = nullptr);

    // Replaces every bar.
    void setBars(const QList<ChartBar>& bars);
    const QList<ChartBar>& bars() const { return bars_; }

    QChart* chart() const { return chart_; }
    QBarSeries* series() const { return series_; }
    QBarSet* barSet() const { return set_; }
    QBarCategoryAxis* categoryAxis() const { return categories_; }
    QValueAxis* valueAxis() const { return values_; }
    // The texts written on the bars, in bar order.
    QStringList valueLabels() const;

    // The whole chart as it shows (wider than the window when it scrolls).
    QImage image() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitWidth();
    void placeValueLabels();

    QLabel* heading_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QBarSeries* series_ = nullptr;
    QBarSet* set_ = nullptr;
    QBarCategoryAxis* categories_ = nullptr;
    QValueAxis* values_ = nullptr;
    QList<ChartBar> bars_;
    QList<QGraphicsSimpleTextItem*> labels_;
};

} // namespace qv
