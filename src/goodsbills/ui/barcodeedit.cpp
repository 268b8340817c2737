#include "goodsbills/ui/barcodeedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace qv {

BarcodeEdit::BarcodeEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("barcodeEdit"));
    setAccessibleName(QStringLiteral("条形码输入处"));
    setPlaceholderText(QStringLiteral("扫描或输入货品编码后按回车"));
}

bool BarcodeEdit::handOn() {
    if (!handler_ || !handler_(text()))
        return false;
    clear();
    return true;
}

bool BarcodeEdit::event(QEvent* event) {
    // The application moves the focus on after Enter by pressing Tab for the
    // control; after a scan, the box keeps it.
    if (keepFocus_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        keepFocus_ = false;
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void BarcodeEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (text().trimmed().isEmpty())
        return;
    // Taken or not, the next scan comes here too.
    handOn();
    keepFocus_ = true;
    QTimer::singleShot(0, this, [this] { keepFocus_ = false; });
}

void BarcodeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // After the focus has moved: a message box must not open in the middle
    // of a focus change.
    QPointer<BarcodeEdit> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->isEnabled() && !self->hasFocus())
            self->handOn();
    });
}

} // namespace qv
