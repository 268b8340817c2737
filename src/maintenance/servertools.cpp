/*
 * Runs the PostgreSQL client tools as child processes to dump and restore a server database. A
 * dump goes through pg_dump into a scratch file beside the target, is read back whole by
 * serverDumpRefusal, and only then is renamed over the target. A restore opens a connection of its
 * own and refuses while other client sessions are present or the login does not own the schema. It
 * then pipes pg_restore into psql so the dump lands in a committed stage schema, upgrades and
 * checks that schema through search_path, and swaps it in for "public" in one transaction. One
 * process-wide counter keeps the scratch files, connection names, schema names and tool session
 * names of concurrent runs apart.
 */
#include "maintenance/servertools.h"

#include "core/connection.h"
#include "core/databasefile.h"
#include "core/errors.h"
#include "core/heldconnections.h"
#include "core/schema.h"
#include "core/sql.h"
#include "maintenance/sqlitefiles.h"
#include "maintenance/toolprocess.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <limits>

namespace qv {

namespace {

// Named in the error that findTool throws when a tool is found neither on the PATH nor under the
// server's version folders.
const QString kClientPackage = QStringLiteral("postgresql-client-15");

// Several dumps and restores of one process may run at once (the automatic
// backup's thread and a window): each gets names of its own.
int nextRunNumber() {
    // Shared by every thread of the process; fetchAndAddRelaxed returns the value before the
    // increment, so successive calls yield 1, 2, 3.
    static QAtomicInt counter;
    return counter.fetchAndAddRelaxed(1) + 1;
}

QString findTool(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        // Only reached when the PATH lacks the tool; version folders are tried in reverse name
        // order, so of "15" and "16" the "16" bin folder is searched first.
        const QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql"))
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& version : versions) {
            path = QStandardPaths::findExecutable(
                name, {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version)});
            if (!path.isEmpty())
                break;
        }
    }
    if (path.isEmpty())
        throw Error(QStringLiteral("找不到数据库工具 %1，请先安装软件包 %2").arg(name, kClientPackage));
    return path;
}

QStringList connectionArguments(const DataLink& link) {
    // With --no-password a tool never prompts; the password reaches it through PGPASSWORD instead.
    // An empty user name leaves the tool's default user.
    QStringList args = {QStringLiteral("--host=%1").arg(link.host),
                        QStringLiteral("--port=%1").arg(link.port), QStringLiteral("--no-password")};
    if (!link.userName.isEmpty())
        args << QStringLiteral("--username=%1").arg(link.userName);
    return args;
}

// The tools' sessions carry this process's application name (with a suffix),
// so that they count as this program's own and can be ended by it.
QProcessEnvironment toolEnvironment(const DataLink& link, const QString& applicationName) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!link.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), link.password);
    // A tool that cannot reach the server gives up after 10 seconds rather than hanging until the
    // step's time limit.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // PGAPPNAME becomes the session's application_name: endToolSessions finds a killed tool's
    // session by it, and serverSessionsRefusal counts it as the program's own through its prefix.
    env.insert(QStringLiteral("PGAPPNAME"), applicationName);
    // The progress is read from the tools' own lines.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return env;
}

QString timeLimitText(int timeLimitMs) {
    // For example 90000 ms shows as 1 minute and 45000 ms as 45 seconds; anything under a second
    // still shows 1 second.
    const int minutes = timeLimitMs / 60000;
    return minutes > 0 ? QStringLiteral("%1 分钟").arg(minutes)
                       : QStringLiteral("%1 秒").arg(qMax(1, timeLimitMs / 1000));
}

