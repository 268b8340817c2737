#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// One member of a zip file (a workbook is one), inflated; empty with a test
// failure when it cannot be read.
QByteArray readZipEntry(const QString& zipPath, const QString& entry);

} // namespace qv::test
