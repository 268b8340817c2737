#pragma once

#include "printing/designermodel.h"
#include "printing/reportdata.h"

#include <QWidget>

namespace qv::layout {

// The page of the layout designer: the bands stacked on the paper with the
// current bill's values in the fields. Click selects, dragging moves, the
// square at the bottom right corner of the selection resizes, the arrow keys
// nudge (Shift: further) and Delete removes.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    DesignCanvas(DesignerModel& model, const ReportData& data, QWidget* parent = nullptr);

    void setZoom(double pixelsPerMm);
    double zoom() const { return zoom_; }
    QSize sizeHint() const override;
    void refresh(); // after the model changed from outside

Q_SIGNALS:
    void selectionChanged();
    void modelChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize };

    QPointF toMm(QPointF pixels) const { return pixels / zoom_; }
    QRectF toPixels(const QRectF& mm) const;
    QRectF handleRect() const;
    QString designText(const Item& item, BandKind band) const;

    DesignerModel& model_;
    const ReportData& data_;
    double zoom_ = 5.0;
    Drag drag_ = Drag::None;
    QPointF pressMm_;
    Item pressItem_;
};

} // namespace qv::layout
