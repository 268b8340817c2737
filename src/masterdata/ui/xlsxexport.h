#pragma once

#include "masterdata/mastercontroller.h"

#include <QString>

namespace qv {

// 导出数据: the name the workbook is written to. ".xlsx" is appended unless
// the chosen name already ends in it (in any case).
QString xlsxFileName(const QString& chosen);

// Writes the table as a workbook of one sheet: the captions in bold in the
// first row, then one row per listed row; numbers stay numbers. Throws Error
// naming the file when it cannot be written.
void writeXlsx(const QString& path, const QString& sheetName, const MasterTable& table);

} // namespace qv
