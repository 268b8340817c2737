#include "reports/ui/chartpanel.h"

#include "core/money.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Room each bar needs at least: its value and its period written upright.
constexpr int kBarPixels = 26;
// The chart's margins and value axis beside the bars.
constexpr int kChartFrame = 110;

} // namespace

BarChartPanel::BarChartPanel(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName("chart");
    chart_ = new QChart;
    chart_->setTitle(title);
    QFont titleFont = chart_->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart_->setTitleFont(titleFont);
    chart_->legend()->hide();
    // Every pixel of height goes to the bars and their upright periods: a
    // chart short of height cuts the periods to "...".
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setAnimationOptions(QChart::NoAnimation);
    // The value axis groups its thousands as the amounts in the grid do.
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(QLocale(QLocale::Chinese, QLocale::China));

    series_ = new QBarSeries;
    set_ = new QBarSet(QString());
    set_->setColor(Qt::red);
    set_->setBorderColor(QColor(0x9c, 0, 0));
    series_->append(set_);
    series_->setBarWidth(0.7);
    chart_->addSeries(series_);

    categories_ = new QBarCategoryAxis;
    // Periods stand upright under narrow bars; a slightly smaller type keeps
    // them whole there instead of cut to "...".
    QFont periodFont = categories_->labelsFont();
    periodFont.setPointSizeF(std::max(7.0, periodFont.pointSizeF() - 1));
    categories_->setLabelsFont(periodFont);
    values_ = new QValueAxis;
    values_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(categories_, Qt::AlignBottom);
    chart_->addAxis(values_, Qt::AlignLeft);
    series_->attachAxis(categories_);
    series_->attachAxis(values_);

    view_ = new QChartView(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setObjectName("chartView");
    view_->setAccessibleName(title);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    // While the bars scroll, the chart's own title (centred over all of them)
    // is out of sight: the heading stands above them then.
    heading_ = new QLabel(title, this);
    heading_->setObjectName("chartHeading");
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setFont(titleFont);
    heading_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    layout->addWidget(scroll_);

    connect(chart_, &QChart::plotAreaChanged, this, [this] { placeValueLabels(); });
    setBars({});
}

void BarChartPanel::setBars(const QList<ChartBar>& bars) {
    bars_ = bars;
    if (set_->count() > 0)
        set_->remove(0, set_->count());
    qDeleteAll(labels_);
    labels_.clear();
    QStringList keys;
    QList<qreal> heights;
    double low = 0, high = 0;
    for (const ChartBar& bar : bars) {
        keys << bar.label;
        heights << bar.value;
        low = std::min(low, bar.value);
        high = std::max(high, bar.value);
        auto* label = new QGraphicsSimpleTextItem(formatMoney(bar.value), chart_);
        label->setZValue(10);
        labels_ << label;
    }
    set_->append(heights);
    categories_->clear();
    categories_->append(keys);
    // Room above the highest and below the lowest bar for the written values.
    const double span = std::max(high - low, 1.0);
    values_->setRange(low < 0 ? low - span * 0.25 : 0, high > 0 ? high + span * 0.25 : (low < 0 ? 0 : 1));
    values_->applyNiceNumbers();
    fitWidth();
    placeValueLabels();
}

QStringList BarChartPanel::valueLabels() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : labels_)
        texts << label->text();
    return texts;
}

void BarChartPanel::fitWidth() {
    const int needed = kChartFrame + kBarPixels * static_cast<int>(bars_.size());
    view_->setMinimumWidth(std::max(needed, 0));
    heading_->setVisible(needed > scroll_->viewport()->width());
    const QFontMetrics metrics(categories_->labelsFont());
    int widest = 0;
    for (const ChartBar& bar : bars_)
        widest = std::max(widest, metrics.horizontalAdvance(bar.label));
    const int shown = std::max(scroll_->viewport()->width(), needed);
    const double perBar = bars_.isEmpty() ? 0 : (shown - kChartFrame) / double(bars_.size());
    // Periods stand upright when they do not fit side by side.
    categories_->setLabelsAngle(perBar > 0 && perBar < widest + 8 ? -90 : 0);
}

void BarChartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidth();
}

void BarChartPanel::placeValueLabels() {
    const QRectF plot = chart_->plotArea();
    const double perBar = bars_.isEmpty() ? 0 : plot.width() / bars_.size();
    for (int i = 0; i < labels_.size(); ++i) {
        QGraphicsSimpleTextItem* label = labels_[i];
        const double value = bars_[i].value;
        const QPointF end = chart_->mapToPosition(QPointF(i, value), series_);
        const QRectF box = label->boundingRect();
        const bool upright = perBar < box.width() + 4;
        label->setRotation(upright ? -90 : 0);
        if (upright) {
            // Turned, the text runs upwards from its position over its height.
            const double x = end.x() - box.height() / 2;
            label->setPos(value < 0 ? QPointF(x, end.y() + 3 + box.width()) : QPointF(x, end.y() - 3));
        } else {
            const double x = end.x() - box.width() / 2;
            label->setPos(value < 0 ? QPointF(x, end.y() + 2) : QPointF(x, end.y() - box.height() - 2));
        }
    }
}

QImage BarChartPanel::image() const {
    QImage picture(view_->size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view_->render(&painter);
    return picture;
}

} // namespace qv
