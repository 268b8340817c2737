/*
 * Picks the folder where a run of the program keeps its data, finds its read-only installed files,
 * and holds a folder override for the whole process. chooseDataFolder only ranks the values in a
 * DataFolderInputs, so it can be fed fixed inputs. currentDataFolderInputs fills those inputs from
 * the environment and the executable.
 */
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {

// This function-local static is the one override shared by setProgramFolder and
// programFolderOverride.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

QString clean(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The path must equal "/usr" or start with "/usr/", so "/usr/bin" counts but "/usrlocal" does not.
bool underSystemPrefix(const QString& folder) {
    const QString path = clean(folder);
    return path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/"));
}

} // namespace

DataFolderChoice chooseDataFolder(const DataFolderInputs& inputs) {
    if (!inputs.homeOption.isEmpty())
        return {clean(inputs.homeOption), DataFolderSource::HomeOption};
    if (!inputs.homeVariable.isEmpty())
        return {clean(inputs.homeVariable), DataFolderSource::HomeVariable};
    // The executable's folder is used only when it is writable and outside /usr, so an installed
    // binary falls through to the user's data folder.
    if (!inputs.executableFolder.isEmpty() && inputs.executableFolderWritable &&
        !underSystemPrefix(inputs.executableFolder))
        return {clean(inputs.executableFolder), DataFolderSource::BuildTree};
    return {clean(inputs.userDataFolder), DataFolderSource::UserData};
}

DataFolderInputs currentDataFolderInputs(const QString& homeOption) {
    DataFolderInputs inputs;
    inputs.homeOption = homeOption;
    inputs.homeVariable = qEnvironmentVariable("QUORVEL_HOME");
    inputs.executableFolder = QCoreApplication::applicationDirPath();
    inputs.executableFolderWritable = QFileInfo(inputs.executableFolder).isWritable();
    inputs.userDataFolder = userDataFolder();
    return inputs;
}

QString userDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvel");
}

QString installedFilesFolder() {
    const QString executable = QCoreApplication::applicationDirPath();
    const QString shared = QDir(executable).filePath(QStringLiteral("../share/quorvel"));
    // An installed layout has share/quorvel next to the executable's folder; without it, the
    // executable's own folder is used.
    if (QFileInfo(shared).isDir())
        return clean(shared);
    return executable;
}

void setProgramFolder(const QString& folder) {
    // An empty folder clears the override; any other folder is stored absolute and cleaned.
    overrideFolder() = folder.isEmpty() ? QString() : clean(folder);
}

QString programFolderOverride() {
    return overrideFolder();
}

} // namespace qv
