#pragma once

#include "core/errors.h"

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
};

// The first worksheet of a file: its first non-empty row as the captions, the
// non-empty rows below it. Every value is text: numbers as the spreadsheet
// holds them (at most 15 significant digits), dates as "yyyy-MM-dd", formulas
// by their last computed value. Values are not trimmed here.
struct Sheet {
    QStringList header;
    int headerRow = 0;
    QList<SheetRow> rows;
};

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
    // Empty rows (every cell blank) are dropped unless keepEmpty.
    void add(int number, QStringList cells, bool keepEmpty = false);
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
