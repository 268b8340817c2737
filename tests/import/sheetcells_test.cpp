// Cells read as the sheet shows them, in every format where the case can
// occur: error values and formulas without a result are row errors, text
// columns take the text the sheet displays, numbers their value, dates the
// workbook's date system.

#include "import_fixture.h"
#include "sheet_builders.h"
#include "support/qt_printers.h"

namespace qv::test {
namespace {

using import::ImportKind;

// Header and data row of every test sheet; the cell under test replaces one entry of kRow, and the
// empty remark leaves no cell at all in the .xlsx and .xls sheets.
const QStringList kHeader = {"货品编码", "货品名称", "货品类别", "销售价", "备注"};
const QStringList kRow = {"G1", "扳手", "0002", "1", ""};
// The enumerators index kHeader, kRow and kColumns alike, so one Column picks the header text, the
// data cell and the field name of the same column.
enum Column { Code, Name, Type, Price, Remark };
// Names looked up through fieldOfColumn to find the value of the tested column in a preview row.
const QStringList kColumns = {"Goods_no", "Goods_name", "GoodsType_no", "Price", "Remark"};

// One cell of the data row, as each format holds it.
struct Cell {
    // Uncomputed is a formula with no stored result, which only the .xlsx writer can produce;
    // writeXls fails the test if a case asks for it.
    enum class Kind { Text, Number, Error, FormulaError, Uncomputed, FormulaNumber };
    Kind kind = Kind::Text;
    QString text; // Text; the error's text
    double number = 0;
    // A value that starts with kBuiltInFormat is a built-in format number, e.g. "builtin:14";
    // anything else is a custom code; empty leaves the cell on style 0.
    QString format; // a custom code, or a built-in format's number
};

// Builds a Cell field by field so that each case can state just the kind and the parts it needs.
Cell make(Cell::Kind kind, const QString& text = {}, double number = 0, const QString& format = {}) {
    return Cell{kind, text, number, format};
}
// A plain number cell, optionally with a format, which is the most frequent kind among the cases.
Cell number(double value, const QString& format = {}) {
    return make(Cell::Kind::Number, {}, value, format);
}

// One scenario, checked in up to three formats; each expected string follows outcome()'s form, and
// an empty one skips that format.
struct Case {
    const char* what;
    Column column;
    Cell cell;
    bool date1904;
    // What the row gives: "=value" of the column, or "!column：problem".
    // Empty: the case cannot occur in that format.
    QString xlsx;
    QString xls;
    // Written verbatim between commas by writeCsv, so it must not contain a comma.
    QString csvText; // the CSV cell as a spreadsheet program saves it
    QString csv;
};

// Maps the error text to a BIFF error byte; any text other than the three named ones gets 0x0F.
quint8 biffError(const QString& text) {
    return text == "#N/A" ? 0x2A : text == "#REF!" ? 0x17 : text == "#DIV/0!" ? 0x07 : 0x0F;
}

class SheetCellsTest : public ImportTest {
protected:
    // Writes row 1 as the header and row 2 as kRow with the tested column replaced. A formatted
    // cell adds its code to formats, and its style number is the list's length, so the first and
    // only format becomes s="1", matching writeRawXlsx's numbering of styles from 1.
    QString writeXlsx(const Case& c) {
        QString cells;
        QStringList formats;
        for (int row = 1; row <= 2; ++row) {
            cells += QString("<row r=\"%1\">").arg(row);
            for (int col = 0; col < kHeader.size(); ++col) {
                // Five columns give references A through E, e.g. column 3 of row 2 is "D2".
                const QString ref = QString(QChar('A' + col)) + QString::number(row);
                const QString text = row == 1 ? kHeader[col] : kRow[col];
                if (row == 2 && col == c.column) {
                    QString style;
                    if (!c.cell.format.isEmpty()) {
                        formats << c.cell.format;
                        // formats.size() is read after the append, so it is 1 here.
                        style = QString("s=\"%1\"").arg(formats.size());
                    }
                    switch (c.cell.kind) {
                    case Cell::Kind::Text:
                        // Text, Error and FormulaError cells carry no style even when a format is
                        // given; only number-valued kinds use it.
                        cells += xlsxCell(ref, "t=\"inlineStr\"", "<is><t>" + c.cell.text + "</t></is>");
                        break;
                    case Cell::Kind::Number:
                        cells +=
                            xlsxCell(ref, style, "<v>" + QString::number(c.cell.number, 'g', 17) + "</v>");
                        break;
                    case Cell::Kind::Error:
                        cells += xlsxCell(ref, "t=\"e\"", "<v>" + c.cell.text + "</v>");
                        break;
                    case Cell::Kind::FormulaError:
                        cells +=
                            xlsxCell(ref, "t=\"e\"", "<f>VLOOKUP(A2,Z:Z,2,0)</f><v>" + c.cell.text + "</v>");
                        break;
                    case Cell::Kind::Uncomputed:
                        // Only <f> and no <v>: the sheet holds the formula but no result to read.
                        cells += xlsxCell(ref, style, "<f>B7*2</f>");
                        break;
                    case Cell::Kind::FormulaNumber:
                        cells += xlsxCell(
                            ref, style, "<f>B7*2</f><v>" + QString::number(c.cell.number, 'g', 17) + "</v>");
                        break;
                    }
                } else if (!text.isEmpty()) {
                    // Empty texts get no element, so the data row has a gap where the remark would
                    // be.
                    cells += xlsxCell(ref, "t=\"inlineStr\"", "<is><t>" + text + "</t></is>");
                }
            }
            cells += "</row>";
        }
        // Each case writes its own file, named after c.what.
        const QString path = files.filePath(QString("%1.xlsx").arg(c.what));
        EXPECT_TRUE(writeRawXlsx(path, cells, formats, c.date1904));
        return path;
    }

