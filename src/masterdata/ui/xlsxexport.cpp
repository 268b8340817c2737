/*
 * Writes a MasterTable to an .xlsx file through libxlsxwriter as one worksheet: a bold caption row
 * at row 0, then the data rows from row 1. A unique_ptr owns the workbook, and its deleter closes
 * it, so a throw after creation still closes it. On the normal path ownership is released and
 * workbook_close is called directly, so its result can be checked and turned into an Error.
 */
#include "masterdata/ui/xlsxexport.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <xlsxwriter.h>

namespace qv {

namespace {

// A sheet name may not hold []:*?/\ and has at most 31 characters.
QString sheetNameOf(const QString& name) {
    // The forbidden characters are removed first, then the name is cut to 31. For example, "a/b"
    // becomes "ab", and a name made only of those characters falls back to Sheet1.
    QString clean = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        clean.remove(c);
    clean = clean.left(31);
    return clean.isEmpty() ? QStringLiteral("Sheet1") : clean;
}

[[noreturn]] void fail(const QString& path, lxw_error error) {
    // The message names the file with native separators and adds libxlsxwriter's own text for the
    // error.
    throw Error(QStringLiteral("不能写入文件 %1：%2")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

QString xlsxFileName(const QString& chosen) {
    // "list.XLSX" is kept as it is, while "list.xls" becomes "list.xls.xlsx".
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + ".xlsx";
}

void writeXlsx(const QString& path, const QString& sheetName, const MasterTable& table) {
    const QByteArray file = QFile::encodeName(path);
    // libxlsxwriter writes the file only when the workbook is closed, so most write failures show
    // up as the result of workbook_close.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> book(workbook_new(file.constData()),
                                                                [](lxw_workbook* b) {
                                                                    if (b)
                                                                        workbook_close(b);
                                                                });
    if (!book)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetNameOf(sheetName).toUtf8().constData());
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);

    for (int c = 0; c < table.columns.size(); ++c) {
        const PickColumn& column = table.columns[c];
        // The width is the column's chars with a floor of 6, plus 2. A column of 3 chars gets 8,
        // and one of 10 gets 12.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(column.chars, 6) + 2, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(), bold);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& value = row[c];
            const auto rowIndex = lxw_row_t(r + 1);
            // Only values typed as Double become numbers; anything else goes in as its text, and
            // empty text leaves the cell blank.
            if (value.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, rowIndex, lxw_col_t(c), value.toDouble(), nullptr);
            else if (!value.toString().isEmpty())
                worksheet_write_string(sheet, rowIndex, lxw_col_t(c), value.toString().toUtf8().constData(),
                                       nullptr);
        }
    }
    // Released before closing, so the deleter does not close the workbook a second time.
    lxw_workbook* raw = book.release();
    const lxw_error result = workbook_close(raw);
    if (result != LXW_NO_ERROR)
        fail(path, result);
}

} // namespace qv
