#pragma once

#include <QDate>
#include <QDateTime>

namespace qv {

// The program's idea of now: the system clock, unless a test fixed it.
QDateTime currentDateTime();
QDate currentDate();
// The same as milliseconds since 1970 UTC, without the time zone's cost: for
// timing things many times a second.
qint64 currentMSecsSinceEpoch();

// For tests only: fix the clock (an invalid value returns to the system clock).
void setFixedDateTimeForTests(const QDateTime& when);

} // namespace qv
