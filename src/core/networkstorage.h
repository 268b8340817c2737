#pragma once

#include "core/datalink.h"

#include <QString>

namespace qv {

// Whether a file system type name (as the mount table spells it: "nfs4",
// "cifs", "fuse.sshfs", "9p", ...) names storage reached over a network,
// where SQLite's file locks are not reliable.
bool isNetworkFileSystem(const QString& type);

// The type of the file system that holds path (a file or a folder).
QString fileSystemTypeOf(const QString& path);

// The warning for a SQLite company whose file lies on the named file system
// type; empty when the type is not a network one.
QString networkStorageWarning(const QString& databasePath, const QString& type);

// The same for what the data link names: empty for a server, or for a
// SQLite file on local storage.
QString networkStorageWarning(const DataLink& link);

} // namespace qv
