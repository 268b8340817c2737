#pragma once

#include <QDate>
#include <QDateTime>

namespace qv {

// The program's idea of now: the system clock, unless a test fixed it.
QDateTime currentDateTime();
QDate currentDate();

// For tests only: fix the clock (an invalid value returns to the system clock).
void setFixedDateTimeForTests(const QDateTime& when);

} // namespace qv
