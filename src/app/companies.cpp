/*
 * Keeps the per-user list of opened companies as an INI settings array, newest first, and checks
 * and creates company folders. CompanyList holds only the settings path and rereads the file on
 * every call. remember reads the list, moves one folder to the front and rewrites the whole array
 * through save. createCompany validates what was typed, makes the folder, connects once to the
 * database and only then writes the data link file, so a folder never gets a link that failed to
 * connect.
 */
#include "app/companies.h"

#include "core/connection.h"
#include "core/dmdata.h"
#include "core/errors.h"
#include "core/sql.h"
#include "maintenance/sqlitefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace qv {

namespace {

const QString kGroup = QStringLiteral("companies");

// With an empty path this is the user-scope INI file named companies under Quorvel; with any other
// path it is that file (used by tests).
std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                                       QStringLiteral("companies"));
}

// Folders are compared only after being made absolute and cleaned, so "a/../b" and "b" match, and
// a relative path resolves against the current directory.
QString clean(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Reports only the first problem, in this order: name, folder, an existing data link, a folder
// that is a file, then the fields for the link's kind. Returns empty when all pass.
QString checkTyped(const NewCompany& company) {
    if (company.name.trimmed().isEmpty())
        return QStringLiteral("请输入帐套名称");
    if (company.folder.trimmed().isEmpty())
        return QStringLiteral("请选择帐套文件夹");
    if (QFileInfo::exists(dataLinkPath(company.folder)))
        return QStringLiteral("文件夹“%1”中已有帐套，请用“打开帐套…”打开它").arg(native(company.folder));
    const QFileInfo folder(company.folder);
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("“%1”不是文件夹").arg(native(company.folder));
    if (company.link.isEmbedded()) {
        if (company.link.databasePath.isEmpty())
            return QStringLiteral("请选择数据库文件");
    } else {
        if (company.link.host.trimmed().isEmpty())
            return QStringLiteral("请输入数据库服务器");
        if (company.link.databaseName.trimmed().isEmpty())
            return QStringLiteral("请输入数据库名");
        if (company.link.port <= 0 || company.link.port > 65535)
            return QStringLiteral("端口应在 1 到 65535 之间");
    }
    return {};
}

} // namespace

CompanyList::CompanyList(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

QList<Company> CompanyList::companies() const {
    auto settings = openSettings(settingsFile_);
    QList<Company> list;
    // Entries with an empty folder are skipped, so the result can be shorter than the stored
    // array.
    const int count = settings->beginReadArray(kGroup);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const Company company{settings->value("name").toString(), settings->value("folder").toString()};
        if (!company.folder.isEmpty())
            list << company;
    }
    settings->endArray();
    return list;
}

// The first entry is the one remember put in front, the most recent; nullopt when the list is
// empty.
std::optional<Company> CompanyList::last() const {
    const QList<Company> list = companies();
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// The first entry with the same cleaned folder and a non-empty name wins.
QString CompanyList::nameOf(const QString& folder, const QString& fallbackName) const {
    for (const Company& company : companies())
        if (clean(company.folder) == clean(folder) && !company.name.isEmpty())
            return company.name;
    return fallbackName;
}

void CompanyList::remember(const Company& company) {
    QList<Company> list = companies();
    // Every entry with the same cleaned folder is removed before prepending, so a folder appears
    // at most once; it is stored cleaned.
    list.removeIf([&](const Company& c) { return clean(c.folder) == clean(company.folder); });
    list.prepend({company.name, clean(company.folder)});
    save(list);
}

void CompanyList::save(const QList<Company>& companies) {
    auto settings = openSettings(settingsFile_);
    // The old group is removed first, so a shorter list leaves no stale entries from a longer
    // earlier array; sync writes the file at once.
    settings->remove(kGroup);
    settings->beginWriteArray(kGroup, static_cast<int>(companies.size()));
    for (int i = 0; i < companies.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue("name", companies[i].name);
        settings->setValue("folder", companies[i].folder);
    }
    settings->endArray();
    settings->sync();
}

// Checks in order: a folder was given, it exists, it is a directory, and it holds the data link
// file; the first failure is returned.
QString companyFolderRefusal(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral("没有选择帐套文件夹");
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("帐套文件夹“%1”不存在").arg(native(folder));
    if (!info.isDir())
        return QStringLiteral("“%1”不是文件夹").arg(native(folder));
    if (!QFileInfo::exists(dataLinkPath(folder)))
        return QStringLiteral("文件夹“%1”中没有帐套（缺少数据连接文件 %2）")
            .arg(native(folder), QLatin1String(kDataLinkFileName));
    return {};
}

QString createCompany(const NewCompany& company) {
    const QString typed = checkTyped(company);
    if (!typed.isEmpty())
        return typed;

    const QString folder = clean(company.folder);
    // Recorded before mkpath, so the cleanup below only removes a folder this call created.
    const bool folderIsNew = !QFileInfo::exists(folder);
    if (folderIsNew && !QDir().mkpath(folder))
        return QStringLiteral("无法建立文件夹“%1”").arg(native(folder));
    DataLink link = company.link;
    link.linkFilePath = dataLinkPath(folder);
    // A relative SQLite path is taken relative to the company folder: "data.db" becomes
    // folder/data.db.
    if (link.isEmbedded() && QFileInfo(link.databasePath).isRelative())
        link.databasePath = QDir(folder).absoluteFilePath(link.databasePath);

    QString refusal;
    try {
        dataLinkInitString(link, link.linkFilePath); // a value the file cannot hold is refused first
        { const DmData probe(link, QStringLiteral("qv-new-company")); }
        writeDataLink(link.linkFilePath, link);
    } catch (const std::exception& e) {
        refusal = QStringLiteral("帐套没有建立：%1").arg(errorText(e));
    }
    if (!refusal.isEmpty() && folderIsNew)
        QDir(folder).rmdir(folder); // only when it stayed empty
    return refusal;
}

// For SQLite it asks whether the database file is open elsewhere. For PostgreSQL it counts other
// sessions on the same database whose application name starts with "quorvel-" but does not begin
// with this process's own name. That leaves out both the current session and this program's other
// connections.
QString otherCopyNotice(const DmData& data) {
    const QString notice = QStringLiteral("本帐套已在另一份程序中打开");
    if (data.dataLink().isEmbedded())
        return databaseOpenElsewhere(data.dataLink().databasePath) ? notice : QString();
    const QString own = serverApplicationName();
    const int others = sqlScalar(data.cntRemote(),
                                 "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND pid <> pg_backend_pid() AND application_name LIKE 'quorvel-%' "
                                 "AND left(application_name, :length) <> :own",
                                 {{"length", own.size()}, {"own", own}})
                           .toInt();
    return others > 0 ? notice : QString();
}

} // namespace qv
