/*
 * Supplies the program's current time from the system clock unless a test has set fixedNow; its
 * default, invalid value means no fixed time.
 */
#include "core/clock.h"

namespace qv {

namespace {
QDateTime fixedNow;
}

QDateTime currentDateTime() {
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

qint64 currentMSecsSinceEpoch() {
    return fixedNow.isValid() ? fixedNow.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

QDate currentDate() {
    return currentDateTime().date();
}

void setFixedDateTimeForTests(const QDateTime& when) {
    fixedNow = when;
}

} // namespace qv
