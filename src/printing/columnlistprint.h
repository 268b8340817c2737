#pragma once

#include "core/datatable.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"

#include <QHash>

namespace qv::layout {

// The built-in layout of a list: the title and, under it, the filter lines;
// the column captions on every page; one boxed row per row of the detail
// source "DBPipelineD"; a totals row after the last one; the print date and
// the page number in the footer. A4 with 6.35 mm margins.
//
// Header lines are a fixed caption followed by a named label that the program
// fills before printing; the totals row is one label per column named
// totalLabel(field), filled from the table's totals.
struct HeaderLabel {
    QString caption; // "日期：", "货品名称："
    QString name;    // the label the program fills
    // Printed right after the line before on the same row ("到" of a date
    // range); the line before it is then as narrow as this one.
    bool continues = false;
    // A row of its own across the page, for a text longer than a third of it.
    bool wholeLine = false;
};

struct ColumnListPrint {
    QString templateName;
    QString title;
    QList<TableColumn> columns;
    bool landscape = false;
    QList<HeaderLabel> headerLabels;
    bool totalsRow = false;
    // Below 1: the columns' texts and rows shrink by this factor, for a list
    // wider than the paper.
    double scale = 1;
};

inline constexpr const char* kPrintDateLabel = "PrintDate";
// The width a '0' of the list's 9-point cells takes, with its share of the
// cell's padding: what a column of n characters needs on paper.
inline constexpr double kMmPerChar = 1.75;
// The width between the margins of A4 in either orientation.
double contentWidth(bool landscape);
QString totalLabel(const QString& field);

LayoutTemplate columnListTemplate(const ColumnListPrint& print);

// The rows in the print's columns, the totals as the totals row's labels,
// the print date (text as given) and the other labels.
ReportData columnListData(const DataTable& rows, const QString& printDate,
                          const QHash<QString, QString>& labels = {});

} // namespace qv::layout