// How long a tool started now may run: what is left of the step's deadline.
int timeLimitMs(const StepControl& control) {
    // No deadline gives kToolTimeLimitMinutes, 30 × 60 × 1000 = 1800000 ms.
    if (control.deadline.isForever())
        return kToolTimeLimitMinutes * 60 * 1000;
    // The lower bound keeps an expired deadline from giving a zero or negative limit; the upper
    // bound keeps a far deadline within int.
    return int(std::clamp<qint64>(control.deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
}

// Runs one tool whose output is wanted (a listing, a table's data).
ToolOutcome runCapture(const DataLink& link, const QString& name, const QStringList& args,
                       const StepControl& control, QByteArray& output) {
    // No second command and no line callback: the tool's standard output is collected into output,
    // and its time limit is recomputed from the deadline at the moment it starts.
    return runToolPipeline(toolEnvironment(link, serverApplicationName() + QStringLiteral("-tool")),
                           {findTool(name), args}, {}, timeLimitMs(control), {}, control.cancel, &output);
}

// A tool outcome that is not a finish, as a step's result.
StepResult unfinished(const ToolOutcome& outcome, const QString& what, int timeLimitMs) {
    // Finished shares the Failed branch because callers only pass outcomes that are not ok; both
    // report the tool's error text.
    switch (outcome.kind) {
    case ToolOutcome::Kind::Cancelled:
        return StepResult::cancelled();
    case ToolOutcome::Kind::TimedOut:
        return StepResult::failed(
            QStringLiteral("%1超过 %2 仍未完成，已中止").arg(what, timeLimitText(timeLimitMs)));
    case ToolOutcome::Kind::Failed:
    case ToolOutcome::Kind::Finished:
        break;
    }
    return StepResult::failed(QStringLiteral("%1出错（%2）").arg(what, outcome.errors));
}

QString scratchDumpPath(const QString& folder) {
    // Host name, process id and run number keep scratch files apart across workstations sharing a
    // folder, processes on one machine, and concurrent runs in one process.
    return QDir(folder).filePath(QStringLiteral("~quorvel-dump-%1-%2-%3.tmp")
                                     .arg(QSysInfo::machineHostName())
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(nextRunNumber()));
}

int countListedObjects(const QByteArray& listing) {
    // Each line of pg_restore --list that is neither blank nor a ';' comment names one object; the
    // count is the restore's progress total.
    int count = 0;
    for (const QByteArray& line : listing.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(';'))
            ++count;
    return count;
}

// pg_restore --verbose names every object as it writes it out.
bool isProgressLine(const QString& line) {
    // Compiled once; the match relies on LC_MESSAGES=C from toolEnvironment, which keeps
    // pg_restore's lines in English.
    static const QRegularExpression pattern(
        QStringLiteral("^pg_restore: (creating|processing|executing|implied|connecting|dropping) "));
    return pattern.match(line).hasMatch();
}

// The restore's error text holds every verbose progress line too; stripping them leaves only the
// lines that explain the failure.
QString withoutProgressLines(const QString& errors) {
    QStringList kept;
    for (const QString& line : errors.split(u'\n'))
        if (!isProgressLine(line))
            kept << line;
    return kept.join(u'\n').trimmed();
}

// A connection of the restore's own, closed again whatever happens.
class WorkConnection {
public:
    // A numbered name gives each restore its own named connection, so concurrent restores never
    // share one.
    explicit WorkConnection(const DataLink& link)
        : name_(QStringLiteral("server-restore-%1").arg(nextRunNumber())) {
        db_ = openConnection(link, name_);
    }
    ~WorkConnection() {
        // The member handle is released first, so this object holds no copy of the connection
        // while closeConnection ends it.
        db_ = QSqlDatabase();
        closeConnection(name_);
    }
    WorkConnection(const WorkConnection&) = delete;
    WorkConnection& operator=(const WorkConnection&) = delete;
    const QSqlDatabase& db() const { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

void dropSchema(const QSqlDatabase& db, const QString& schema) {
    try {
        // Only logged, never thrown: dropSchema runs on cleanup paths, where an exception would
        // replace the result the caller is about to return.
        execDirect(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    } catch (const Error& e) {
        qWarning("scratch schema %s not dropped: %s", qUtf8Printable(schema), qUtf8Printable(e.message()));
    }
}

// Schemas left by restores that were killed before they could drop them.
void dropLeftoverStages(const QSqlDatabase& db) {
    // The backslashes make the underscores literal, so only names beginning "qv_stage_" match;
    // keep and old schemas exist only inside transactions and never need this.
    QSqlQuery q = runSql(db, "SELECT nspname FROM pg_namespace WHERE nspname LIKE 'qv\\_stage\\_%'");
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : std::as_const(names))
        dropSchema(db, name);
}

// The restore renames the live schema; only its owner may.
QString ownerRefusal(const QSqlDatabase& db) {
    // Both are needed: membership in the role owning "public" to rename it, and CREATE on the
    // database to create the stage schema.
    const bool owner = sqlScalar(db, "SELECT pg_has_role(nspowner, 'USAGE') AND "
                                     "has_database_privilege(current_database(), 'CREATE') "
                                     "FROM pg_namespace WHERE nspname = 'public'")
                           .toBool();
    if (owner)
        return {};
    return QStringLiteral("恢复需要数据库所有者的权限，当前登录用户“%1”不是数据库“%2”的所有者")
        .arg(sqlScalar(db, "SELECT current_user").toString(), db.databaseName());
}

// What the restored schema must hold before it may take the live one's place.
QString stageRefusal(const QSqlDatabase& db) {
    const DatabaseRecognition found = recogniseDatabase(db);
    // The version must equal the latest exactly, because ensureSchema has already upgraded the
    // stage before this check.
    if (found.state != DatabaseState::Ours || found.version != schema::latestVersion())
        return found.state == DatabaseState::Ours ? QStringLiteral("升级后的版本是 %1，不是 %2")
                                                        .arg(found.version)
                                                        .arg(schema::latestVersion())
                                                  : found.refusal();
    // PostgreSQL folds unquoted names to lower case, so names are compared in lower case on both
    // sides.
    QSqlQuery q = runSql(db, "SELECT lower(table_name) FROM information_schema.tables "
                             "WHERE table_schema = current_schema()");
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    QStringList missing;
    // Every table of the schema definition and every PostgreSQL view must exist in the stage; all
    // missing names are listed together.
    for (const schema::Table& t : schema::tables())
        if (!present.contains(t.name.toLower()))
            missing << t.name;
    for (const schema::View& v : schema::views(SqlEngine::Postgres))
        if (!present.contains(v.name.toLower()))
            missing << v.name;
    if (!missing.isEmpty())
        return QStringLiteral("升级后缺少 %1").arg(missing.join(QStringLiteral("、")));
    return {};
}

// In one transaction: the restored schema becomes "public" with the live
// one's owner and grants, and the live one is dropped.
void swapIntoPlace(const QSqlDatabase& db, const QString& stage, const QString& old) {
    Transaction tx(db);
    // The renames need exclusive locks; a session holding one makes this wait at most 30 seconds
    // and then fail, leaving the live schema as it was.
    execDirect(db, QStringLiteral("SET LOCAL lock_timeout = '30s'"));
    // Asked again inside the transaction: another workstation may have connected while the dump
    // was loading.
    const QString busy = serverSessionsRefusal(db);
    if (!busy.isEmpty())
        throw Error(busy);
    // quote_ident makes the role name usable as it is in the ALTER statement below.
    const QString owner =
        sqlScalar(db,
                  "SELECT quote_ident(r.rolname) FROM pg_namespace n JOIN pg_roles r ON r.oid = n.nspowner "
                  "WHERE n.nspname = 'public'")
            .toString();
    QStringList grants;
    // Read before the renames, while "public" still names the live schema; aclexplode gives one
    // row per privilege, grantee 0 stands for PUBLIC, and the owner's own rows are skipped because
    // ownership carries them.
    QSqlQuery acl = runSql(db, "SELECT a.privilege_type, CASE WHEN a.grantee = 0 THEN 'PUBLIC' "
                               "ELSE quote_ident(r.rolname) END "
                               "FROM pg_namespace n, aclexplode(n.nspacl) a LEFT JOIN pg_roles r "
                               "ON r.oid = a.grantee WHERE n.nspname = 'public' AND a.grantee <> n.nspowner");
    while (acl.next())
        grants << QStringLiteral("GRANT %1 ON SCHEMA public TO %2")
                      .arg(acl.value(0).toString(), acl.value(1).toString());
    // The order matters: the live schema moves aside, the stage takes its name, the owner and
    // grants return (the stage was loaded with --no-owner by the login user), and only then is the
    // old schema dropped.
    execDirect(db, QStringLiteral("ALTER SCHEMA public RENAME TO %1").arg(old));
    execDirect(db, QStringLiteral("ALTER SCHEMA %1 RENAME TO public").arg(stage));
    execDirect(db, QStringLiteral("ALTER SCHEMA public OWNER TO %1").arg(owner));
    for (const QString& grant : std::as_const(grants))
        execDirect(db, grant);
    execDirect(db, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(old));
    tx.commit();
}

// Ends the server session of a killed tool at once: the server would
// otherwise go on with its statement until it next reads from the client.
// A session ends a moment after it is told to, and one the tool was still
// opening when it was killed shows up only then: both are waited for, a few
// seconds at the most.
void endToolSessions(const QSqlDatabase& db, const QString& applicationName) {
    // The loop ends the sessions, counts what is left and sleeps 50 ms between rounds, for at most
    // about five seconds.
    constexpr int kWaitMs = 5000;
    QElapsedTimer waited;
    waited.start();
    try {
        while (true) {
            runSql(db,
                   "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = :name",
                   {{"name", applicationName}});
            const int left =
                sqlScalar(db, "SELECT count(*) FROM pg_stat_activity WHERE application_name = :name",
                          {{"name", applicationName}})
                    .toInt();
            if (left == 0 || waited.elapsed() > kWaitMs)
                break;
            QThread::msleep(50);
        }
    } catch (const Error& e) {
        // Only logged: this runs after a failed load, whose own error is the one returned.
        qWarning("restore session not ended: %s", qUtf8Printable(e.message()));
    }
}

StepResult loadAndSwap(const DataLink& link, const QString& dump, const StepControl& control,
                       const QSqlDatabase& db) {
    const int number = nextRunNumber();
    const qint64 pid = QCoreApplication::applicationPid();
    // Stage, keep and old share the process id and run number; only the stage is ever committed,
    // which is why dropLeftoverStages looks only for that prefix.
    const QString stage = QStringLiteral("qv_stage_%1_%2").arg(pid).arg(number);
    const QString keep = QStringLiteral("qv_keep_%1_%2").arg(pid).arg(number);
    const QString old = QStringLiteral("qv_old_%1_%2").arg(pid).arg(number);

    // Used for the pipeline and for the message on a time-out; runCapture computes its own limit
    // when it starts.
    const int limit = timeLimitMs(control);
    QByteArray listing;
    // Listing only the "public" schema gives the same set of objects the restore below writes, so
    // its count is the progress total.
    const ToolOutcome listed =
        runCapture(link, QStringLiteral("pg_restore"),
                   {QStringLiteral("--schema=public"), QStringLiteral("--list"), dump}, control, listing);
    if (!listed.ok())
        return unfinished(listed, QStringLiteral("读取备份文件"), limit);
    const qint64 total = countListedObjects(listing);

    // One psql transaction moves the live schema aside, loads the dump into a
    // new "public", renames that to the stage's name and puts the live schema
    // back: other sessions never see the swap, and what it leaves committed
    // is only the stage. Without its final COMMIT nothing at all remains.
    const QString toolName = serverApplicationName() + QStringLiteral("-restore%1").arg(number);
    // pg_restore writes SQL to its standard output (--file=-) instead of connecting; --no-owner
    // leaves the created objects to the login user.
    const ToolCommand restore = {findTool(QStringLiteral("pg_restore")),
                                 {QStringLiteral("--verbose"), QStringLiteral("--schema=public"),
                                  QStringLiteral("--no-owner"), QStringLiteral("--file=-"), dump}};
    // psql runs its commands and the file in order given: BEGIN and the schema moves, then the SQL
    // on standard input, then the final renames and COMMIT. ON_ERROR_STOP ends it at the first
    // error, so the COMMIT never runs.
    const ToolCommand load = {
        findTool(QStringLiteral("psql")),
        connectionArguments(link)
            << QStringLiteral("--dbname=%1").arg(link.databaseName) << QStringLiteral("--no-psqlrc")
            << QStringLiteral("--quiet") << QStringLiteral("--set=ON_ERROR_STOP=1")
            << QStringLiteral("--command=BEGIN; ALTER SCHEMA public RENAME TO %1; CREATE SCHEMA public")
                   .arg(keep)
            << QStringLiteral("--file=-")
            << QStringLiteral("--command=ALTER SCHEMA public RENAME TO %1; ALTER SCHEMA %2 RENAME TO public; "
                              "COMMIT")
                   .arg(stage, keep)};
    // Verbose lines can outnumber the listed objects (connecting lines, for one), so the shown
    // count is capped at the total: 250 lines against 240 objects shows 240 of 240.
    qint64 done = 0;
    const ToolOutcome loaded = runToolPipeline(
        toolEnvironment(link, toolName), restore, load, limit,
        [&](const QStringList& lines) {
            for (const QString& line : lines)
                if (isProgressLine(line))
                    ++done;
            control.report(qMin(done, total), total);
        },
        control.cancel);
    if (!loaded.ok()) {
        // A killed psql's server session would otherwise keep running its statement, and a stage
        // it managed to commit is dropped.
        endToolSessions(db, toolName);
        dropSchema(db, stage);
        ToolOutcome shown = loaded;
        shown.errors = withoutProgressLines(loaded.errors);
        return unfinished(shown, QStringLiteral("载入备份数据"), limit);
    }

    try {
        // A cancel after the load leaves a committed stage beside the untouched live schema;
        // dropping it leaves nothing behind.
        if (control.cancelled()) {
            dropSchema(db, stage);
            return StepResult::cancelled();
        }
        // With the stage first in search_path, recognition, the upgrade and the checks all act on
        // the stage's unqualified tables, not the live ones.
        execDirect(db, QStringLiteral("SET search_path TO %1").arg(stage));
        const DatabaseRecognition found = recogniseDatabase(db);
        if (found.state != DatabaseState::Ours)
            throw Error(found.state == DatabaseState::EmptyDatabase
                            ? QStringLiteral("备份文件中没有本系统的数据")
                            : found.refusal());
        // Brings the restored data up to the current version while it is still in the stage;
        // stageRefusal then checks the result.
        schema::ensureSchema(db);
        const QString refusal = stageRefusal(db);
        if (!refusal.isEmpty())
            throw Error(QStringLiteral("恢复的数据未通过检查：%1").arg(refusal));
        // Reset before the swap, whose statements name "public" and the stage explicitly.
        execDirect(db, QStringLiteral("RESET search_path"));
        if (control.cancelled()) {
            dropSchema(db, stage);
            return StepResult::cancelled();
        }
        swapIntoPlace(db, stage, old);
    } catch (const Error& e) {
        // Also reset here, so the connection is not left pointing at a schema that is about to be
        // dropped.
        execDirect(db, QStringLiteral("RESET search_path"));
        dropSchema(db, stage);
        return StepResult::failed(e.message());
    }
    return StepResult::done({}, true);
}

} // namespace

StepResult dumpServerDatabase(const DataLink& link, const QString& target, const StepControl& control) {
    try {
        const QFileInfo info(target);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(info.absolutePath()))
            return StepResult::failed(
                QStringLiteral("无法建立文件夹“%1”").arg(QDir::toNativeSeparators(info.absolutePath())));
        const QString scratch = scratchDumpPath(info.absolutePath());
        // A scratch file of the same name left by an earlier run is removed so pg_dump starts
        // fresh.
        QFile::remove(scratch);
        const ToolCommand dump = {findTool(QStringLiteral("pg_dump")),
                                  connectionArguments(link)
                                      << QStringLiteral("--format=custom")
                                      << QStringLiteral("--file=%1").arg(scratch) << link.databaseName};
        const int limit = timeLimitMs(control);
        // Progress is the scratch file's size in bytes with a total of 0, since a dump's final
        // size is not known.
        const ToolOutcome dumped = runToolPipeline(
            toolEnvironment(link, serverApplicationName() + QStringLiteral("-dump")), dump, {}, limit,
            [&](const QStringList&) { control.report(QFileInfo(scratch).size(), 0); }, control.cancel);
        if (!dumped.ok()) {
            QFile::remove(scratch);
            return unfinished(dumped, QStringLiteral("数据库备份工具 pg_dump "), limit);
        }
        // The scratch file is checked before it may replace the target, so a bad dump never
        // overwrites a good one.
        const QString refusal = serverDumpRefusal(link, scratch, control);
        if (!refusal.isEmpty()) {
            QFile::remove(scratch);
            if (control.cancelled())
                return StepResult::cancelled();
            return StepResult::failed(QStringLiteral("备份文件未通过检查：%1").arg(refusal));
        }
        try {
            // On any failure the scratch file is removed and the exception passed on; an Error
            // becomes a failed result below, other exceptions leave this function.
            renameOver(scratch, target);
        } catch (...) {
            QFile::remove(scratch);
            throw;
        }
        return StepResult::done(target);
    } catch (const Error& e) {
        return StepResult::failed(e.message());
    }
}

void serverDump(const DataLink& link, const QString& target) {
    // Called without a control, so the dump has no deadline and runs at most
    // kToolTimeLimitMinutes.
    const StepResult result = dumpServerDatabase(link, target);
    if (!result.ok())
        throw Error(result.detail);
}

QString serverDumpRefusal(const DataLink& link, const QString& dump, const StepControl& control) {
    // A cancel or a time-out becomes its own message; for any other failure it gives empty, and
    // the caller shows the tool's errors instead.
    const auto stopped = [](const ToolOutcome& outcome) -> QString {
        if (outcome.kind == ToolOutcome::Kind::Cancelled)
            return QStringLiteral("已取消");
        if (outcome.kind == ToolOutcome::Kind::TimedOut)
            return QStringLiteral("读取备份文件超时");
        return {};
    };
    QByteArray listing;
    const ToolOutcome list =
        runCapture(link, QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump}, control, listing);
    if (!list.ok())
        return stopped(list).isEmpty() ? QStringLiteral("不是有效的数据库备份文件（%1）").arg(list.errors)
                                       : stopped(list);
    // Reading every block finds a file cut short behind an intact table of
    // contents.
    QByteArray ignored;
    // Writing the whole restore to /dev/null reads every data block; the listing alone reads only
    // the table of contents.
    const ToolOutcome whole = runCapture(link, QStringLiteral("pg_restore"),
                                         {QStringLiteral("--file=/dev/null"), dump}, control, ignored);
    if (!whole.ok())
        return stopped(whole).isEmpty() ? QStringLiteral("备份文件不完整或已损坏（%1）").arg(whole.errors)
                                        : stopped(whole);
    // A table-of-contents line for the data of schemaversion marks a dump of this program's
    // database.
    if (!listing.contains(" TABLE DATA public schemaversion "))
        return QStringLiteral("备份文件中没有本系统的数据");
    QByteArray data;
    const ToolOutcome version =
        runCapture(link, QStringLiteral("pg_restore"),
                   {QStringLiteral("--data-only"), QStringLiteral("--schema=public"),
                    QStringLiteral("--table=schemaversion"), QStringLiteral("--file=-"), dump},
                   control, data);
    if (!version.ok())
        return stopped(version).isEmpty() ? QStringLiteral("备份文件不完整或已损坏（%1）").arg(version.errors)
                                          : stopped(version);
    // Rows of the COPY block run from the line after its header up to the "\." terminator; the
    // highest number is kept, so rows 3, 7 and 12 give 12, and a non-numeric row counts as 0.
    const QList<QByteArray> lines = data.split('\n');
    int found = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("COPY public.schemaversion"))
            continue;
        for (qsizetype j = i + 1; j < lines.size() && lines[j] != "\\."; ++j)
            found = qMax(found, lines[j].trimmed().toInt());
        break;
    }
    // Zero means the table had no row holding a positive version.
    if (found < 1)
        return QStringLiteral("备份文件中没有本系统的数据");
    if (found > schema::latestVersion())
        return QStringLiteral("备份数据的版本（%1）比本程序新（%2），请使用新版本的程序。")
            .arg(found)
            .arg(schema::latestVersion());
    return {};
}

