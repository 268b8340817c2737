#pragma once

#include "core/ui/windowregistry.h"

#include <QString>

class QWidget;

namespace qv {

// What every query window offers ShowBillByNo: show exactly this bill.
class BillByNumberWindow {
public:
    virtual ~BillByNumberWindow() = default;
    virtual void showBill(const QString& billNo) = 0;
};

// Registers a query window (registerWindow) and makes it the one that shows
// bills whose numbers start with `prefix`. Each window family names its own
// query windows here, so that opening a bill by number needs none of them.
void registerQueryWindow(const QString& prefix, const QString& key, WindowFactory factory);

// The query window key of a bill number's type ("FH…" → "TFrmXSFHBillCX",
// "SK…" → "TFrmSkBillCX"); empty for types without one (PD, TJ, unknown) and
// for types whose family has not registered its windows.
QString queryWindowKeyOf(const QString& billNo);

// Opens the bill read-only in the query window of its type (a new window,
// brought to the front; the call does not wait for it). A number whose type
// has no query window, or whose window is not there, is answered with a
// message. Returns the window, nullptr when none opened.
QWidget* ShowBillByNo(const WindowHost& host, const QString& billNo);

} // namespace qv