    // Header on row 0 and data on row 1. The style is resolved once before any cell is written; a
    // built-in format drops the prefix, so "builtin:14" becomes builtInStyle(14).
    QString writeXls(const Case& c) {
        XlsBook book(c.date1904);
        int style = 0;
        if (!c.cell.format.isEmpty()) {
            style = c.cell.format.startsWith(kBuiltInFormat)
                        ? book.builtInStyle(c.cell.format.mid(kBuiltInFormat.size()).toInt())
                        : book.style(c.cell.format);
        }
        for (int col = 0; col < kHeader.size(); ++col) {
            book.text(0, col, kHeader[col]);
            if (col != c.column) {
                // Empty values are skipped, as in writeXlsx, so the remark stays a missing cell.
                if (!kRow[col].isEmpty())
                    book.text(1, col, kRow[col]);
                continue;
            }
            switch (c.cell.kind) {
            case Cell::Kind::Text:
                book.text(1, col, c.cell.text);
                break;
            case Cell::Kind::Number:
                book.number(1, col, c.cell.number, style);
                break;
            case Cell::Kind::Error:
                book.error(1, col, biffError(c.cell.text));
                break;
            case Cell::Kind::FormulaError:
                book.formulaError(1, col, biffError(c.cell.text));
                break;
            case Cell::Kind::FormulaNumber:
                book.formulaNumber(1, col, c.cell.number, style);
                break;
            case Cell::Kind::Uncomputed:
                ADD_FAILURE() << "an .xls formula always holds its result";
                break;
            }
        }
        const QString path = files.filePath(QString("%1.xls").arg(c.what));
        EXPECT_TRUE(book.save(path));
        return path;
    }

    // Writes the header and one data row; no field is quoted, so csvText is taken as it is.
    QString writeCsv(const Case& c) {
        QStringList row = kRow;
        row[c.column] = c.csvText;
        return textFile(QString("%1.csv").arg(c.what),
                        (kHeader.join(',') + "\n" + row.join(',') + "\n").toUtf8());
    }

