#pragma once

#include "core/datalink.h"

#include <QSqlDatabase>
#include <QString>

namespace qv {

// Name of the shared main connection that the lookups, the posting engine and
// the master-data windows work on.
inline constexpr const char* kMainConnectionName = "cntRemote";

// Opens (or reopens) the named connection to what the data link names.
// SQLite: WAL journal, a busy timeout, and our SQL functions registered.
// A file that is not a database is refused without being touched.
// Throws DbError with a Chinese message and the driver's text.
QSqlDatabase openConnection(const DataLink& link, const QString& connectionName);

// The application name this process's server connections and tools carry:
// the process id and a random part no other process can know, so that a
// step that must run alone can tell this program's own sessions from other
// workstations'.
QString serverApplicationName();

// Closes the connection and forgets its name.
void closeConnection(const QString& connectionName);

// A connection of a window's own (bill windows, query windows, document
// searches), opened from the same data link as the main connection.
class OwnConnection {
public:
    explicit OwnConnection(DataLink link);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // force false and already open: nothing happens; otherwise close and open.
    void OpenOwnConnection(bool force);
    QSqlDatabase database() const;
    bool isOpen() const;
    int openCount() const { return openCount_; }

private:
    DataLink link_;
    QString name_;
    int openCount_ = 0;
};

} // namespace qv
