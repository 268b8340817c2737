#pragma once

#include <QSqlDatabase>
#include <QString>

namespace qv {

// What a database holds, judged only by reading it.
enum class DatabaseState {
    Missing,       // no file (SQLite): a new database may be created there
    EmptyFile,     // a file of length zero: never taken for a new database
    NotADatabase,  // not a database file at all, or damaged past reading
    Damaged,       // readable, but its integrity check found faults
    EmptyDatabase, // a database without any table: ours to fill
    Ours,          // our schema, a version this program can open
    Newer,         // our schema, written by a newer program version
    Foreign,       // a database holding other data
};

struct DatabaseRecognition {
    DatabaseState state = DatabaseState::Missing;
    int version = 0; // SchemaVersion of Ours and Newer
    QString detail;  // the engine's own words for NotADatabase and Damaged

    // The database may be opened for writing: ours, or new and empty.
    bool mayOpen() const { return state == DatabaseState::Ours || state == DatabaseState::EmptyDatabase; }
    // Why it may not be opened, in words for the operator; empty when it may.
    QString refusal() const;
};

// Judges the database of an open connection (either engine) by its tables,
// without writing anything.
DatabaseRecognition recogniseDatabase(const QSqlDatabase& db);

// Judges a SQLite database file without writing to it: no journal mode, no
// schema, no journal or WAL file left behind. With checkIntegrity the file's
// integrity check must pass too (restore and compaction check their input
// this way).
DatabaseRecognition recogniseDatabaseFile(const QString& path, bool checkIntegrity = false);

// Why the program cannot write the database file or create its working files
// beside it (read-only file or folder); empty when it can.
QString databaseFileNotWritable(const QString& path);

} // namespace qv
