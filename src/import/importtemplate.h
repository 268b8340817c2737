#pragma once

#include "import/importkinds.h"

#include <QString>
#include <QStringList>

namespace qv::import {

// "下载模板": a workbook with the kind's columns captioned as its master
// window captions them and one example row, and a sheet "说明" that explains
// each column. Throws Error naming the file when it cannot be written.
void writeTemplate(const QString& path, ImportKind kind);

// A plain workbook of one sheet: the captions in bold, then the rows; a cell
// that reads as a number is written as a number unless textColumns names its
// column or it starts with a zero ("0002" is a code). For templates and for tests that build their own files.
void writeWorkbook(const QString& path, const QString& sheetName, const QStringList& header,
                   const QList<QStringList>& rows, const QList<int>& textColumns = {});

} // namespace qv::import
