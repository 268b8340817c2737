#include "mainwindow/ui/entermovesfocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace qv {

namespace {

bool keepsEnter(QWidget* widget) {
    if (widget->window()->windowType() == Qt::Popup)
        return true;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(EnterMovesFocus::kKeepEnter).toBool())
            return true;
        if (auto* text = qobject_cast<QTextEdit*>(w))
            return !text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (w->isWindow())
            break;
    }
    return false;
}

// The table whose cell editor the widget is, if it is one.
QAbstractItemView* viewOfEditor(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    return nullptr;
}

// A focused button that Qt would not press on Enter: outside dialogs, or one
// that is not a dialog's default. Left alone, the key would reach the dialog
// and press its default button instead.
QAbstractButton* buttonToPress(QWidget* widget) {
    if (auto* push = qobject_cast<QPushButton*>(widget))
        return push->autoDefault() || push->isDefault() ? nullptr : push;
    return qobject_cast<QToolButton*>(widget);
}

void pressTab(QWidget* target) {
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
}

} // namespace

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget() || keepsEnter(widget))
        return false;

    // After the key has done its own work: a default button fired, a cell
    // editor committed and gave the focus back to its table, or a message box
    // took the focus (then nothing moves).
    QPointer<QWidget> target = widget;
    QPointer<QAbstractItemView> view = viewOfEditor(widget);
    QTimer::singleShot(0, this, [target, view] {
        QWidget* focus = QApplication::focusWidget();
        if (target && target == focus)
            pressTab(target);
        else if (view && view == focus)
            pressTab(view);
    });
    if (QAbstractButton* button = buttonToPress(widget)) {
        button->click();
        return true;
    }
    return false;
}

} // namespace qv
