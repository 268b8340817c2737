#pragma once

namespace qv {

// A connection that a thread of its own keeps open between statements (a
// report window's reader), so that the next statement finds its pages in the
// connection's cache and needs no new connection.
class HeldConnection {
public:
    // Closes the connection once no statement runs on it; the next statement
    // opens a new one.
    virtual void releaseConnection() = 0;

protected:
    ~HeldConnection() = default;
};

// A holder is known from its first statement until it is gone: it unholds
// itself before anything of it is taken down.
void holdConnection(HeldConnection* holder);
void unholdConnection(HeldConnection* holder);

// Has every held connection of this process let go of the database: what
// must have it alone (a restore putting another file in its place, a
// rebuild) calls this first, as no other thread's connection can be seen.
void releaseHeldConnections();

} // namespace qv
