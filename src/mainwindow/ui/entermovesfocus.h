#pragma once

#include <QObject>

namespace qv {

// Enter moves the focus on, in every window: installed once on the
// application, it lets the key do its own work first (a default button still
// fires) and then acts as Tab on the control that had the focus, unless the
// key moved the focus itself. In a table that is the next column (Tab's own
// cell navigation, also out of an open cell editor); elsewhere the next
// control. Multi-line text boxes keep Enter for new lines, and popups (a
// combo box's list, a completer) keep it for choosing.
class EnterMovesFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qv