    // "=value" or "!column：problem" of the one data row.
    QString outcome(const QString& path, Column column) {
        // Anything other than exactly one preview row is reported as a count, so a wrongly split
        // sheet shows up in the failure message.
        const import::ImportPlan p = plan(ImportKind::Goods, path);
        if (p.rows.size() != 1)
            return QString("%1 rows").arg(p.rows.size());
        const import::PreviewRow& row = p.rows[0];
        // Problems take priority over the value; several are joined with ';', each in the
        // "!column：reason" form used by the cases.
        if (!row.problems.isEmpty()) {
            QStringList problems;
            for (const import::RowProblem& problem : row.problems)
                problems << "!" + problem.column + "：" + problem.reason;
            return problems.join(';');
        }
        // The value is found by the field name that the import kind maps the column to, not by its
        // position in the sheet.
        return "=" + row.values[import::importKind(ImportKind::Goods).fieldOfColumn(kColumns[column])];
    }
};

TEST_P(SheetCellsTest, EachCellGivesItsValueOrARowError) {
    // Nineteen digits exceed a double's precision, so as a number the code reads back as
    // "6222021234567890000", while the same digits as text keep every one.
    const double barcode = 6222021234567890123.0;
    // Expected only for .xlsx; the other formats cannot hold a formula without its result.
    const QString uncomputed = "!销售价：公式没有计算结果，请在Excel中打开文件、保存后再导入";
    // Serial 45351 is 2024-02-29 in the 1900 system; in the 1904 system the same serial falls 1462
    // days later, 2028-03-01, which is what the two remark cases expect.
    const QList<Case> cases = {
        {"price_na", Price, make(Cell::Kind::FormulaError, "#N/A"), false, "!销售价：公式错误 #N/A",
         "!销售价：公式错误 #N/A", "#N/A", "!销售价：公式错误 #N/A"},
        {"name_ref", Name, make(Cell::Kind::FormulaError, "#REF!"), false, "!货品名称：公式错误 #REF!",
         "!货品名称：公式错误 #REF!", "#REF!", "!货品名称：公式错误 #REF!"},
        {"code_typed_error", Code, make(Cell::Kind::Error, "#DIV/0!"), false, "!货品编码：公式错误 #DIV/0!",
         "!货品编码：公式错误 #DIV/0!", "#DIV/0!", "!货品编码：公式错误 #DIV/0!"},
        {"price_uncomputed", Price, make(Cell::Kind::Uncomputed), false, uncomputed, {}, {}, {}},
        {"price_computed", Price, make(Cell::Kind::FormulaNumber, {}, 12.5), false, "=12.5", "=12.5", {}, {}},
        {"barcode_number",
         Code,
         number(barcode),
         false,
         "=6222021234567890000",
         "=6222021234567890000",
         {},
         {}},
        {"barcode_text", Code, make(Cell::Kind::Text, "6222021234567890123"), false, "=6222021234567890123",
         "=6222021234567890123", "6222021234567890123", "=6222021234567890123"},
        {"code_zero_padded", Code, number(10001, "000000"), false, "=010001", "=010001", "010001", "=010001"},
        {"code_date_builtin",
         Code,
         number(45351, kBuiltInFormat + "14"),
         false,
         "=2024/2/29",
         "=2024/2/29",
         {},
         {}},
        {"code_date_custom", Code, number(45351, "m\"月\"d\"日\""), false, "=2月29日", "=2月29日", {}, {}},
        {"code_date_computed",
         Code,
         make(Cell::Kind::FormulaNumber, {}, 45351, "yyyy/mm/dd"),
         false,
         "=2024/02/29",
         "=2024/02/29",
         {},
         {}},
        // The price column takes the value, not the thousands the sheet shows.
        {"price_formatted", Price, number(1234.5, "\"¥\"#,##0.00"), false, "=1234.5", "=1234.5", {}, {}},
        {"remark_1904", Remark, number(45351, "yyyy-mm-dd"), true, "=2028-03-01", "=2028-03-01", {}, {}},
        {"remark_1904_unknown_format",
         Remark,
         number(45351, "d-mmm-yy"),
         true,
         "=2028-03-01",
         "=2028-03-01",
         {},
         {}},
    };
    // SCOPED_TRACE names the case in every failure inside the loop, and each format runs only when
    // its expectation is not empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.xlsx.isEmpty()) {
            EXPECT_EQ(outcome(writeXlsx(c), c.column), c.xlsx) << "xlsx";
        }
        if (!c.xls.isEmpty()) {
            EXPECT_EQ(outcome(writeXls(c), c.column), c.xls) << "xls";
        }
        if (!c.csv.isEmpty()) {
            EXPECT_EQ(outcome(writeCsv(c), c.column), c.csv) << "csv";
        }
    }
}

// Runs the test once for each engine that the macro instantiates it for.
QV_INSTANTIATE_FOR_ENGINES(SheetCellsTest);

} // namespace
} // namespace qv::test
