#include "maintenance/servertools.h"

#include "core/errors.h"
#include "core/schema.h"
#include "maintenance/sqlitefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

namespace {

constexpr int kToolTimeoutMs = 30 * 60 * 1000;
const QString kClientPackage = QStringLiteral("postgresql-client-15");

QString findTool(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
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
    QStringList args = {QStringLiteral("--host=%1").arg(link.host),
                        QStringLiteral("--port=%1").arg(link.port), QStringLiteral("--no-password")};
    if (!link.userName.isEmpty())
        args << QStringLiteral("--username=%1").arg(link.userName);
    return args;
}

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

ToolResult runTool(const DataLink& link, const QString& name, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!link.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), link.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(env);
    process.start(findTool(name), args);
    if (!process.waitForStarted())
        throw Error(QStringLiteral("无法运行 %1：%2").arg(name, process.errorString()));
    process.waitForFinished(kToolTimeoutMs);
    ToolResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

} // namespace

void serverDump(const DataLink& link, const QString& target) {
    const QString scratch =
        QFileInfo(target).absoluteDir().filePath(QStringLiteral("~%1.tmp").arg(QFileInfo(target).fileName()));
    QFile::remove(scratch);
    const ToolResult dump =
        runTool(link, QStringLiteral("pg_dump"),
                connectionArguments(link) << QStringLiteral("--format=custom")
                                          << QStringLiteral("--file=%1").arg(scratch) << link.databaseName);
    if (dump.exitCode != 0) {
        QFile::remove(scratch);
        throw Error(QStringLiteral("备份失败：%1").arg(dump.errors));
    }
    const QString refusal = serverDumpRefusal(link, scratch);
    if (!refusal.isEmpty()) {
        QFile::remove(scratch);
        throw Error(QStringLiteral("备份文件未通过检查：%1").arg(refusal));
    }
    renameOver(scratch, target);
}

QString serverDumpRefusal(const DataLink& link, const QString& dump) {
    const ToolResult list = runTool(link, QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump});
    if (list.exitCode != 0)
        return QStringLiteral("不是有效的数据库备份文件（%1）").arg(list.errors);
    // Reading every block finds a file cut short behind an intact table of
    // contents.
    const ToolResult whole =
        runTool(link, QStringLiteral("pg_restore"), {QStringLiteral("--file=/dev/null"), dump});
    if (whole.exitCode != 0)
        return QStringLiteral("备份文件不完整或已损坏（%1）").arg(whole.errors);
    if (!list.output.contains(" TABLE public schemaversion ") &&
        !list.output.contains(" TABLE DATA public schemaversion "))
        return QStringLiteral("备份文件中没有本系统的数据");
    const ToolResult version =
        runTool(link, QStringLiteral("pg_restore"),
                {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"),
                 QStringLiteral("--file=-"), dump});
    const QList<QByteArray> lines = version.output.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("COPY public.schemaversion"))
            continue;
        const int found = lines[i + 1].trimmed().toInt();
        if (found < 1)
            return QStringLiteral("备份文件中没有本系统的数据");
        if (found > schema::latestVersion())
            return QStringLiteral("备份数据的版本（%1）比本程序新（%2），请使用新版本的程序。")
                .arg(found)
                .arg(schema::latestVersion());
        return {};
    }
    return QStringLiteral("备份文件中没有本系统的数据");
}

void serverRestore(const DataLink& link, const QString& dump) {
    const ToolResult restore =
        runTool(link, QStringLiteral("pg_restore"),
                connectionArguments(link) << QStringLiteral("--single-transaction")
                                          << QStringLiteral("--clean") << QStringLiteral("--if-exists")
                                          << QStringLiteral("--no-owner") << QStringLiteral("--exit-on-error")
                                          << QStringLiteral("--dbname=%1").arg(link.databaseName) << dump);
    if (restore.exitCode != 0)
        throw Error(QStringLiteral("恢复失败，数据库没有改变：%1").arg(restore.errors));
}

} // namespace qv
