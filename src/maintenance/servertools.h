#pragma once

#include "core/datalink.h"

#include <QString>

namespace qv {

// The database server's own client tools (pg_dump, pg_restore) for backing up
// and restoring a server database. All throw Error with a message for the
// operator; a missing tool names the package that brings it.

// Custom-format dump of the whole database into target, written beside it
// and renamed into place once pg_restore can read it.
void serverDump(const DataLink& link, const QString& target);

// The dump can be read and holds this program's schema (its version table).
// Returns the reason it cannot be used, empty when it can.
QString serverDumpRefusal(const DataLink& link, const QString& dump);

// Restores the dump into the database in one transaction: the tables of the
// dump are dropped and created again; any failure leaves the database as it
// was.
void serverRestore(const DataLink& link, const QString& dump);

} // namespace qv