StepResult restoreServerDatabase(const DataLink& link, const QString& dump, const StepControl& control) {
    try {
        // The connection is closed again when this returns or throws.
        WorkConnection work(link);
        // Leftover stages are dropped only after no other client session is connected, so a
        // restore still running elsewhere cannot lose its stage.
        const QString busy = serverSessionsRefusal(work.db());
        if (!busy.isEmpty())
            return StepResult::refused(busy);
        const QString notOwner = ownerRefusal(work.db());
        if (!notOwner.isEmpty())
            return StepResult::refused(notOwner);
        dropLeftoverStages(work.db());
        return loadAndSwap(link, dump, control, work.db());
    } catch (const Error& e) {
        // Everything before the swap's commit leaves the live schema as it
        // was, and the swap is one transaction.
        return StepResult::failed(e.message());
    }
}

void serverRestore(const DataLink& link, const QString& dump) {
    // The dump is fully checked before the restore opens its connection; a refusal or a failed
    // step becomes an Error.
    const QString refusal = serverDumpRefusal(link, dump);
    if (!refusal.isEmpty())
        throw Error(refusal);
    const StepResult result = restoreServerDatabase(link, dump);
    if (!result.ok())
        throw Error(stepMessage(QStringLiteral("恢复"), result));
}

QString serverSessionsRefusal(const QSqlDatabase& db) {
    // The report windows' readers let go as well: what must run alone
    // should not meet even this program's idle sessions.
    releaseHeldConnections();
    // Tool sessions carry this name plus a suffix, so comparing only the first own.size()
    // characters counts "name-tool" and "name-restore3" as the program's own.
    const QString own = serverApplicationName();
    const auto countOthers = [&] {
        return sqlScalar(db,
                         "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND pid <> pg_backend_pid() AND backend_type = 'client backend' "
                         "AND left(coalesce(application_name, ''), :length) <> :own",
                         {{"length", own.size()}, {"own", own}})
            .toInt();
    };
    // A client that has just disconnected (a backup that ended a moment ago)
    // stays listed until its server process has gone: a second is given.
    int others = countOthers();
    QElapsedTimer waited;
    waited.start();
    // Retried every 100 ms for up to one second before the remaining sessions are reported as
    // others.
    while (others > 0 && waited.elapsed() < 1000) {
        QThread::msleep(100);
        // Within a transaction the activity view would show the same rows.
        execDirect(db, QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        others = countOthers();
    }
    if (others == 0)
        return {};
    return QStringLiteral("其他工作站或程序正在使用数据库（%1 个连接），请让其他人员退出系统后再执行")
        .arg(others);
}

} // namespace qv
