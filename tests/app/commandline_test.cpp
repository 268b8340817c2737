/*
 * Tests how the data folder is chosen, how the command line is parsed, and the built program run
 * as a child process. The table cases are checked one by one, and each failure names its case.
 * runProgram and withoutDisplay start QUORVEL_EXECUTABLE with a trimmed environment and a
 * temporary HOME. That way --help, --version, a bad option and a full start up to the login window
 * are checked without a display or the tester's own data.
 */
#include "app/commandline.h"
#include "core/fileutils.h"
#include "core/programfolder.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Action = CommandLine::Action;

TEST(DataFolder, FirstRuleThatAppliesWins) {
    const QString user = "/home/clerk/.local/share/Quorvel";
    // The cases show the order of rules: --home beats QUORVEL_HOME, which beats a writable build
    // tree. /usr/bin and /usr/local/bin count as installed even when writable; anything else falls
    // back to the user data folder.
    const struct {
        const char* name;
        DataFolderInputs inputs;
        QString folder;
        DataFolderSource source;
    } cases[] = {
        {"build tree",
         {{}, {}, "/work/q/build/bin", true, user},
         "/work/q/build/bin",
         DataFolderSource::BuildTree},
        {"installed", {{}, {}, "/usr/bin", false, user}, user, DataFolderSource::UserData},
        {"installed, run by root (writable /usr/bin)",
         {{}, {}, "/usr/bin", true, user},
         user,
         DataFolderSource::UserData},
        {"installed under /usr/local",
         {{}, {}, "/usr/local/bin", true, user},
         user,
         DataFolderSource::UserData},
        {"build tree the user cannot write",
         {{}, {}, "/opt/q/bin", false, user},
         user,
         DataFolderSource::UserData},
        {"QUORVEL_HOME",
         {{}, "/srv/books/", "/work/q/build/bin", true, user},
         "/srv/books",
         DataFolderSource::HomeVariable},
        {"--home over QUORVEL_HOME",
         {"/srv/other/./a/..", "/srv/books", "/usr/bin", false, user},
         "/srv/other",
         DataFolderSource::HomeOption},
    };
    // The expected folders show that results are cleaned: "/srv/books/" loses its slash, and
    // "/srv/other/./a/.." becomes "/srv/other".
    for (const auto& c : cases) {
        const DataFolderChoice choice = chooseDataFolder(c.inputs);
        EXPECT_EQ(choice.folder, c.folder) << c.name;
        EXPECT_EQ(choice.source, c.source) << c.name;
        // named() holds exactly for HomeOption and HomeVariable.
        EXPECT_EQ(choice.named(),
                  c.source == DataFolderSource::HomeOption || c.source == DataFolderSource::HomeVariable)
            << c.name;
    }
    // A relative --home is resolved against the current directory.
    const QString relative = chooseDataFolder({"books", {}, {}, false, user}).folder;
    EXPECT_EQ(relative, QDir::current().absoluteFilePath("books"));
}

TEST(DataFolder, UserDataFolderIsTheXdgDataHome) {
    // XDG_DATA_HOME is saved and put back afterwards, so later tests see the value it had.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(userDataFolder(), "/tmp/xdg-data/Quorvel");
    qputenv("XDG_DATA_HOME", saved);
}

TEST(DataFolder, TheOpenedCompanyWinsOverQuorvelHome) {
    const QByteArray saved = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", "/tmp/home-variable");
    // A program folder set here wins over QUORVEL_HOME in GetAppPath. Clearing it falls back to
    // the variable, with a trailing slash added.
    setProgramFolder("/tmp/company-b/");
    EXPECT_EQ(GetAppPath(), "/tmp/company-b/");
    setProgramFolder({});
    EXPECT_EQ(GetAppPath(), "/tmp/home-variable/");
    qputenv("QUORVEL_HOME", saved);
}

