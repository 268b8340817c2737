/*
 * Passes warnings, errors and infos to the wrapped Dialogs, holding them in a queue while any
 * Scope is open; a zero-delay timer shows the queue in arrival order once the depth is back at
 * zero.
 */
#include "goodsbills/ui/deferringdialogs.h"

#include <QTimer>

namespace qv {

void DeferringDialogs::show(Kind kind, const QString& text) {
    // A message also queues at depth zero while older ones still wait, so it never shows ahead of
    // them.
    if (depth_ == 0 && queue_.isEmpty()) {
        deliver(kind, text);
        return;
    }
    queue_.append({kind, text});
    scheduleFlush();
}

void DeferringDialogs::scheduleFlush() {
    if (flushScheduled_)
        return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        flushScheduled_ = false;
        if (depth_ > 0) {
            scheduleFlush();
            return;
        }
        while (!queue_.isEmpty()) {
            const auto [kind, text] = queue_.takeFirst();
            deliver(kind, text);
        }
    });
}

void DeferringDialogs::deliver(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::Warning:
        target_.ShowWarning(text);
        return;
    case Kind::Error:
        target_.ShowError(text);
        return;
    case Kind::Info:
        target_.ShowInfo(text);
        return;
    }
}

} // namespace qv
