// Reading the three file formats, and the files that are refused.

#include "import_fixture.h"

#include "import/biffcells.h"
#include "import/sheetfile.h"

#include <QFile>
#include <xlsxwriter.h>

namespace qv::test {
namespace {

using import::ImportError;
using import::readSheet;
using import::Sheet;

// Each test gets its own temporary directory, and files written into it are removed with it.
class SheetFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) { return dir.filePath(name); }
    // The path is returned even if the file could not be opened; the EXPECT only records that
    // failure.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // Returns the ImportError message, or "read" when the file was accepted; any other exception
    // leaves the test.
    QString refusal(const QString& file, int maxRows = import::kMaxDataRows) {
        try {
            readSheet(file, {}, maxRows);
        } catch (const ImportError& e) {
            return e.message();
        }
        return "read";
    }
    QTemporaryDir dir;
};

// One line for the header, "row:cells", then one per data row, with cells joined by '|'. Row
// numbers count from 1, so a header written at zero-based row 1 appears as "2:".
QStringList rowTexts(const Sheet& sheet) {
    QStringList out{QString::number(sheet.headerRow) + ":" + sheet.header.join('|')};
    for (const import::SheetRow& r : sheet.rows)
        out << QString::number(r.number) + ":" + r.cells.join('|');
    return out;
}

