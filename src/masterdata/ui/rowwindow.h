#pragma once

#include <QString>

namespace qv {

// A window that a master-data window opens about its current row (the
// customers' "专用价格"): it is told the row's code once open.
class RowWindow {
public:
    virtual ~RowWindow() = default;
    virtual void showRow(const QString& code) = 0;
};

} // namespace qv
