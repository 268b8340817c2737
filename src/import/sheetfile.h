#pragma once

#include "core/errors.h"
#include "import/numberformat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace qv::import {

// A file that cannot be imported as it is; the message tells the operator why.
class ImportError : public Error {
public:
    using Error::Error;
};

// The operator pressed "取消" while a file was read or rows were written.
class ImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "import cancelled"; }
};

// Called now and then with the work done and the work expected (0: unknown);
// returning false cancels, which throws ImportCancelled.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct SheetRow {
    int number = 0; // the row number the spreadsheet shows, from 1
    QStringList cells;
    // Number cells whose number format shows them otherwise than `cells` holds
    // them ("000123" for 123, "2024年3月5日" for a date): what the sheet shows,
    // which text columns take.
    QHash<int, QString> shown;
    // Cells that hold no value to import, with the reason ("公式错误 #N/A",
    // a formula the writing program never computed).
    QHash<int, QString> faults;

    QString text(int column) const { return shown.value(column, cells.value(column)); }
};

// The first worksheet of a file: its first non-empty row as the captions, the
// non-empty rows below it. Every value is text: numbers as the spreadsheet
// holds them (at most 15 significant digits, whole numbers without exponent),
// dates as "yyyy-MM-dd" (the workbook's 1900 or 1904 date system), formulas
// by their last computed value, an error value by its text with the fault
// noted. Values are not trimmed here.
struct Sheet {
    QStringList header;
    int headerRow = 0;
    QList<SheetRow> rows;
};

// The fault of a cell holding an error value ("#N/A", "#REF!").
QString errorValueFault(const QString& error);
// The fault of a formula cell whose result the file does not hold.
QString uncomputedFormulaFault();

// A number cell: its value as text (a date as "yyyy-MM-dd"), and what the
// sheet shows when the cell's format shows it otherwise.
void putNumberCell(SheetRow& row, int column, double value, const NumberFormat& format, bool date1904);

// More data rows than this refuse the file: the preview keeps every row, so a
// limit keeps the memory bounded; the rows past it are never held.
inline constexpr int kMaxDataRows = 200000;

// Reads .xlsx, .xls and .csv (UTF-8 or GBK); the format is told by the file's
// content, the extension only decides between text and nothing. Throws
// ImportError with a message for the operator, ImportCancelled.
Sheet readSheet(const QString& path, const Progress& progress = {}, int maxDataRows = kMaxDataRows);

// Collects the rows one reader delivers and keeps the limit. Readers of the
// single formats use it; exposed for them only.
class SheetCollector {
public:
    SheetCollector(const Progress& progress, int maxDataRows) : progress_(progress), max_(maxDataRows) {}
    // Empty rows (every cell blank, no fault) are dropped unless keepEmpty.
    void add(SheetRow row, bool keepEmpty = false);
    void report(qint64 done, qint64 total);
    // Drops rows that are empty after late filling, splits off the header.
    Sheet finish();
    QList<SheetRow>& rows() { return rows_; }

private:
    Progress progress_;
    int max_;
    QList<SheetRow> rows_;
};

void readXlsx(const QString& path, SheetCollector& out);
void readXls(const QString& path, SheetCollector& out);
void readCsv(const QString& path, SheetCollector& out);

} // namespace qv::import
