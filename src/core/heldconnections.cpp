/*
 * Keeps a process-wide set of HeldConnection pointers behind one mutex. Any thread can register or
 * remove itself, and releaseHeldConnections can ask every registered holder to let go.
 */
#include "core/heldconnections.h"

#include <QSet>
#include <mutex>

namespace qv {

namespace {

std::mutex& holdersMutex() {
    static std::mutex mutex;
    return mutex;
}

QSet<HeldConnection*>& holders() {
    static QSet<HeldConnection*> all;
    return all;
}

} // namespace

void holdConnection(HeldConnection* holder) {
    const std::lock_guard lock(holdersMutex());
    holders().insert(holder);
}

void unholdConnection(HeldConnection* holder) {
    const std::lock_guard lock(holdersMutex());
    holders().remove(holder);
}

void releaseHeldConnections() {
    // Kept locked while releasing, so that no holder goes away meanwhile.
    const std::lock_guard lock(holdersMutex());
    // std::mutex is not recursive, so releaseConnection must not call holdConnection or
    // unholdConnection.
    for (HeldConnection* holder : std::as_const(holders()))
        holder->releaseConnection();
}

} // namespace qv
