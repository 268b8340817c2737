/*
 * Draws the layout designer's page and turns mouse and key input into edits on the shared
 * DesignerModel. Geometry stays in millimetres and is scaled by zoom_ pixels per millimetre only
 * when drawing. Painting draws the margin and band guides first, then every item with sample text
 * from the current ReportData, then the selection frame and its handle. A press records the start
 * point and a copy of the selected item. Each later move rebuilds the item from that copy plus the
 * whole offset, so snapping errors do not add up.
 */
#include "printing/ui/designcanvas.h"

#include "printing/renderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qv::layout {

namespace {

// Side of the square resize handle in millimetres; the handle is centred on the selection's
// bottom-right corner.
constexpr double kHandleMm = 1.6;

// Rounds to the nearest tenth of a millimetre: 12.34 becomes 123.4, then 123, then 12.3.
double snapped(double mm) {
    return std::round(mm * 10.0) / 10.0;
}

} // namespace

DesignCanvas::DesignCanvas(DesignerModel& model, const ReportData& data, QWidget* parent)
    : QWidget(parent), model_(model), data_(data) {
    // StrongFocus lets the canvas take the arrow and Delete keys. Mouse tracking sends moves
    // without a pressed button, so the cursor can change over items.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("打印格式页面"));
    refresh();
}

void DesignCanvas::setZoom(double pixelsPerMm) {
    // The zoom is kept between 1 and 12 pixels per millimetre, and refresh resizes the widget to
    // match.
    zoom_ = std::clamp(pixelsPerMm, 1.0, 12.0);
    refresh();
}

QSize DesignCanvas::sizeHint() const {
    // One pixel is added to the rounded-up page size so the last guide lines fall inside the
    // widget. For example, a 210 mm width at 5 px/mm gives 1051 px.
    return QSize(qCeil(model_.layout().page.width * zoom_) + 1, qCeil(model_.designHeight() * zoom_) + 1);
}

void DesignCanvas::refresh() {
    setFixedSize(sizeHint());
    update();
}

QRectF DesignCanvas::toPixels(const QRectF& mm) const {
    return QRectF(mm.x() * zoom_, mm.y() * zoom_, mm.width() * zoom_, mm.height() * zoom_);
}

QRectF DesignCanvas::handleRect() const {
    const QRectF rect = model_.designRect(model_.selection());
    // The result is empty only when the selection is invalid and its rectangle is null. Otherwise
    // a corner at (50, 20) gives a 1.6 mm square starting at (49.2, 19.2).
    if (rect.isNull() && !model_.selection().valid())
        return {};
    return QRectF(rect.right() - kHandleMm / 2, rect.bottom() - kHandleMm / 2, kHandleMm, kHandleMm);
}

