/*
 * Writes xlsx workbooks through libxlsxwriter, wrapped in `Book`. `Book` creates the workbook with
 * a bold format and a text ("@") format, adds sheets, sets column widths and writes rows. Any
 * library failure becomes an `Error` carrying the file's absolute path. `writeWorkbook` writes one
 * sheet: a bold header and the given rows. `writeTemplate` writes the kind's data sheet with
 * captions and the example row, then a "说明" sheet with one line per field and some general rules.
 * Only `close()` reports whether the file could be written; the destructor closes silently.
 */
#include "import/importtemplate.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <xlsxwriter.h>

namespace qv::import {

namespace {

// Owns one open workbook from construction until `close()` or destruction. It is not copyable, so
// the workbook is closed exactly once.
class Book {
public:
    // A null workbook throws at once, so every later call can rely on `book_`.
    explicit Book(const QString& path) : path_(path) {
        book_ = workbook_new(QFile::encodeName(path).constData());
        if (!book_)
            fail();
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
        text_ = workbook_add_format(book_);
        format_set_num_format(text_, "@");
    }
    // Reached with `book_` still set only when `close()` was not called, for example while an
    // exception unwinds. Any error is ignored there.
    ~Book() {
        if (book_)
            workbook_close(book_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_worksheet* sheet(const QString& name) {
        lxw_worksheet* s = workbook_add_worksheet(book_, name.toUtf8().constData());
        if (!s)
            fail();
        return s;
    }
    void row(lxw_worksheet* s, int r, const QStringList& cells, bool header,
             const QList<int>& textColumns = {}) {
        for (int c = 0; c < cells.size(); ++c) {
            const QByteArray text = cells[c].toUtf8();
            bool number = false;
            const double value = cells[c].toDouble(&number);
            // "0002" is a code, not the number 2.
            if (cells[c].size() > 1 && cells[c].startsWith(u'0') && cells[c].at(1) != u'.')
                number = false;
            if (header)
                worksheet_write_string(s, r, c, text.constData(), bold_);
            else if (number && !textColumns.contains(c))
                worksheet_write_number(s, r, c, value, nullptr);
            else if (!cells[c].isEmpty())
                worksheet_write_string(s, r, c, text.constData(), textColumns.contains(c) ? text_ : nullptr);
        }
    }
    // Also gives each text column the "@" format from `setTextColumns`. Cells a user types below
    // the example then keep leading zeros too.
    void widths(lxw_worksheet* s, const QList<double>& w) {
        for (int c = 0; c < w.size(); ++c)
            worksheet_set_column(s, c, c, w[c], textColumnFormat(c));
    }
    void setTextColumns(const QList<int>& columns) { textColumns_ = columns; }
    // `book_` is cleared before a possible throw, so the destructor does not close the workbook a
    // second time.
    void close() {
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error != LXW_NO_ERROR)
            fail();
    }

private:
    lxw_format* textColumnFormat(int c) const { return textColumns_.contains(c) ? text_ : nullptr; }
    [[noreturn]] void fail() const {
        throw Error(QStringLiteral("无法写入文件：%1").arg(QFileInfo(path_).absoluteFilePath()));
    }
    QString path_;
    lxw_workbook* book_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* text_ = nullptr;
    QList<int> textColumns_;
};

// Only Code, Text and Name columns get a type note. A width of 0 gives the note without a length.
// Example: `Goods_no` with width 20 gives "文字，最多20个字符".
QString typeNote(const ImportField& f) {
    switch (f.type) {
    case FieldType::Code:
    case FieldType::Text:
    case FieldType::Name:
        return f.width > 0 ? QStringLiteral("文字，最多%1个字符").arg(f.width) : QStringLiteral("文字");
    default:
        return QString();
    }
}

} // namespace

// Sets no column widths or column formats, only text cell formats in the data rows. The header row
// is never forced to text.
void writeWorkbook(const QString& path, const QString& sheetName, const QStringList& header,
                   const QList<QStringList>& rows, const QList<int>& textColumns) {
    Book book(path);
    lxw_worksheet* sheet = book.sheet(sheetName);
    book.row(sheet, 0, header, true);
    for (int r = 0; r < rows.size(); ++r)
        book.row(sheet, r + 1, rows[r], false, textColumns);
    book.close();
}

void writeTemplate(const QString& path, ImportKind kind) {
    const ImportKindDef& def = importKind(kind);
    QStringList header;
    QStringList example;
    QList<int> textColumns; // codes keep their leading zeros
    QList<double> widths;
    for (int i = 0; i < def.fields.size(); ++i) {
        const ImportField& f = def.fields[i];
        header << f.caption;
        example << f.example;
        // Name columns are left out, so a purely numeric name in the example would be written as a
        // number.
        if (f.type == FieldType::Code || f.type == FieldType::ExistingGoods ||
            f.type == FieldType::ExistingCust || f.type == FieldType::Warehouse || f.type == FieldType::Text)
            textColumns << i;
        // Example: a 4-character caption gives max(12, 12) = 12, and a 6-character one gives
        // max(12, 17) = 17.
        widths << std::max<double>(12, f.caption.size() * 2.5 + 2);
    }
    Book book(path);
    // Set before the widths call, because `widths()` reads it to format whole columns.
    book.setTextColumns(textColumns);
    lxw_worksheet* data = book.sheet(def.title);
    book.widths(data, widths);
    book.row(data, 0, header, true);
    book.row(data, 1, example, false, textColumns);

    lxw_worksheet* notes = book.sheet(QStringLiteral("说明"));
    // Cleared so the notes sheet's columns get no text format.
    book.setTextColumns({});
    book.widths(notes, {16, 10, 70});
    book.row(notes, 0, {QStringLiteral("列名"), QStringLiteral("必需"), QStringLiteral("说明")}, true);
    int r = 1;
    for (const ImportField& f : def.fields) {
        QStringList parts;
        if (!typeNote(f).isEmpty())
            parts << typeNote(f);
        if (!f.note.isEmpty())
            parts << f.note;
        // The required column reads "是" only for required fields; the type note and the field note
        // are joined by "；".
        book.row(notes, r++,
                 {f.caption, f.required ? QStringLiteral("是") : QString(), parts.join(QStringLiteral("；"))},
                 false);
    }
    const QStringList general = {
        QStringLiteral("第一行是列名，列的顺序可以任意；不认识的列会被忽略。"),
        QStringLiteral("数字可以带千位分隔符或全角数字；文字前后的空格会被去掉。"),
        QStringLiteral("更新已有编码时，空白的单元格保留原来的值。"),
        QStringLiteral("不要合并单元格；不要给工作簿设置密码。"),
    };
    // Leaves one empty row between the field notes and the general rules.
    ++r;
    for (const QString& line : general)
        book.row(notes, r++, {QString(), QString(), line}, false);
    book.close();
}

} // namespace qv::import
