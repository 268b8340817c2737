/*
 * Reads a legacy .xls workbook into a SheetCollector. Files that are encrypted packages or carry a
 * BIFF password are refused first. FreeXL then opens the workbook, the first sheet not named "说明"
 * is chosen, and each row is read cell by cell. Where readBiffSheet yields a cell for that sheet,
 * it replaces FreeXL's text. Progress is reported every 1000 rows.
 */
#include "import/sheetfile.h"

#include "import/biffcells.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace qv::import {

namespace {

// The encrypted package of a password-protected .xlsx sits in an OLE file
// under this stream name (UTF-16 in the directory).
bool isEncryptedPackage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString name = QStringLiteral("EncryptedPackage");
    // The needle is the raw UTF-16 bytes of the name.
    const QByteArray needle(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(needle))
            return true;
        // The tail of each chunk is carried into the next, so a name split across a 1 MiB boundary
        // is still found.
        carry = chunk.right(needle.size());
    }
    return false;
}

// Closes the FreeXL handle on every way out of readXls, including its throws.
class Handle {
public:
    ~Handle() {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Integers are written in decimal, and doubles go through generalNumberText.
        return generalNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Text and date/time cells arrive as UTF-8 text from the library.
        return QString::fromUtf8(cell.value.text_value);
    default:
        // Any other cell type becomes an empty string.
        return {};
    }
}

// A cell the library reads wrongly or not at all, as the workbook stream has it.
void putBiffCell(SheetRow& row, int column, const BiffCell& cell, const BiffSheet& sheet) {
    switch (cell.kind) {
    case BiffCell::Kind::Number:
        // The number is rendered with its style's format and the sheet's 1904 date flag.
        putNumberCell(row, column, cell.number, sheet.format(cell.style), sheet.date1904);
        break;
    case BiffCell::Kind::Text:
        row.cells[column] = cell.text;
        break;
    case BiffCell::Kind::Boolean:
        // Any nonzero value counts as TRUE.
        row.cells[column] = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case BiffCell::Kind::Error:
        row.cells[column] = cell.text;
        // An error cell keeps its code as text and records a fault for its column.
        row.faults.insert(column, errorValueFault(cell.text));
        break;
    case BiffCell::Kind::Empty:
        row.cells[column].clear();
        break;
    }
}

} // namespace

void readXls(const QString& path, SheetCollector& out) {
    const QString fileName = QFileInfo(path).fileName();
    const QString locked =
        QStringLiteral("工作簿%1有密码保护，请先在Excel中取消密码，另存后再导入。").arg(fileName);
    // This is checked before freexl_open, so such a file gets the password message rather than the
    // invalid-workbook one.
    if (isEncryptedPackage(path))
        throw ImportError(locked);
    Handle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK)
        throw ImportError(QStringLiteral("文件%1不是有效的Excel工作簿，无法读取。").arg(fileName));
    unsigned int password = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        throw ImportError(locked);
    unsigned int sheets = 0;
    // If the count cannot be read, sheets stays 0, and sheet 0 is used with an empty name.
    freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    unsigned short chosen = 0;
    QString chosenName;
    for (unsigned short i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, i, &name) == FREEXL_OK && name) {
            // The first sheet's name is kept as a fallback; chosen stays 0 when every named sheet
            // is "说明".
            if (i == 0)
                chosenName = QString::fromUtf8(name);
            if (QString::fromUtf8(name) != u"说明") {
                chosen = i;
                chosenName = QString::fromUtf8(name);
                break;
            }
        }
    }
    // Without it (a workbook older than Excel 97) the library's values stand alone.
    const std::optional<BiffSheet> extras = readBiffSheet(path, chosenName);
    if (freexl_select_active_worksheet(xls.handle, chosen) != FREEXL_OK)
        throw ImportError(QStringLiteral("工作簿中没有工作表。"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        throw ImportError(QStringLiteral("文件%1不是有效的Excel工作簿，无法读取。").arg(fileName));
    for (unsigned int r = 0; r < rows; ++r) {
        SheetRow row;
        // Row numbers are 1-based, as the user sees them in Excel.
        row.number = static_cast<int>(r) + 1;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            row.cells << (freexl_get_cell_value(xls.handle, r, c, &cell) == FREEXL_OK ? cellText(cell)
                                                                                      : QString());
            if (!extras)
                continue;
            if (const auto found = extras->cells.constFind(BiffSheet::cellKey(r, c));
                found != extras->cells.constEnd())
                putBiffCell(row, c, *found, *extras);
        }
        out.add(std::move(row));
        // Progress is reported at rows 0, 1000, 2000 and so on.
        if (r % 1000 == 0)
            out.report(r, rows);
    }
}

} // namespace qv::import
