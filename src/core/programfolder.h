#pragma once

#include <QString>

namespace qv {

// Where a start of the program keeps its data (data link, database, backups,
// the templates an operator changed), first match wins:
//   --home DIR > QUORVEL_HOME > a build tree (the executable's own folder,
//   writable and not under /usr) > the user's XDG data folder.
enum class DataFolderSource { HomeOption, HomeVariable, BuildTree, UserData };

struct DataFolderInputs {
    QString homeOption;       // --home, as typed
    QString homeVariable;     // QUORVEL_HOME
    QString executableFolder; // folder of the running executable
    bool executableFolderWritable = false;
    QString userDataFolder; // e.g. ~/.local/share/Quorvel
};

struct DataFolderChoice {
    QString folder; // absolute, clean, without a trailing separator
    DataFolderSource source = DataFolderSource::UserData;

    // The operator named the folder for this start: it wins over the last
    // company used.
    bool named() const {
        return source == DataFolderSource::HomeOption || source == DataFolderSource::HomeVariable;
    }
};

DataFolderChoice chooseDataFolder(const DataFolderInputs& inputs);

// The inputs of this process: its environment and executable.
DataFolderInputs currentDataFolderInputs(const QString& homeOption);

// The XDG data location of the program for this desktop user.
QString userDataFolder();

// Where the installation keeps its read-only files (Report/, help/): the
// executable's folder in a build tree, <prefix>/share/quorvel installed.
QString installedFilesFolder();

// The folder GetAppPath() answers from now on; empty returns to
// QUORVEL_HOME or the executable's folder.
void setProgramFolder(const QString& folder);
QString programFolderOverride();

} // namespace qv
