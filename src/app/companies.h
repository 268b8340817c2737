#pragma once

#include "core/datalink.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

class DmData;

// A company (帐套): a program folder with its data link, database and backups.
struct Company {
    QString name;
    QString folder;
};

// The companies this desktop user opened, the last used first; kept in the
// user's settings (INI under the XDG config location, ~/.config/Quorvel).
class CompanyList {
public:
    // settingsFile empty: the desktop user's file; otherwise that INI file (tests).
    explicit CompanyList(QString settingsFile = {});

    QList<Company> companies() const;
    std::optional<Company> last() const;
    // The listed name of the folder; else fallbackName.
    QString nameOf(const QString& folder, const QString& fallbackName) const;
    // To the front of the list, replacing an entry of the same folder.
    void remember(const Company& company);

private:
    void save(const QList<Company>& companies);

    QString settingsFile_;
};

// Why the folder cannot be opened as a company; empty when it can.
QString companyFolderRefusal(const QString& folder);

// What "新建帐套…" asks for.
struct NewCompany {
    QString name;
    QString folder;
    DataLink link; // SQLite: databasePath; PostgreSQL: host, port, databaseName, userName, password
};

// Makes the company: checks what was typed, connects to its database (a new
// one gets its tables) and only then writes the data link into the folder.
// Returns why it was refused; empty when the company is ready to open.
QString createCompany(const NewCompany& company);

// What the status bar says when another copy of the program has the same
// company open; empty when none has.
QString otherCopyNotice(const DmData& data);

} // namespace qv
