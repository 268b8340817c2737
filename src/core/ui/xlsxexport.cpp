#include "core/ui/xlsxexport.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <memory>
#include <xlsxwriter.h>

namespace qv {

namespace {

// A sheet name may not hold []:*?/\ and has at most 31 characters.
QString sheetNameOf(const QString& name) {
    QString clean = name;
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
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + ".xlsx";
}

void writeXlsx(const QString& path, const QString& sheetName, const DataTable& table) {
    const QByteArray file = QFile::encodeName(path);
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
    lxw_format* money = workbook_add_format(book.get());
    format_set_num_format(money, "#,##0.00");
    lxw_format* price = workbook_add_format(book.get());
    format_set_num_format(price, "0.00##");
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "yyyy-mm-dd");
    worksheet_freeze_panes(sheet, 1, 0);

    for (int c = 0; c < table.columns.size(); ++c) {
        const TableColumn& column = table.columns[c];
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(column.chars, 6) + 2, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(), bold);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows[r];
        const auto rowIndex = lxw_row_t(r + 1);
        for (int c = 0; c < row.size() && c < table.columns.size(); ++c) {
            const QVariant& value = row[c];
            const CellFormat format = table.columns[c].format;
            const auto col = lxw_col_t(c);
            if (value.isNull() || !value.isValid() ||
                (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                continue;
            if (isNumeric(format) || value.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, rowIndex, col, value.toDouble(),
                                       format == CellFormat::Money   ? money
                                       : format == CellFormat::Price ? price
                                                                     : nullptr);
            } else if (format == CellFormat::Date && value.toDate().isValid()) {
                const QDate d = value.toDate();
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, rowIndex, col, &when, date);
            } else if (!value.toString().isEmpty()) {
                worksheet_write_string(sheet, rowIndex, col, value.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    lxw_workbook* raw = book.release();
    const lxw_error result = workbook_close(raw);
    if (result != LXW_NO_ERROR)
        fail(path, result);
}

void exportWorkbook(QWidget* parent, Dialogs& dialogs, const QString& sheetName, const DataTable& table,
                    const std::function<QString()>& chooser) {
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
    if (chosen.isEmpty())
        return;
    const QString path = xlsxFileName(chosen);
    writeXlsx(path, sheetName, table);
    dialogs.ShowInfo(QStringLiteral("数据已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace qv
