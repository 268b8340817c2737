#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// What the command line asks of this start.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };

    Action action = Action::Run;
    QString home;  // --home DIR: the company folder to open
    QString error; // Refuse: what was wrong, for stderr

    // Exit code for the actions that end before any window: 0 for help and
    // version, 2 for a refused command line.
    int exitCode() const { return action == Action::Refuse ? 2 : 0; }
};

// Reads the arguments after the program name. Qt's own display options
// (-platform, -display, -style, …) pass through to the application object.
CommandLine parseCommandLine(const QStringList& arguments);

// The text of --help and of --version.
QString commandLineHelp();
QString versionText();

} // namespace qv
