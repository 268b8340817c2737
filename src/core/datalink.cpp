/*
 * Reads, parses and writes the data-link file that tells the program which engine holds its data
 * and where. readDataLink decodes the file's bytes by byte-order mark or zero-byte pattern, skips
 * blank, comment and section lines, and hands the first remaining line to parseDataLink, which
 * splits its Key=Value pairs and resolves either a SQLite path or a host:port/database target.
 * Writing runs the other way: dataLinkInitString builds the line, and writeLinkLine adds the
 * section header and stores it as UTF-16LE with a mark. Every failure goes through fail, which
 * throws DataLinkError naming the file.
 */
#include "core/datalink.h"

#include "core/errors.h"
#include "core/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace qv {

namespace {

const QString kSqliteProvider = QStringLiteral("QSQLITE");
const QString kPostgresProvider = QStringLiteral("QPSQL");

// Every error path ends here with a throw, so callers never receive a partly filled DataLink; the
// message names the file with native separators.
[[noreturn]] void fail(const QString& linkFilePath, const QString& cause) {
    throw DataLinkError(
        QStringLiteral("数据连接文件“%1”有误：%2").arg(QDir::toNativeSeparators(linkFilePath), cause));
}

QString decodeWith(QStringDecoder::Encoding encoding, const QByteArray& bytes) {
    auto decoder = QStringDecoder(encoding);
    return QString(decoder(bytes));
}

// Text editors also save UTF-16 without a byte-order mark. The file starts
// with ASCII ("[oledb]" or a key), so a zero byte beside each of its first
// characters tells UTF-16 and its byte order.
QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringDecoder::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringDecoder::Utf16BE, bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // For example the bytes '[', 0, 'o', 0 are read as UTF-16LE; text with no mark and no such
    // zero byte falls through to UTF-8.
    if (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0)
        return decodeWith(QStringDecoder::Utf16LE, bytes);
    if (bytes.size() >= 2 && bytes.at(0) == 0 && bytes.at(1) != 0)
        return decodeWith(QStringDecoder::Utf16BE, bytes);
    return QString::fromUtf8(bytes);
}

// Postgres target "host:port/database"; the port may be left out.
void parseServerSource(const QString& source, DataLink& link) {
    // Example "db1:5433/stock": the slash is at 8, so the database is "stock", the host "db1" and
    // the port 5433. A slash at the start or the end is refused.
    const qsizetype slash = source.indexOf(u'/');
    if (slash <= 0 || slash == source.size() - 1)
        fail(link.linkFilePath,
             QStringLiteral("服务器数据源应写成“主机:端口/数据库名”，现为“%1”").arg(source));
    const QString hostPort = source.left(slash);
    link.databaseName = source.mid(slash + 1);
    // The last colon splits off the port; without a colon the port keeps its default of 5432.
    const qsizetype colon = hostPort.lastIndexOf(u':');
    link.host = colon < 0 ? hostPort : hostPort.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const int port = hostPort.mid(colon + 1).toInt(&ok);
        // A port that is not a number, is zero or negative, or exceeds 65535 is refused.
        if (!ok || port <= 0 || port > 65535)
            fail(link.linkFilePath, QStringLiteral("端口“%1”不是有效的端口号").arg(hostPort.mid(colon + 1)));
        link.port = port;
    }
    // A source such as ":5432/stock" passes the slash check but leaves the host empty.
    if (link.host.isEmpty())
        fail(link.linkFilePath, QStringLiteral("没有指定数据库服务器"));
}

} // namespace

QString DataLink::describeTarget() const {
    if (isEmbedded())
        return QDir::toNativeSeparators(databasePath);
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(databaseName);
}

QString dataLinkPath(const QString& programFolder) {
    return IncludeBackslash(programFolder) + QLatin1String(kDataLinkFileName);
}

