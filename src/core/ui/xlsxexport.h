#pragma once

#include "core/datatable.h"

#include <QString>
#include <functional>
#include <memory>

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

// A workbook written a batch of rows at a time, for lists too long to hold
// whole: rows go to disk as they come. It is written under a temporary name
// beside the target and renamed into place by finish(), so an export that
// is cancelled or fails leaves no half file: a writer destroyed unfinished
// removes its temporary file.
class XlsxStreamWriter {
public:
    // Throws Error naming the file when it cannot be created.
    XlsxStreamWriter(const QString& path, const QString& sheetName, const QList<TableColumn>& columns);
    ~XlsxStreamWriter();
    XlsxStreamWriter(const XlsxStreamWriter&) = delete;
    XlsxStreamWriter& operator=(const XlsxStreamWriter&) = delete;

    void addRows(const QList<QVariantList>& rows);
    qint64 rowsWritten() const { return rows_; }
    // Closes the workbook and puts it in place of any file of that name.
    void finish();

private:
    struct Book;
    QString path_;
    QString temporary_;
    QList<TableColumn> columns_;
    std::unique_ptr<Book> book_;
    qint64 rows_ = 0;
};

class Dialogs;

// The save dialog "保存文件" for an .xlsx (or `chooser`, where tests answer);
// the name with ".xlsx" appended as xlsxFileName does, empty when cancelled.
QString chooseXlsxFile(QWidget* parent, const std::function<QString()>& chooser = {});

// 导出数据 of a list window: asks for the file with the save dialog "保存文件"
// (or `chooser`, where tests answer), writes the table there and says where.
// A cancelled dialog writes nothing.
void exportWorkbook(QWidget* parent, Dialogs& dialogs, const QString& sheetName, const DataTable& table,
                    const std::function<QString()>& chooser = {});

} // namespace qv
