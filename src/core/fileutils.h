#pragma once

#include <QString>

namespace qv {

// The program folder, with a trailing separator: the company folder the
// program opened (setProgramFolder), else the folder named by the environment
// variable QUORVEL_HOME when it is set (tests, portable installs), otherwise
// the folder of the running executable.
QString GetAppPath();

// The path unchanged when it ends in this platform's separator, else the path
// followed by it (also for the empty text).
QString IncludeBackslash(const QString& path);

// The part of source before the first occurrence of separator; empty when the
// separator does not occur (or is empty).
QString TextBefore(const QString& separator, const QString& source);

// The part of the path after its last separator; the whole path when it has none.
QString FileNameOf(const QString& path);

// major.minor.release.build of this program.
QString GetAppVersionText();

} // namespace qv
