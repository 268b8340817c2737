#include "core/clock.h"

namespace qv {

namespace {
QDateTime fixedNow;
}

QDateTime currentDateTime() {
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QDate currentDate() {
    return currentDateTime().date();
}

void setFixedDateTimeForTests(const QDateTime& when) {
    fixedNow = when;
}

} // namespace qv
