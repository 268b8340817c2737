#pragma once

#include "mainwindow/ui/windowregistry.h"

#include <QString>

class QWidget;

namespace qv {

// What every query window offers ShowBillByNo: show exactly this bill.
class BillByNumberWindow {
public:
    virtual ~BillByNumberWindow() = default;
    virtual void showBill(const QString& billNo) = 0;
};

// The query window key of a bill number's type ("FH…" → "TFrmXSFHBillCX",
// "SK…" → "TFrmSkBillCX"); empty for types without one (PD, TJ, unknown).
QString queryWindowKeyOf(const QString& billNo);

// Opens the bill read-only in the query window of its type (a new window,
// brought to the front; the call does not wait for it). A number whose type
// has no query window, or whose window is not there, is answered with a
// message. Returns the window, nullptr when none opened.
QWidget* ShowBillByNo(const WindowHost& host, const QString& billNo);

} // namespace qv
