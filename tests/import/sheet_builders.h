#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv::test {

// A small .xls (BIFF8 in an OLE compound file) written record by record, for
// the cells no library of ours can write: error values, formulas with their
// cached results, the 1904 date system, number formats.
class XlsBook {
public:
    explicit XlsBook(bool date1904 = false) : date1904_(date1904) {}
    // A number format by its code, or a built-in one by its number; returns
    // the cell style that uses it.
    int style(const QString& formatCode);
    int builtInStyle(int id);
    void text(int row, int column, const QString& value);
    void number(int row, int column, double value, int style = 0);
    void error(int row, int column, quint8 code);        // a typed error value
    void formulaError(int row, int column, quint8 code); // a formula whose result is an error
    void formulaNumber(int row, int column, double value, int style = 0);
    void formulaText(int row, int column, const QString& value);
    bool save(const QString& path) const;

private:
    QByteArray cellHeader(int row, int column, int style) const;
    bool date1904_;
    QList<QString> formats_; // custom formats, numbered from 164
    QList<int> styles_;      // per style after the general one: its format's number
    QByteArray cells_;
    int rows_ = 0;
    int columns_ = 0;
};

// Names a built-in format by its number among format codes: "builtin:14".
inline const QString kBuiltInFormat = QStringLiteral("builtin:");

// A workbook written as its XML parts, for what the .xlsx writer library
// cannot write: error values, formulas without a computed result, the 1904
// date system. `cells` is the <sheetData> content; `numberFormats` the format
// codes (or built-in numbers) of styles 1.. in order (style 0 is the general one).
bool writeRawXlsx(const QString& path, const QString& cells, const QStringList& numberFormats = {},
                  bool date1904 = false);

// A cell of a raw sheet: <c r="B2" ...>...</c>.
QString xlsxCell(const QString& ref, const QString& attributes, const QString& content);

} // namespace qv::test
