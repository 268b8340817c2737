/*
 * Path helpers for Qt's '/'-separated paths, plus the program's folder and version text.
 */
#include "core/fileutils.h"

#include "core/programfolder.h"

#include "quorvel_version.h"

#include <QCoreApplication>
#include <QDir>

namespace qv {

namespace {
// Qt gives every path with '/', whatever the platform.
constexpr QChar kSeparator = u'/';
} // namespace

QString GetAppPath() {
    // The chosen company folder wins over QUORVEL_HOME, which wins over the executable's folder.
    // Each result gets a trailing '/'.
    if (!programFolderOverride().isEmpty())
        return IncludeBackslash(programFolderOverride());
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty())
        return IncludeBackslash(QDir(home).absolutePath());
    return IncludeBackslash(QCoreApplication::applicationDirPath());
}

QString IncludeBackslash(const QString& path) {
    if (path.endsWith(kSeparator))
        return path;
    return path + kSeparator;
}

QString TextBefore(const QString& separator, const QString& source) {
    if (separator.isEmpty())
        return {};
    const qsizetype at = source.indexOf(separator);
    return at < 0 ? QString() : source.left(at);
}

QString FileNameOf(const QString& path) {
    // lastIndexOf gives −1 when there is no '/', so mid starts at 0 and returns the whole path.
    // "a/b/c.txt" gives "c.txt".
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

QString GetAppVersionText() {
    return QStringLiteral(QUORVEL_VERSION_TEXT);
}

} // namespace qv