TEST_F(SheetFileTest, XlsxCellsOfEveryKind) {
    // Inline strings (constant memory mode), shared strings, numbers, a date,
    // a formula's cached value, a boolean, a gap row and a gap column.
    for (bool inlineStrings : {false, true}) {
        const QString file = path(inlineStrings ? "inline.xlsx" : "shared.xlsx");
        lxw_workbook_options options = {};
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        lxw_worksheet* notes = nullptr;
        lxw_worksheet* sheet = workbook_add_worksheet(book, "货品");
        // The notes sheet holds a cell that does not appear in the expected rows, so readSheet
        // here reads only the goods sheet.
        notes = workbook_add_worksheet(book, "说明");
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(sheet, 1, 0, "编码", nullptr);
        worksheet_write_string(sheet, 1, 2, "名称", nullptr);
        worksheet_write_string(sheet, 1, 3, "数", nullptr);
        worksheet_write_string(sheet, 1, 4, "日期", nullptr);
        worksheet_write_string(sheet, 1, 5, "公式", nullptr);
        worksheet_write_string(sheet, 1, 6, "是否", nullptr);
        // A quote, a percent sign, a leading zero and a trailing space must all come through as
        // written.
        worksheet_write_string(sheet, 2, 0, "A'%01", nullptr);
        worksheet_write_string(sheet, 2, 2, "扳手 ", nullptr);
        // As a double the sum is not exactly 0.3, yet the expected text is "0.3".
        worksheet_write_number(sheet, 2, 3, 0.1 + 0.2, nullptr);
        lxw_datetime day = {2024, 2, 29, 0, 0, 0};
        worksheet_write_datetime(sheet, 2, 4, &day, date);
        worksheet_write_formula_num(sheet, 2, 5, "=D3*2", nullptr, 0.6);
        worksheet_write_boolean(sheet, 2, 6, 1, nullptr);
        // Zero-based row 4 becomes "5:"; row 4 of the sheet is empty and does not appear, and the
        // row ends at its last written cell.
        worksheet_write_number(sheet, 4, 3, 1001, nullptr);
        worksheet_write_string(notes, 0, 0, "不是数据", nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        EXPECT_EQ(rowTexts(readSheet(file)),
                  QStringList({"2:编码||名称|数|日期|公式|是否", "3:A'%01||扳手 |0.3|2024-02-29|0.6|TRUE",
                               "5:|||1001"}))
            << (inlineStrings ? "inline" : "shared");
    }
}

TEST_F(SheetFileTest, XlsAndCsvInBothEncodings) {
    EXPECT_EQ(rowTexts(readSheet(fixturePath("goods.xls"))),
              QStringList({"1:货品编码|货品名称|单位|货品类别|销售价", "2:X001|扳手|把|五金/手动工具|12.5",
                           "3:X002|螺丝刀|个|0002|8", "4:X003||个|0002|abc"}));
    // The small workbook's stream sits in the compound file's mini stream;
    // formula results and formats are read from it as from a large one.
    EXPECT_TRUE(import::readBiffSheet(fixturePath("goods.xls"), "货品").has_value());
    // Both encodings must give the same rows; a quoted comma, "1,234.50" and doubled quotes stay
    // text in one cell.
    const QStringList csv = {"1:货品编码|货品名称|单位|货品类别|销售价|备注",
                             "2:C001|钳子, 尖嘴|把|五金/手动工具|1,234.50|说明\"引号\"",
                             "3:C002|卷尺|个|0002|6|"};
    EXPECT_EQ(rowTexts(readSheet(fixturePath("goods_utf8.csv"))), csv);
    EXPECT_EQ(rowTexts(readSheet(fixturePath("goods_gbk.csv"))), csv);
}

TEST_F(SheetFileTest, RefusedFilesSayWhy) {
    // Not a spreadsheet, whatever its name says.
    EXPECT_EQ(refusal(write("notes.xlsx", "just some text")),
              "文件notes.xlsx不是Excel工作簿（.xlsx、.xls）或CSV文件。");
    // Leading bytes as of a workbook, with nothing valid after them, earn the "invalid workbook"
    // message rather than "not a spreadsheet".
    EXPECT_EQ(refusal(write("broken.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'))),
              "文件broken.xlsx不是有效的Excel工作簿，无法读取。");
    EXPECT_EQ(refusal(write("broken.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'))),
              "文件broken.xls不是有效的Excel工作簿，无法读取。");
    // A password-protected workbook is an OLE file holding an encrypted package.
    const QString name = "EncryptedPackage";
    // 1024 zero bytes after the compound file signature, then the stream name as UTF-16, two bytes
    // per code unit, hence name.size() * 2.
    QByteArray locked = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(1024, '\0');
    locked +=
        QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2) + QByteArray(512, '\0');
    EXPECT_EQ(refusal(write("locked.xlsx", locked)),
              "工作簿locked.xlsx有密码保护，请先在Excel中取消密码，另存后再导入。");

    // No header and no rows gives the empty-sheet message; a header alone gives the header-only
    // message.
    const QString empty = path("empty.xlsx");
    import::writeWorkbook(empty, "数据", {}, {});
    EXPECT_EQ(refusal(empty), "工作表是空的，没有可导入的数据。");
    const QString headerOnly = path("header.xlsx");
    import::writeWorkbook(headerOnly, "数据", {"货品编码", "货品名称"}, {});
    EXPECT_EQ(refusal(headerOnly), "工作表只有标题行，没有可导入的数据。");

    const QString merged = path("merged.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(merged).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "货品编码", nullptr);
    worksheet_write_string(sheet, 1, 0, "A1", nullptr);
    // Zero-based rows 2 to 3 of column 0 are cells A3:A4, the range named in the message.
    worksheet_merge_range(sheet, 2, 0, 3, 0, "A2", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_EQ(refusal(merged), "工作表中有合并单元格（A3:A4），请取消合并、每个单元格填上自己的值后再导入。");
}

// 30 data rows: a limit of 29 refuses the file, while a limit of 30 reads every row.
TEST_F(SheetFileTest, TooManyRowsStopReadingAndCancelStops) {
    QList<QStringList> rows;
    for (int i = 0; i < 30; ++i)
        rows << QStringList{QString("G%1").arg(i), "名称"};
    const QString file = path("rows.xlsx");
    import::writeWorkbook(file, "数据", {"货品编码", "货品名称"}, rows);
    EXPECT_EQ(refusal(file, 29), "文件的数据超过29行，请分成几个不超过29行的文件分别导入。");
    EXPECT_EQ(readSheet(file, {}, 30).rows.size(), 30);

    // 5000 rows, and a progress callback that returns false, which makes readSheet throw
    // ImportCancelled.
    const QString csv = write("rows.csv", QByteArray("a,b\n") + QByteArray("1,2\n").repeated(5000));
    EXPECT_THROW(readSheet(csv, [](qint64, qint64) { return false; }), import::ImportCancelled);
}

} // namespace
} // namespace qv::test
