#pragma once

#include <QString>

namespace qv {

inline constexpr const char* kDataLinkFileName = "StockLINK.UDL";
inline constexpr const char* kDefaultDatabaseFileName = "ZoDAVAvo.MDb";

// What the data-link file says: which engine and where its data lives.
struct DataLink {
    enum class Engine { Sqlite, Postgres };

    Engine engine = Engine::Sqlite;
    QString linkFilePath; // the file this was read from, for messages
    QString databasePath; // SQLite: absolute path of the database file
    QString host;         // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString userName;
    QString password;

    bool isEmbedded() const { return engine == Engine::Sqlite; }
    // Human-readable target for messages: the file path or host:port/database.
    QString describeTarget() const;
};

// Path of the data-link file in a program folder.
QString dataLinkPath(const QString& programFolder);

// Reads a data-link file (UTF-16 with or without BOM, or UTF-8 with or
// without BOM):
//   [oledb]
//   ; comment
//   Provider=QSQLITE;Data Source=ZoDAVAvo.MDb
// A relative SQLite path is relative to the folder of the file.
// Throws DataLinkError with a Chinese message naming the file and the cause.
DataLink readDataLink(const QString& path);

// Parses the Key=Value;... line. Throws DataLinkError.
DataLink parseDataLink(const QString& initString, const QString& linkFilePath);

// Writes the embedded default, in the data-link form (UTF-16LE with BOM).
void writeDefaultDataLink(const QString& path);

// The Key=Value;... line of a link. A SQLite file inside the folder of the
// link file is written relative to it, so the folder can move as a whole.
// Throws DataLinkError for a value the form cannot hold (a ';').
QString dataLinkInitString(const DataLink& link, const QString& linkFilePath);

// Writes a link in the data-link form (UTF-16LE with BOM), replacing the file
// in one step. Throws DataLinkError.
void writeDataLink(const QString& path, const DataLink& link);

// The data-link file of the program folder; written with the default first
// when it is missing.
DataLink loadOrCreateDataLink(const QString& programFolder);

} // namespace qv
