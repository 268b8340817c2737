/*
 * Writes a DataTable, or rows arriving in batches, to a one-sheet xlsx workbook with
 * libxlsxwriter. writeXlsx and XlsxStreamWriter both call startSheet for the formats, widths and
 * frozen caption row 0, then writeRow for each data row from row 1. The stream writer builds a
 * ".part" file in constant-memory mode and renames it over the target only in finish.
 * exportWorkbook asks for a path, writes the file and reports the row count.
 */
#include "core/ui/xlsxexport.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <filesystem>
#include <memory>
#include <utility>
#include <xlsxwriter.h>

namespace qv {

namespace {

// A sheet name may not hold []:*?/\ and has at most 31 characters.
QString sheetNameOf(const QString& name) {
    QString clean = name;
    // Forbidden characters are dropped, not replaced, and an empty result becomes Sheet1, so
    // "a/b:c" gives "abc".
    for (QChar c : QStringLiteral("[]:*?/\\"))
        clean.remove(c);
    clean = clean.left(31);
    return clean.isEmpty() ? QStringLiteral("Sheet1") : clean;
}

[[noreturn]] void fail(const QString& path, lxw_error error) {
    throw Error(QStringLiteral("不能写入文件 %1：%2")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

QString xlsxFileName(const QString& chosen) {
    // The suffix test ignores case, so "Stock.XLSX" stays as it is and "Stock" becomes
    // "Stock.xlsx".
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + ".xlsx";
}

namespace {

struct XlsxFormats {
    lxw_format* bold = nullptr;
    lxw_format* money = nullptr;
    lxw_format* price = nullptr;
    lxw_format* date = nullptr;
};

// The formats, the column widths and the captions' row of a new sheet.
XlsxFormats startSheet(lxw_workbook* book, lxw_worksheet* sheet, const QList<TableColumn>& columns) {
    XlsxFormats f;
    f.bold = workbook_add_format(book);
    format_set_bold(f.bold);
    f.money = workbook_add_format(book);
    format_set_num_format(f.money, "#,##0.00");
    f.price = workbook_add_format(book);
    format_set_num_format(f.price, "0.00##");
    f.date = workbook_add_format(book);
    format_set_num_format(f.date, "yyyy-mm-dd");
    worksheet_freeze_panes(sheet, 1, 0);
    for (int c = 0; c < columns.size(); ++c) {
        const TableColumn& column = columns[c];
        // Widths are in character units, at least 6 plus 2, so a column of 3 chars gets 8 and one
        // of 12 gets 14.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(column.chars, 6) + 2, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(), f.bold);
    }
    return f;
}

void writeRow(lxw_worksheet* sheet, const XlsxFormats& f, const QList<TableColumn>& columns,
              lxw_row_t rowIndex, const QVariantList& row) {
    for (int c = 0; c < row.size() && c < columns.size(); ++c) {
        const QVariant& value = row[c];
        const CellFormat format = columns[c].format;
        const auto col = lxw_col_t(c);
        // Null, invalid and empty-string values leave the cell blank instead of writing an empty
        // string.
        if (value.isNull() || !value.isValid() ||
            (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            continue;
        // Any double is written as a number, even in a text column. Only Money and Price columns
        // get a number format; other numeric columns keep the default.
        if (isNumeric(format) || value.typeId() == QMetaType::Double) {
            worksheet_write_number(sheet, rowIndex, col, value.toDouble(),
                                   format == CellFormat::Money   ? f.money
                                   : format == CellFormat::Price ? f.price
                                                                 : nullptr);
        } else if (format == CellFormat::Date && value.toDate().isValid()) {
            const QDate d = value.toDate();
            lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, rowIndex, col, &when, f.date);
        } else if (!value.toString().isEmpty()) {
            worksheet_write_string(sheet, rowIndex, col, value.toString().toUtf8().constData(), nullptr);
        }
    }
}

} // namespace

void writeXlsx(const QString& path, const QString& sheetName, const DataTable& table) {
    const QByteArray file = QFile::encodeName(path);
    // The deleter closes the workbook if anything throws before the explicit close below, so the
    // handle is still released.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> book(workbook_new(file.constData()),
                                                                [](lxw_workbook* b) {
                                                                    if (b)
                                                                        workbook_close(b);
                                                                });
    if (!book)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetNameOf(sheetName).toUtf8().constData());
    const XlsxFormats formats = startSheet(book.get(), sheet, table.columns);
    for (int r = 0; r < table.rows.size(); ++r)
        writeRow(sheet, formats, table.columns, lxw_row_t(r + 1), table.rows[r]);
    // The handle is released from the smart pointer first so the deleter does not close it a
    // second time. The file is assembled at close, so this result tells whether writing worked.
    lxw_workbook* raw = book.release();
    const lxw_error result = workbook_close(raw);
    if (result != LXW_NO_ERROR)
        fail(path, result);
}

struct XlsxStreamWriter::Book {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    XlsxFormats formats;
};

XlsxStreamWriter::XlsxStreamWriter(const QString& path, const QString& sheetName,
                                   const QList<TableColumn>& columns)
    : path_(path), temporary_(path + QStringLiteral(".part")), columns_(columns),
      book_(std::make_unique<Book>()) {
    // A leftover .part file from an earlier attempt is removed before the new one is created.
    QFile::remove(temporary_);
    // Rows go to disk as they are written instead of staying in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(temporary_);
    book_->book = workbook_new_opt(file.constData(), &options);
    if (!book_->book)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    book_->sheet = workbook_add_worksheet(book_->book, sheetNameOf(sheetName).toUtf8().constData());
    book_->formats = startSheet(book_->book, book_->sheet, columns_);
}

XlsxStreamWriter::~XlsxStreamWriter() {
    // A writer destroyed without finish still holds an open workbook, which is closed here and its
    // partial file deleted.
    if (book_->book) {
        workbook_close(book_->book);
        QFile::remove(temporary_);
    }
}

void XlsxStreamWriter::addRows(const QList<QVariantList>& rows) {
    for (const QVariantList& row : rows)
        writeRow(book_->sheet, book_->formats, columns_, lxw_row_t(++rows_), row);
}

void XlsxStreamWriter::finish() {
    // Taking the handle out first means the destructor sees null afterwards and neither closes it
    // again nor deletes anything.
    lxw_workbook* book = std::exchange(book_->book, nullptr);
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        QFile::remove(temporary_);
        fail(path_, result);
    }
    // One step that replaces any file of that name: never half a workbook there.
    std::error_code error;
    // The error_code overload reports failure without throwing, and converting through UTF-16
    // keeps non-ASCII path characters.
    std::filesystem::rename(std::filesystem::path(temporary_.toStdU16String()),
                            std::filesystem::path(path_.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary_);
        throw Error(QStringLiteral("不能写入文件 %1").arg(QDir::toNativeSeparators(path_)));
    }
}

QString chooseXlsxFile(QWidget* parent, const std::function<QString()>& chooser) {
    QString chosen;
    if (chooser) {
        chosen = chooser();
    } else {
        QFileDialog dialog(parent, QStringLiteral("保存文件"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // A cancelled dialog or an empty chooser result returns an empty path rather than ".xlsx".
    return chosen.isEmpty() ? QString() : xlsxFileName(chosen);
}

void exportWorkbook(QWidget* parent, Dialogs& dialogs, const QString& sheetName, const DataTable& table,
                    const std::function<QString()>& chooser) {
    const QString path = chooseXlsxFile(parent, chooser);
    // An empty path means the operator cancelled, so nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    // A write error leaves as an exception, so the success message appears only after the workbook
    // closed without error.
    writeXlsx(path, sheetName, table);
    dialogs.ShowInfo(
        QStringLiteral("已导出 %1 行数据到 %2").arg(table.rows.size()).arg(QDir::toNativeSeparators(path)));
}

} // namespace qv