TEST(CommandLine, Parses) {
    // -platform takes a value that is skipped, --home may also be written as --home=, and a
    // missing value, an unknown option or a stray argument is refused.
    const struct {
        QStringList arguments;
        Action action;
        QString home;
        const char* error;
    } cases[] = {
        {{}, Action::Run, {}, ""},
        {{"--help"}, Action::Help, {}, ""},
        {{"-h"}, Action::Help, {}, ""},
        {{"--home", "/srv/a", "--version"}, Action::Version, "/srv/a", ""},
        {{"-v"}, Action::Version, {}, ""},
        {{"--home", "/srv/帐套 甲"}, Action::Run, "/srv/帐套 甲", ""},
        {{"--home=/srv/b"}, Action::Run, "/srv/b", ""},
        {{"-platform", "offscreen", "--home", "x"}, Action::Run, "x", ""},
        {{"--home"}, Action::Refuse, {}, "--home 缺少文件夹"},
        {{"--home="}, Action::Refuse, {}, "--home 缺少文件夹"},
        {{"--bogus"}, Action::Refuse, {}, "不认识的选项“--bogus”"},
        {{"-platform"}, Action::Refuse, {}, "-platform 缺少值"},
        {{"/srv/a"}, Action::Refuse, {}, "多余的参数“/srv/a”"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << name;
        EXPECT_EQ(line.home, c.home) << name;
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.error)))
            << name << ": " << line.error.toStdString();
        // The exit code is 2 for Refuse and 0 for every other action.
        EXPECT_EQ(line.exitCode(), c.action == Action::Refuse ? 2 : 0) << name;
    }
}

// exitCode stays -1 when the run timed out or did not exit normally.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real program, without a display: what answers must answer before one
// is needed.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVEL_EXECUTABLE), arguments);
    ProgramRun run;
    // After sixty seconds the child is killed and waited for, so it does not outlive the test, and
    // the run comes back with -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment withoutDisplay(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes the display and data folder variables so neither a display nor the tester's folders
    // reach the child; HOME is set to a fresh folder.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUORVEL_HOME", "XDG_DATA_HOME",
                             "XDG_CONFIG_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert("HOME", home);
    return env;
}

TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    QTemporaryDir home;
    const QProcessEnvironment env = withoutDisplay(home.path());

    const ProgramRun help = runProgram({"--help"}, env);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains("用法：quorvel")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--home")) << help.out.toStdString();

    const ProgramRun version = runProgram({"--version"}, env);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // --version prints exactly one line: the product name and GetAppVersionText().
    EXPECT_EQ(version.out, QStringLiteral("Quorvel进销存 %1\n").arg(GetAppVersionText()));

    const ProgramRun unknown = runProgram({"--frobnicate"}, env);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty()) << unknown.out.toStdString();
    EXPECT_TRUE(unknown.err.contains("不认识的选项“--frobnicate”")) << unknown.err.toStdString();
    // An empty home folder shows that the refused run created nothing, not even config or data
    // folders.
    EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing may be made for a refused command line";
}

// The installation test of the package in small: a new desktop user's start
// that ends once the login window is up.
TEST(CommandLine, AStartWithHomeMakesTheCompanyThereAndReachesTheLogin) {
    QTemporaryDir home;
    QProcessEnvironment env = withoutDisplay(home.path());
    // offscreen gives Qt a platform without a display; with QUORVEL_QUIT_AT_LOGIN set, the run
    // must end with code 0 after printing 登录窗口已显示.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORVEL_QUIT_AT_LOGIN", "1");
    const QString company = home.path() + "/帐套 甲";

    const ProgramRun run = runProgram({"--home", company}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("登录窗口已显示")) << run.out.toStdString() << run.err.toStdString();
    // The named folder, with its space and Chinese characters, receives its data link and its
    // database file.
    EXPECT_TRUE(QFileInfo::exists(company + "/StockLINK.UDL"));
    EXPECT_TRUE(QFileInfo::exists(company + "/ZoDAVAvo.MDb"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.local/share/Quorvel"))
        << "a start on a named folder leaves the default data folder alone";
}

} // namespace
} // namespace qv::test
