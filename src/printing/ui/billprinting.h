#pragma once

#include "core/appcontext.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace qv::layout {

// 打印 of a bill window: re-reads the bill on the given connection, fills the
// window type's template from Report/ and opens the preview. linesPerPage is
// the bill type's print-line count (ignored for SK and FK). A missing or
// broken template throws qv::Error naming the file; nothing is printed.
void printBill(QWidget* parent, AppContext& context, const QSqlDatabase& db, const QString& billNo,
               int linesPerPage);

// 打印格式: the same data, then the layout designer on the template file.
void designBillLayout(QWidget* parent, AppContext& context, const QSqlDatabase& db, const QString& billNo,
                      int linesPerPage);

} // namespace qv::layout
