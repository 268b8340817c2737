#pragma once

#include "core/datatable.h"

#include <QString>

namespace qv {

// 导出数据: the name the workbook is written to. ".xlsx" is appended unless
// the chosen name already ends in it (in any case).
QString xlsxFileName(const QString& chosen);

// Writes the table as a workbook of one sheet: the captions in bold in a
// frozen first row, then one row per row of the table, numbers as numbers in
// their column's format, dates as dates, columns as wide as their widths.
// Throws Error naming the file when it cannot be written.
void writeXlsx(const QString& path, const QString& sheetName, const DataTable& table);

} // namespace qv
