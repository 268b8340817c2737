#pragma once

#include "core/datatable.h"

#include <QString>
#include <functional>

class QWidget;

namespace qv {

// 导出数据: the name the workbook is written to. ".xlsx" is appended unless
// the chosen name already ends in it (in any case).
QString xlsxFileName(const QString& chosen);

// Writes the table as a workbook of one sheet: the captions in bold in a
// frozen first row, then one row per row of the table, numbers as numbers in
// their column's format, dates as dates, columns as wide as their widths.
// Throws Error naming the file when it cannot be written.
void writeXlsx(const QString& path, const QString& sheetName, const DataTable& table);

class Dialogs;

// 导出数据 of a list window: asks for the file with the save dialog "保存文件"
// (or `chooser`, where tests answer), writes the table there and says where.
// A cancelled dialog writes nothing.
void exportWorkbook(QWidget* parent, Dialogs& dialogs, const QString& sheetName, const DataTable& table,
                    const std::function<QString()>& chooser = {});

} // namespace qv
