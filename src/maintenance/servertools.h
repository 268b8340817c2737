#pragma once

#include "core/datalink.h"
#include "maintenance/stepresult.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv {

// The database server's own client tools (pg_dump, pg_restore, psql) for
// backing up and restoring a server database. They run as processes beside
// the program; the caller's progress function is called about ten times a
// second meanwhile (a window processes its events there), and the cancel
// check stops them. A missing tool names the package that brings it.

// The tools take a step's control: progress in units done and units in all
// (bytes of a dump, objects of a restore; total is 0 while it is not known),
// the cancel check, and the deadline. Without a deadline a tool may run
// kToolTimeLimitMinutes.
constexpr int kToolTimeLimitMinutes = 30;

// Custom-format dump of the company's schema into target. It is written
// beside target under a name with this process's id, and renamed into place
// only once pg_restore reads it whole; target is never half-written.
StepResult dumpServerDatabase(const DataLink& link, const QString& target, const StepControl& control = {});

// The same, for callers that want an Error thrown instead.
void serverDump(const DataLink& link, const QString& target);

// The dump can be read whole and holds this program's data at a version this
// program can open. Returns the reason it cannot be used, empty when it can.
QString serverDumpRefusal(const DataLink& link, const QString& dump, const StepControl& control = {});

// Whole-or-nothing restore of the dump over the company on link: the dump is
// loaded into a schema of its own beside the live one, upgraded there to the
// current version and checked; only then, in one transaction, does it take
// the live schema's place. Until that moment the live company is untouched,
// and the result says so. Connections of this program stay open and see the
// restored data afterwards.
StepResult restoreServerDatabase(const DataLink& link, const QString& dump, const StepControl& control = {});

// The same, for callers that want an Error thrown instead.
void serverRestore(const DataLink& link, const QString& dump);

// Why a step that must run alone cannot start now: other client sessions
// (other workstations, other programs) are connected to the company's
// database. The server's background workers and this process's own
// connections do not count. Empty when nobody else is there.
QString serverSessionsRefusal(const QSqlDatabase& db);

} // namespace qv
