#pragma once

#include <QObject>

namespace qv {

// Enter moves the focus on, in every window: installed once on the
// application, it lets the key do its own work first (a default button still
// fires) and then acts as Tab on the control that had the focus, unless the
// key moved the focus itself. In a table that is the next column (Tab's own
// cell navigation, also out of an open cell editor); elsewhere the next
// control. A focused button is pressed, as a dialog's default button is.
// Multi-line text boxes keep Enter for new lines, and popups (a combo box's
// list, a completer) keep it for choosing.
//
// A window that gives Enter a meaning of its own (a search box that searches,
// a list where Enter picks) sets the property kKeepEnter to true on the
// control or on the window; the filter then leaves Enter alone there.
class EnterMovesFocus : public QObject {
public:
    using QObject::QObject;

    static constexpr const char* kKeepEnter = "keepEnter";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qv
