/*
 * Reads the first worksheet of a file into a Sheet. The file's leading bytes pick the reader, the
 * reader hands each row to a SheetCollector, and finish splits off the header once all rows are
 * in. The collector drops blank rows, holds the data-row limit and turns a false from the progress
 * callback into ImportCancelled. putNumberCell gives readers the text of a number cell and, when
 * the format shows the number otherwise, the shown text.
 */
#include "import/sheetfile.h"

#include <QFile>
#include <QFileInfo>

namespace qv::import {

namespace {

bool isBlank(const SheetRow& row) {
    // A row with a fault is kept even when all its cells are empty, so the fault still reaches the
    // operator.
    if (!row.faults.isEmpty())
        return false;
    for (const QString& c : row.cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

enum class Format { Xlsx, Ole, Text, Unknown };

Format formatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("无法打开文件：%1").arg(QFileInfo(path).fileName()));
    // Content wins over the extension; only a file matching neither signature is judged by its
    // suffix, and then only csv or txt is accepted.
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Format::Xlsx;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return Format::Ole;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt")
        return Format::Text;
    return Format::Unknown;
}

} // namespace

QString errorValueFault(const QString& error) {
    return QStringLiteral("公式错误 %1").arg(error).trimmed();
}

QString uncomputedFormulaFault() {
    return QStringLiteral("公式没有计算结果，请在Excel中打开文件、保存后再导入");
}

void putNumberCell(SheetRow& row, int column, double value, const NumberFormat& format, bool date1904) {
    // Date formats give "yyyy-MM-dd", and an empty result (no showable day) falls back to the
    // general number. The column must already exist in cells. The shown entry is removed when it
    // matches or can't be produced, so rewriting a cell leaves no stale text; 123 with "000000"
    // keeps "123" and shows "000123".
    QString text;
    if (format.isDate())
        text = serialDateText(value, date1904);
    if (text.isEmpty())
        text = generalNumberText(value);
    row.cells[column] = text;
    if (const std::optional<QString> shown = format.show(value, date1904); shown && *shown != text)
        row.shown.insert(column, *shown);
    else
        row.shown.remove(column);
}

void SheetCollector::add(SheetRow row, bool keepEmpty) {
    // The check runs before appending and counts the header row, so at most max_ + 1 rows are
    // held; rows kept with keepEmpty count toward the limit too.
    if (!keepEmpty && isBlank(row))
        return;
    // The header row plus the data rows.
    if (rows_.size() > max_)
        throw ImportError(
            QStringLiteral("文件的数据超过%1行，请分成几个不超过%1行的文件分别导入。").arg(max_));
    rows_.append(std::move(row));
}

void SheetCollector::report(qint64 done, qint64 total) {
    // Without a callback nothing is reported and nothing cancels.
    if (progress_ && !progress_(done, total))
        throw ImportCancelled();
}

Sheet SheetCollector::finish() {
    // Blank rows go first, so the header is the first non-blank row even when readers kept empty
    // ones.
    rows_.removeIf([](const SheetRow& r) { return isBlank(r); });
    if (rows_.isEmpty())
        throw ImportError(QStringLiteral("工作表是空的，没有可导入的数据。"));
    Sheet sheet;
    sheet.header = rows_.first().cells;
    sheet.headerRow = rows_.first().number;
    rows_.removeFirst();
    if (rows_.size() > max_)
        throw ImportError(
            QStringLiteral("文件的数据超过%1行，请分成几个不超过%1行的文件分别导入。").arg(max_));
    if (rows_.isEmpty())
        throw ImportError(QStringLiteral("工作表只有标题行，没有可导入的数据。"));
    sheet.rows = std::move(rows_);
    return sheet;
}

Sheet readSheet(const QString& path, const Progress& progress, int maxDataRows) {
    SheetCollector out(progress, maxDataRows);
    switch (formatOf(path)) {
    case Format::Xlsx:
        readXlsx(path, out);
        break;
    case Format::Ole:
        readXls(path, out);
        break;
    case Format::Text:
        readCsv(path, out);
        break;
    case Format::Unknown:
        throw ImportError(QStringLiteral("文件%1不是Excel工作簿（.xlsx、.xls）或CSV文件。")
                              .arg(QFileInfo(path).fileName()));
    }
    return out.finish();
}

} // namespace qv::import