DataLink parseDataLink(const QString& initString, const QString& linkFilePath) {
    DataLink link;
    link.linkFilePath = linkFilePath;
    QString provider;
    QString source;
    // Parts without '=' are skipped, keys are trimmed and lower-cased so "Data Source" and "data
    // source" match, unknown keys are ignored, and a repeated key keeps its last value.
    for (const QString& part : initString.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == u"provider")
            provider = value;
        else if (key == u"data source")
            source = value;
        else if (key == u"user id")
            link.userName = value;
        else if (key == u"password")
            link.password = value;
    }

    if (provider.isEmpty())
        fail(linkFilePath, QStringLiteral("没有指定数据提供者（Provider）"));
    if (source.isEmpty())
        fail(linkFilePath, QStringLiteral("没有指定数据源（Data Source）"));

    // A relative source is taken against the link file's folder: a link file in /opt/app with
    // "data/x.db" gives /opt/app/data/x.db.
    if (provider.compare(kSqliteProvider, Qt::CaseInsensitive) == 0) {
        link.engine = DataLink::Engine::Sqlite;
        const QFileInfo file(source);
        link.databasePath = file.isAbsolute()
                                ? QDir::cleanPath(source)
                                : QDir::cleanPath(QFileInfo(linkFilePath).absoluteDir().filePath(source));
    } else if (provider.compare(kPostgresProvider, Qt::CaseInsensitive) == 0) {
        link.engine = DataLink::Engine::Postgres;
        parseServerSource(source, link);
    } else {
        fail(linkFilePath,
             QStringLiteral("不支持的数据提供者“%1”（可用：QSQLITE 单机，QPSQL 网络服务器）").arg(provider));
    }
    return link;
}

DataLink readDataLink(const QString& path) {
    QFile file(path);
    if (!file.exists())
        fail(path, QStringLiteral("文件不存在"));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("无法读取（%1）").arg(file.errorString()));
    const QString text = decode(file.readAll());

    // Splitting at '\n' and trimming also removes the '\r' of CRLF lines. Only the first line that
    // is not blank, a ';' comment or a '[' section is parsed; later lines are ignored.
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        return parseDataLink(line, path);
    }
    // fail is [[noreturn]], so no value needs returning after it.
    fail(path, QStringLiteral("文件中没有连接串"));
}

namespace {

void writeLinkLine(const QString& path, const QString& initString) {
    const QString text = QStringLiteral("[oledb]\r\n"
                                        "; Everything after this line is an OLE DB initstring\r\n"
                                        "%1\r\n")
                             .arg(initString);
    QSaveFile file(path);
    auto toUtf16 = QStringEncoder(QStringEncoder::Utf16LE);
    // The mark goes first so that decode recognises the file as UTF-16LE when it is read back.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += toUtf16(text);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves the previous file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(path, QStringLiteral("无法写入（%1）").arg(file.errorString()));
}

} // namespace

void writeDefaultDataLink(const QString& path) {
    writeLinkLine(
        path, QStringLiteral("Provider=QSQLITE;Data Source=%1").arg(QLatin1String(kDefaultDatabaseFileName)));
}

QString dataLinkInitString(const DataLink& link, const QString& linkFilePath) {
    QString source;
    if (link.isEmbedded()) {
        const QDir folder = QFileInfo(linkFilePath).absoluteDir();
        // Example: with the link file in /opt/app, /opt/app/data/x.db becomes "data/x.db";
        // /srv/x.db would give "../../srv/x.db", which starts with "..", so the absolute path is
        // kept. A relative path that still comes back absolute is kept absolute as well.
        const QString relative = folder.relativeFilePath(link.databasePath);
        source = relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute()
                     ? QDir::cleanPath(link.databasePath)
                     : relative;
    } else {
        source = QStringLiteral("%1:%2/%3").arg(link.host).arg(link.port).arg(link.databaseName);
    }
    const struct {
        const QString& value;
        const char* what;
    } parts[] = {{source, "数据源"}, {link.userName, "用户名"}, {link.password, "密码"}};
    // parseDataLink splits the line at ';', so a value holding one could not be read back as
    // written.
    for (const auto& part : parts)
        if (part.value.contains(u';'))
            fail(linkFilePath,
                 QStringLiteral("%1中有分号，数据连接文件无法保存分号").arg(QString::fromUtf8(part.what)));
    if (link.isEmbedded())
        return QStringLiteral("Provider=QSQLITE;Data Source=%1").arg(source);
    QString line = QStringLiteral("Provider=QPSQL;Data Source=%1").arg(source);
    // Empty user name and password are left out; reading such a line leaves them empty too.
    if (!link.userName.isEmpty())
        line += QStringLiteral(";User ID=") + link.userName;
    if (!link.password.isEmpty())
        line += QStringLiteral(";Password=") + link.password;
    return line;
}

void writeDataLink(const QString& path, const DataLink& link) {
    writeLinkLine(path, dataLinkInitString(link, path));
}

DataLink loadOrCreateDataLink(const QString& programFolder) {
    const QString path = dataLinkPath(programFolder);
    // Only a missing file gets the default; a file that exists but is broken is not overwritten,
    // and readDataLink throws for it.
    if (!QFileInfo::exists(path))
        writeDefaultDataLink(path);
    return readDataLink(path);
}

} // namespace qv
