#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// One member of a zip file (a workbook is one), inflated; empty with a test
// failure when it cannot be read.
QByteArray readZipEntry(const QString& zipPath, const QString& entry);
// The same, empty without a failure when the workbook has no such entry (a
// streamed workbook keeps its texts in the sheet, without shared strings).
QByteArray readZipEntryIfAny(const QString& zipPath, const QString& entry);

} // namespace qv::test
