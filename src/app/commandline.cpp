/*
 * Turns the program's arguments into a CommandLine. Help and version end the scan at once. --home
 * sets the folder, Qt's display options are skipped together with their values, and any other
 * argument refuses the whole line. The same code also supplies the texts printed for help and
 * version.
 */
#include "app/commandline.h"

#include "core/fileutils.h"

namespace qv {

namespace {

// Options the Qt application object reads itself, with a value or without.
const QStringList kQtOptionsWithValue = {QStringLiteral("-platform"),        QStringLiteral("-display"),
                                         QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
                                         QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle")};
const QStringList kQtFlags = {QStringLiteral("-reverse")};

// Returns a fresh CommandLine, so a --home already read is dropped from a refused result.
CommandLine refuse(const QString& text) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = text;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Help and version return as soon as they are seen, so later arguments are never checked:
        // "--help --bogus" gives Help, not Refuse.
        if (argument == u"--help" || argument == u"-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == u"--version" || argument == u"-v") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        // Both spellings are accepted: "--home DIR" takes the next argument, and "--home=DIR"
        // takes the text after the 7 characters of "--home=". A later --home replaces an earlier
        // one, and an empty folder in either form is refused.
        if (argument == u"--home" || argument.startsWith(QLatin1String("--home="))) {
            const bool inline_ = argument.startsWith(QLatin1String("--home="));
            if (!inline_ && i + 1 >= arguments.size())
                return refuse(QStringLiteral("选项 --home 缺少文件夹"));
            const QString folder = inline_ ? argument.mid(7) : arguments.at(++i);
            if (folder.isEmpty())
                return refuse(QStringLiteral("选项 --home 缺少文件夹"));
            line.home = folder;
            continue;
        }
        // The value is skipped without any check, so "-platform offscreen" uses up two arguments;
        // a name at the very end, with no value, is refused.
        if (kQtOptionsWithValue.contains(argument)) {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("选项 %1 缺少值").arg(argument));
            ++i;
            continue;
        }
        if (kQtFlags.contains(argument))
            continue;
        // Any other argument that starts with a dash is an unknown option; anything else is a
        // stray positional argument, and its message points to --home.
        if (argument.startsWith(u'-'))
            return refuse(QStringLiteral("不认识的选项“%1”").arg(argument));
        return refuse(
            QStringLiteral("多余的参数“%1”（要打开某个帐套的文件夹，请用 --home 文件夹）").arg(argument));
    }
    // An empty argument list gives Run with an empty home.
    return line;
}

QString commandLineHelp() {
    return QStringLiteral(
        "用法：quorvel [选项]\n"
        "Quorvel进销存：进货、销售、库存管理。\n"
        "\n"
        "选项：\n"
        "  --home 文件夹   打开这个文件夹中的帐套（数据连接、数据库和备份都在其中），\n"
        "                  文件夹中还没有帐套时建立一个新的单机帐套\n"
        "  -h, --help      显示本说明后退出\n"
        "  -v, --version   显示版本号后退出\n"
        "\n"
        "环境变量 QUORVEL_HOME 与 --home 作用相同。两者都没有时打开上次使用的帐套；\n"
        "第一次使用时帐套在 ~/.local/share/Quorvel（在编译目录中运行时为程序所在的文件夹）。\n"
        "登录窗口中可以新建帐套、打开其他帐套。\n");
}

QString versionText() {
    return QStringLiteral("Quorvel进销存 %1\n").arg(GetAppVersionText());
}

} // namespace qv