// Items show the value from the first row of their data source. When that value is empty they show
// a placeholder naming the field or label, so empty items stay visible and can be placed.
QString DesignCanvas::designText(const Item& item, BandKind band) const {
    switch (item.kind) {
    case ItemKind::Text:
        return item.text;
    case ItemKind::Label: {
        const QString value = data_.labels.value(item.name);
        return value.isEmpty() ? QStringLiteral("〈%1〉").arg(item.name) : value;
    }
    case ItemKind::Barcode: {
        if (item.field.isEmpty())
            return item.text;
        // A sample stands in for an empty value, so the code can be placed and sized.
        const QString source = item.source.isEmpty() ? model_.layout().detailSource : item.source;
        const QString value = data_.sources.value(source).value(0, item.field).toString();
        if (!value.isEmpty())
            return value;
        switch (item.barcode) {
        case BarcodeType::Ean13:
            // Sample shown for an empty EAN-13 code; Code128 and QR codes fall back to the field
            // name.
            return QStringLiteral("2000000000015");
        case BarcodeType::Code128:
        case BarcodeType::QrCode:
            break;
        }
        return item.field;
    }
    case ItemKind::Field: {
        // A field without its own source reads the detail source in the detail band and the master
        // source in any other band. An empty formatted value shows the field name in square
        // brackets.
        const QString source =
            item.source.isEmpty()
                ? (band == BandKind::Detail ? model_.layout().detailSource : model_.layout().masterSource)
                : item.source;
        const QString value = formatValue(data_.sources.value(source).value(0, item.field), item.format);
        return value.isEmpty() ? QStringLiteral("[%1]").arg(item.field) : value;
    }
    case ItemKind::PageNumber: {
        QString text = item.text.isEmpty() ? QStringLiteral("第 {page} 页 共 {pages} 页") : item.text;
        return text.replace(QStringLiteral("{page}"), QStringLiteral("1"))
            .replace(QStringLiteral("{pages}"), QStringLiteral("1"));
    }
    case ItemKind::Line:
    case ItemKind::Box:
        return {};
    }
    return {};
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const LayoutTemplate& layout = model_.layout();

    // Margins and band limits, with the band names in the left margin.
    QPen guide(QColor(170, 170, 170));
    guide.setStyle(Qt::DashLine);
    painter.setPen(guide);
    const double left = layout.page.marginLeft * zoom_;
    const double right = (layout.page.width - layout.page.marginRight) * zoom_;
    painter.drawLine(QPointF(left, 0), QPointF(left, height()));
    painter.drawLine(QPointF(right, 0), QPointF(right, height()));
    QFont small = font();
    small.setPixelSize(std::max(8, qRound(2.2 * zoom_)));
    painter.setFont(small);
    // b runs one past the last band so that the bottom limit of the last band is drawn too; only
    // real bands get a name tag in the left margin.
    for (int b = 0; b <= layout.bands.size(); ++b) {
        const double y = model_.bandTop(b) * zoom_;
        painter.setPen(QPen(QColor(90, 130, 200), 1, Qt::DashLine));
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
        if (b < layout.bands.size()) {
            painter.setPen(QColor(90, 130, 200));
            const QRectF tag(1, y + 1, left - 2, 3 * zoom_);
            painter.drawText(tag, Qt::AlignLeft | Qt::AlignTop, bandKindName(layout.bands.at(b).kind));
        }
    }

    // A label sheet's label: the detail band is one label of the sheet.
    if (layout.labels.active())
        for (int b = 0; b < layout.bands.size(); ++b)
            if (layout.bands.at(b).kind == BandKind::Detail) {
                // For each detail band, outlines one label's size at the band's top and the left
                // margin.
                painter.setPen(QPen(QColor(200, 120, 40), 1, Qt::DashLine));
                painter.drawRect(toPixels(QRectF(layout.page.marginLeft, model_.bandTop(b),
                                                 layout.labels.width, layout.labels.height)));
            }

    Page page;
    for (int b = 0; b < layout.bands.size(); ++b)
        for (int i = 0; i < layout.bands.at(b).items.size(); ++i) {
            const Item& item = layout.bands.at(b).items.at(i);
            // PlacedItem holds a pointer into the model's layout, so the page is built and painted
            // within this call, before the layout can change.
            page.items << PlacedItem{&item, model_.designRect({b, i}),
                                     designText(item, layout.bands.at(b).kind)};
        }
    paintPage(painter, page, zoom_);

    if (model_.selection().valid()) {
        painter.setPen(QPen(QColor(0, 120, 215), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toPixels(model_.designRect(model_.selection())).adjusted(-1, -1, 1, 1));
        painter.setBrush(QColor(0, 120, 215));
        painter.drawRect(toPixels(handleRect()));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPointF at = toMm(event->position());
    pressMm_ = at;
    // A press on the handle, with half a millimetre of slack around it, starts a resize and keeps
    // the selection. Any other press selects whatever lies under the point.
    if (model_.selection().valid() && handleRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)) {
        drag_ = Drag::Resize;
    } else {
        model_.select(model_.hitTest(at));
        if (!model_.selection().valid())
            model_.setCurrentBand(model_.bandAt(at.y()));
        drag_ = model_.selection().valid() ? Drag::Move : Drag::None;
        Q_EMIT selectionChanged();
    }
    // The item as it was at the press is the base for every move of this drag.
    if (const Item* selected = model_.selectedItem())
        pressItem_ = *selected;
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = toMm(event->position());
    if (drag_ == Drag::None) {
        const bool overHandle = model_.selection().valid() && handleRect().contains(at);
        setCursor(overHandle                   ? Qt::SizeFDiagCursor
                  : model_.hitTest(at).valid() ? Qt::SizeAllCursor
                                               : Qt::ArrowCursor);
        return;
    }
    // For example, an item at x 20.0 pressed at 30.0 and dragged to 33.46 gets 20 + 3.46 = 23.46,
    // which snaps to 23.5.
    const QPointF delta = at - pressMm_;
    Item moved = pressItem_;
    if (drag_ == Drag::Move)
        moved.rect.moveTo(snapped(pressItem_.rect.x() + delta.x()), snapped(pressItem_.rect.y() + delta.y()));
    else
        moved.rect.setSize(QSizeF(snapped(pressItem_.rect.width() + delta.x()),
                                  snapped(pressItem_.rect.height() + delta.y())));
    // A resize passes only the new size, so the model keeps the position. A move hands over the
    // whole moved copy.
    if (drag_ == Drag::Resize) {
        model_.resizeSelected(moved.rect.size());
    } else {
        model_.updateSelected(moved);
    }
    Q_EMIT modelChanged();
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    // Arrow keys nudge the selection by 0.5 mm, or by 2 mm with Shift.
    const double step = event->modifiers() & Qt::ShiftModifier ? 2.0 : 0.5;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    case Qt::Key_Delete:
        // Deleting changes both the selection and the model, so both signals are sent.
        model_.deleteSelected();
        Q_EMIT selectionChanged();
        Q_EMIT modelChanged();
        update();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    model_.moveSelected(delta);
    Q_EMIT modelChanged();
    update();
}

} // namespace qv::layout
