/*
 * Tests restoring a PostgreSQL company from custom-format dumps on a live test server, and skips
 * itself when no server is named. The fixture opens a live company marked by stock row L1. It
 * builds dumps of a second company holding D1 at a chosen schema version, made by undoing
 * migrations or by stamping a higher number, and it also builds files that must be refused. Each
 * test drives BackupController, restoreServerDatabase or dumpServerDatabase. It then compares
 * pg_dump plain texts taken before and after, and checks leftover qv_ schemas, rights, scratch
 * files and restore sessions.
 */
#include "core/connection.h"
#include "core/schema.h"
#include "core/sql.h"
#include "maintenance/autobackup.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/servertools.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace qv::test {
namespace {

// Prefix every refusal message must begin with; the reason each case expects follows it in the
// same text.
const QString kNotABackup = "不是有效的备份数据文件，不能恢复，请重新选择备份数据文件!";

// Takes a fresh company back to schema version `version`, as its migrations
// would undo it, newest step first.
void downgrade(const QSqlDatabase& db, int version) {
    // When a migration is added, latestVersion() moves and this assert fails until its undo block
    // is written, so every version case still yields a true older schema.
    ASSERT_EQ(schema::latestVersion(), 15) << "a new migration needs its undo step here";
    // The blocks add up rather than exclude each other. Downgrading to 3 runs every block from "<
    // 15" down to "< 4" and skips "< 3" and "< 2"; downgrading to 1 runs them all.
    if (version < 15) {
        execDirect(db, "DROP INDEX ix_stockmonthsum_period");
        execDirect(db, "DROP INDEX ix_stockyearsum_period");
        execDirect(db, "CREATE INDEX ix_stockmonthsum_ym ON StockMonthSum (YM)");
    }
    // Each pair is the index migration 14 created and the full definition of the index it
    // replaced, which is recreated.
    if (version < 14)
        for (const auto& [made, old] :
             {std::pair{"ix_ckmxz_key_day", "ix_ckmxz_key ON CKMXZ (Goods_no,Stock_no)"},
              std::pair{"ix_yingshou_cust_day", "ix_yingshou_cust ON YingShouZKMXZ (Cust_No)"},
              std::pair{"ix_yingfu_cust_day", "ix_yingfu_cust ON YingFuZKMXZ (Cust_No)"}}) {
            execDirect(db, "DROP INDEX " + QString::fromLatin1(made));
            execDirect(db, "CREATE INDEX " + QString::fromLatin1(old));
        }
    if (version < 13) {
        for (const char* table : {"StockYearSum", "YingShouYearSum", "YingFuYearSum"})
            execDirect(db, "DROP TABLE " + QString::fromLatin1(table));
        execDirect(db, "DROP INDEX ix_crbillm_postflag");
        execDirect(db, "DROP INDEX ix_shoufukbill_postflag");
    }
    if (version < 12)
        execDirect(db, "DROP TABLE GoodsMonthSum");
    if (version < 11) {
        execDirect(db, "DROP INDEX ix_salesdaysum_cust_day");
        execDirect(db, "ALTER TABLE SalesDaySum DROP COLUMN LineCount");
    }
    if (version < 10) {
        execDirect(db, "DROP TABLE GoodsUnit");
        execDirect(db, "DROP INDEX ux_goods_barcode");
        execDirect(db, "ALTER TABLE goods DROP COLUMN BarCode");
        for (const char* column : {"LineUnit", "UnitFactor"})
            execDirect(db, "ALTER TABLE CRBillD DROP COLUMN " + QString::fromLatin1(column));
    }
    if (version < 9) {
        execDirect(db, "DROP INDEX ix_crbillm_cust_bill");
        execDirect(db, "DROP TABLE CustPrice");
        for (const char* column : {"RetailPrice", "WholesalePrice", "MemberPrice"})
            execDirect(db, "ALTER TABLE goods DROP COLUMN " + QString::fromLatin1(column));
        execDirect(db, "ALTER TABLE Cust DROP COLUMN PriceLevel");
        for (const char* column : {"ViewCost", "ViewPurchasePrice"})
            execDirect(db, "ALTER TABLE Users DROP COLUMN " + QString::fromLatin1(column));
    }
    // IF EXISTS lets the loop pass over a summary table that is not there.
    if (version < 8)
        for (const schema::SumSource& s : schema::sumSources())
            execDirect(db, "DROP TABLE IF EXISTS " + s.table);
    if (version < 7) {
        execDirect(db, "DROP INDEX ix_crbilld_orderline");
        for (const char* column : {"DueDate", "ExecQty", "OrderLine_ID"})
            execDirect(db, "ALTER TABLE CRBillD DROP COLUMN " + QString::fromLatin1(column));
        for (const char* column : {"DueDate", "CloseMan", "CloseDate"})
            execDirect(db, "ALTER TABLE CRBillM DROP COLUMN " + QString::fromLatin1(column));
        for (const char* column : {"CGDD", "XSDD", "DDZX", "BHJY"})
            execDirect(db, "ALTER TABLE Users DROP COLUMN " + QString::fromLatin1(column));
    }
    if (version < 6)
        for (const char* column : {"KHDZD", "GYSDZD"})
            execDirect(db, "ALTER TABLE Users DROP COLUMN " + QString::fromLatin1(column));
    if (version < 5)
        execDirect(db, "DROP TABLE ReportLayouts");
    if (version < 4)
        for (const char* table : {"AutoBackup", "AutoBackupLog", "AutoBackupStation"})
            execDirect(db, "DROP TABLE " + QString::fromLatin1(table));
    if (version < 3) {
        for (const char* column : {"NegStockCtl", "CreditCtl", "CloseDate"})
            execDirect(db, "ALTER TABLE DanWei DROP COLUMN " + QString::fromLatin1(column));
        execDirect(db, "ALTER TABLE Cust DROP COLUMN CreditLimit");
    }
    if (version < 2) {
        // Each watched table's change trigger is dropped before MasterChanges. The sales view is
        // then recreated in its version-1 form.
        for (const schema::WatchedTable& t : schema::watchedTables())
            execDirect(db, "DROP TRIGGER trg_" + t.table.toLower() + "_changes ON " + t.table);
        execDirect(db, "DROP TABLE MasterChanges");
        execDirect(db, "DROP VIEW View销售统计");
        execDirect(db, "CREATE VIEW View销售统计 AS SELECT money_round(Qty) AS Amt FROM CRBillD");
    }
    // The version is stamped only after every undo step, so the dump carries the matching number.
    runSql(db, "UPDATE SchemaVersion SET Version = :v", {{"v", version}});
}

// Waits up to 120 seconds. A timeout or a non-zero exit is a non-fatal failure that shows stderr,
// and whatever reached stdout is still returned.
QByteArray runTool(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Only host, port and login go here; callers append the database name last.
QStringList serverArguments(const DataLink& link) {
    return {"--host=" + link.host, "--port=" + QString::number(link.port), "--username=" + link.userName};
}

// A custom-format dump made by the server's tool itself, unchecked.
void rawDump(const DataLink& link, const QString& target) {
    runTool("pg_dump", serverArguments(link) << "--format=custom"
                                             << "--file=" + target << link.databaseName);
}

// The whole database as SQL text: equal texts, equal databases. The random
// key of psql's restricted mode differs from run to run.
QString plainDump(const DataLink& link) {
    // Lines are split on '\n' and rejoined with it, so two dumps compare as whole strings once the
    // restrict lines are dropped.
    QStringList lines;
    for (const QByteArray& line :
         runTool("pg_dump", serverArguments(link) << "--format=plain" << link.databaseName).split('\n'))
        if (!line.startsWith("\\restrict") && !line.startsWith("\\unrestrict"))
            lines << QString::fromUtf8(line);
    return lines.join('\n');
}

class ServerRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so no database is made and the test body does not run.
        if (testServer().isEmpty())
            GTEST_SKIP() << "QUORVEL_TEST_PG names no PostgreSQL server";
        live_ = std::make_unique<TestDatabase>(Engine::Postgres);
        data_ = live_->open();
        // L1 marks the live data: a restore that replaced it leaves only the dump's D1.
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('L1', '现在的仓库')");
    }
    void TearDown() override {
        // The data module is released before the test database it is connected to.
        data_.reset();
        live_.reset();
    }

    QSqlDatabase db() { return data_->cntRemote(); }
    DataLink link() const { return live_->link(); }

    // A dump of another company at schema `version` (latestVersion() + 1: a
    // newer program's), holding the stock row "D1".
    QString dumpOfVersion(int version) {
        // The version is the file name's suffix, so each version's dump is a separate file in
        // files_.
        const QString target = files_.filePath(QStringLiteral("ZoDAVAvo2026010100%1.backup").arg(version));
        TestDatabase source(Engine::Postgres);
        // QUORVEL_HOME is pointed at the live company's folder while the second company is opened.
        qputenv("QUORVEL_HOME", live_->folder().toUtf8());
        {
            // The block ends the source company's data module before pg_dump reads the database.
            auto company = source.open();
            const QSqlDatabase sdb = company->cntRemote();
            runSql(sdb, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('D1', '备份里的仓库')");
            runSql(sdb, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('C1', '备份里的客户')");
            // A "newer" dump keeps today's tables and raises only the stamped number.
            if (version > schema::latestVersion())
                runSql(sdb, "UPDATE SchemaVersion SET Version = :v", {{"v", version}});
            else
                downgrade(sdb, version);
        }
        rawDump(source.link(), target);
        return target;
    }
    QString anotherProgramsDump() {
        const QString target = files_.filePath("ZoDAVAvo202601010099.backup");
        TestDatabase source(Engine::Postgres);
        qputenv("QUORVEL_HOME", live_->folder().toUtf8());
        {
            // A bare connection makes no company tables, so the dump has a SchemaVersion table and
            // nothing else of this program's.
            const QSqlDatabase sdb = openConnection(source.link(), "another-program");
            execDirect(sdb, "CREATE TABLE ledger (id INTEGER, amount NUMERIC)");
            execDirect(sdb, "CREATE TABLE SchemaVersion (Version INTEGER)");
        }
        // The named connection is closed before pg_dump runs against that database.
        closeConnection("another-program");
        rawDump(source.link(), target);
        return target;
    }
    QString textFile() {
        const QString target = files_.filePath("ZoDAVAvo202601010098.backup");
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain SQL text, which is not in the tool's custom format.
        file.write("-- SQL, not a dump of the server's tool\nSELECT 1;\n");
        return target;
    }
    QString truncatedDump() {
        // Reuses a latest-version dump and cuts the same file in place.
        const QString whole = dumpOfVersion(schema::latestVersion());
        QFile file(whole);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        // The table of contents stays whole; the last data block is cut.
        EXPECT_TRUE(file.resize(file.size() - 64));
        return whole;
    }
    int leftoverSchemas() {
        // Counts schemas whose names begin with "qv_" (the underscore is escaped so LIKE takes it
        // literally). Anything above 0 means a restore left a staging schema behind.
        return sqlScalar(db(), "SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'qv\\_%'").toInt();
    }
    QStringList stockNames() {
        QStringList names;
        QSqlQuery q = runSql(db(), "SELECT Stock_no FROM stockCode ORDER BY Stock_no");
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    std::unique_ptr<TestDatabase> live_;
    std::unique_ptr<DmData> data_;
    QTemporaryDir files_;
    // Records each text shown and gives the configured answer to questions.
    RecordingDialogs dialogs;
};

// Every earlier version's dump arrives upgraded; a newer one, another
// program's, a text file and a cut dump leave the live company as it was.
TEST_F(ServerRestoreTest, EachKindOfDumpIsRestoredWholeOrNotAtAll) {
    struct Case {
        const char* name;
        std::function<QString()> file;
        // The text the refusal message must contain.
        const char* refusal; // empty: restores
    };
    const int latest = schema::latestVersion();
    std::vector<Case> cases;
    // One restorable case per schema version from 1 to latest. With latest 15 that is 15 cases,
    // followed by the four refusals.
    for (int version = 1; version <= latest; ++version)
        cases.push_back({"version", [this, version] { return dumpOfVersion(version); }, ""});
    cases.push_back({"newer", [&] { return dumpOfVersion(latest + 1); }, "比本程序新"});
    cases.push_back({"another program", [this] { return anotherProgramsDump(); }, "没有本系统的数据"});
    cases.push_back({"text file", [this] { return textFile(); }, "不是有效的数据库备份文件"});
    cases.push_back({"truncated", [this] { return truncatedDump(); }, "不完整或已损坏"});

    // Numbers every case in order, refusals included, so the trace reads for example "newer 16"
    // when latest is 15.
    int version = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + " " + std::to_string(++version);
        SCOPED_TRACE(name);
        // A successful case leaves only D1, so L1 goes back in before the next case's snapshot is
        // taken.
        if (!stockNames().contains("L1"))
            runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('L1', '现在的仓库')");
        const QString file = c.file();
        // The snapshot follows c.file(), because building a dump opens and fills another database,
        // not the live one.
        const QString before = plainDump(link());
        dialogs.clear();
        // Says yes to the controller's confirmation, so a refusal can come only from its check of
        // the file.
        dialogs.answer(true);
        const bool restored = BackupController(*data_, dialogs).restore(file).ok();
        // Checked for both outcomes: no staging schema may remain after a success or after a
        // refusal.
        EXPECT_EQ(leftoverSchemas(), 0);
        if (QString(c.refusal).isEmpty()) {
            EXPECT_TRUE(restored);
            EXPECT_EQ(dialogs.texts().last(), "数据恢复成功!");
            EXPECT_EQ(stockNames(), QStringList{"D1"});
            // The program starts on it: the data module opens it and every
            // table of today's schema is there.
            auto started = live_->open();
            const QSqlDatabase sdb = started->cntRemote();
            EXPECT_EQ(sqlScalar(sdb, "SELECT Version FROM SchemaVersion").toInt(), latest);
            EXPECT_EQ(sqlScalar(sdb, "SELECT Cust_Name FROM Cust").toString(), "备份里的客户");
            EXPECT_EQ(sqlScalar(sdb, "SELECT CreditLimit FROM Cust").toDouble(), 0);
            EXPECT_EQ(sqlScalar(sdb, "SELECT count(*) FROM AutoBackup").toInt(), 1);
            EXPECT_EQ(sqlScalar(sdb, "SELECT count(*) FROM ReportLayouts").toInt(), 0);
            // A restorable case ends here; the checks below are for refusals.
            continue;
        }
        EXPECT_FALSE(restored);
        EXPECT_TRUE(dialogs.texts().last().startsWith(kNotABackup)) << dialogs.texts().last().toStdString();
        EXPECT_TRUE(dialogs.texts().last().contains(c.refusal)) << dialogs.texts().last().toStdString();
        EXPECT_EQ(plainDump(link()), before);

        // The restore itself, without the check before it, changes nothing
        // either.
        const StepResult direct = restoreServerDatabase(link(), file);
        EXPECT_EQ(direct.outcome, StepResult::Outcome::Failed) << direct.detail.toStdString();
        EXPECT_FALSE(direct.liveChanged);
        EXPECT_TRUE(stepMessage("恢复", direct).startsWith("恢复失败，当前数据没有改变："))
            << direct.detail.toStdString();
        EXPECT_EQ(plainDump(link()), before);
        EXPECT_EQ(leftoverSchemas(), 0);
    }
}

// The restored schema takes the live one's owner and grants, open
// connections of the program go on with the restored data, and the copy of
// what was there goes where the automatic backups go (the program folder of
// an installation is read-only).
TEST_F(ServerRestoreTest, ARestoreKeepsTheSchemasRightsAndTheOpenConnections) {
    // A version-1 dump, so the restore runs every upgrade step.
    const QString file = dumpOfVersion(1);
    // Owner name and ACL text of the public schema; the ACL is coalesced to '' so a schema without
    // grants still compares.
    const auto schemaRights = [&] {
        return sqlScalar(db(), "SELECT pg_get_userbyid(nspowner) || ' ' || coalesce(nspacl::text, '') "
                               "FROM pg_namespace WHERE nspname = 'public'")
            .toString();
    };
    const QString rights = schemaRights();
    // A second connection opened before the restore. It must read D1 afterwards without being
    // reopened.
    auto window = data_->newOwnConnection();
    window->OpenOwnConnection(false);
    EXPECT_EQ(sqlScalar(window->database(), "SELECT Stock_no FROM stockCode").toString(), "L1");

    dialogs.answer(true);
    ASSERT_TRUE(BackupController(*data_, dialogs).restore(file).ok())
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(schemaRights(), rights);
    EXPECT_EQ(sqlScalar(window->database(), "SELECT Stock_no FROM stockCode").toString(), "D1");

    // The copy of the replaced data lands in the auto-backup folder. Exactly one backup-named file
    // is there, and serverDumpRefusal accepts it by returning an empty text.
    const QString folder = autoBackupFolder(link(), loadAutoBackupSettings(db()));
    const QStringList copies = QDir(folder).entryList({"ZoDAVAvo*.backup"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(serverDumpRefusal(link(), QDir(folder).filePath(copies.first())).isEmpty());
}

// An installation's login owns its database but is no superuser: it may
// restore. A login that only works in the database may not, and is told so
// before anything changes.
TEST_F(ServerRestoreTest, OnlyTheDatabasesOwnerMayRestore) {
    const QString dump = dumpOfVersion(2);
    // Roles belong to the whole cluster, so they are created only when a previous run has not left
    // them.
    execDirect(db(), "DO $$ BEGIN "
                     "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'qv_test_owner') THEN "
                     "CREATE ROLE qv_test_owner LOGIN; END IF; "
                     "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'qv_test_clerk') THEN "
                     "CREATE ROLE qv_test_clerk LOGIN; END IF; END $$");
    // The process id keeps concurrent runs from sharing one database name.
    const QString name = QStringLiteral("qvt_owner_%1").arg(QCoreApplication::applicationPid());
    // FORCE also ends any sessions a failed earlier run left on the database.
    execDirect(db(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    execDirect(db(), "CREATE DATABASE " + name + " OWNER qv_test_owner TEMPLATE template0 ENCODING 'UTF8'");
    // Builds a connection string for the named login on the test database, with no password.
    const auto linkAs = [&](const char* user) {
        return parseDataLink(
            QStringLiteral("Provider=QPSQL;Data Source=%1/%2;User ID=%3").arg(testServer(), name, user),
            "(test)");
    };
    {
        // Opening through the data module gives the new database the company's tables; O1 goes
        // into them.
        DmData owned(linkAs("qv_test_owner"), "owner-main");
        runSql(owned.cntRemote(),
               "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('O1', '所有者的仓库')");
        // The clerk gets full rights on the tables but does not own the database.
        for (const char* grant : {"GRANT USAGE ON SCHEMA public TO qv_test_clerk",
                                  "GRANT ALL ON ALL TABLES IN SCHEMA public TO qv_test_clerk"})
            execDirect(owned.cntRemote(), grant);
        const QString before = plainDump(linkAs("qv_test_owner"));

        // The clerk is refused before anything changes. The owner's plain dump stays equal to the
        // snapshot, and the message names the login and the database.
        const StepResult clerk = restoreServerDatabase(linkAs("qv_test_clerk"), dump);
        EXPECT_EQ(clerk.outcome, StepResult::Outcome::Refused) << clerk.detail.toStdString();
        EXPECT_EQ(stepMessage("恢复", clerk),
                  "不能恢复：恢复需要数据库所有者的权限，当前登录用户“qv_test_clerk”不是数据库“" + name +
                      "”的所有者");
        EXPECT_EQ(plainDump(linkAs("qv_test_owner")), before);

        // The owner's restore succeeds, upgrades the data to the latest version, and the owner's
        // open connection sees D1.
        const StepResult owner = restoreServerDatabase(linkAs("qv_test_owner"), dump);
        EXPECT_TRUE(owner.ok()) << owner.detail.toStdString();
        EXPECT_TRUE(owner.liveChanged);
        EXPECT_EQ(sqlScalar(owned.cntRemote(), "SELECT Stock_no FROM stockCode").toString(), "D1");
        EXPECT_EQ(sqlScalar(owned.cntRemote(), "SELECT Version FROM SchemaVersion").toInt(),
                  schema::latestVersion());
    }
    // The connection name is closed after the DmData scope ends, and only then is the database
    // dropped.
    closeConnection("owner-main");
    execDirect(db(), "DROP DATABASE " + name + " WITH (FORCE)");
}

// A dump that is stopped, by the operator or by the time limit, leaves no
// file behind; a restore that is stopped leaves the live company as it was.
TEST_F(ServerRestoreTest, AStoppedDumpOrRestoreIsNeverASuccess) {
    const QString dump = dumpOfVersion(schema::latestVersion());
    const QString before = plainDump(link());
    // Shared between the third case's progress callback, which sets it, and its cancel check,
    // which reads it.
    CancelFlag whenLoaded;
    struct Case {
        const char* name;
        StepControl run;
        StepResult::Outcome outcome;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"cancelled at once",
         {{}, [] { return true; }},
         StepResult::Outcome::Cancelled,
         "已取消，当前数据没有改变"},
        {"time limit", {{}, {}, QDeadlineTimer(1)}, StepResult::Outcome::Failed, "仍未完成，已中止"},
        {"cancelled once loaded",
         {[&](qint64 done, qint64 total) {
              // total > 0 keeps a 0-of-0 report, for which done == total as well, from cancelling
              // before any data has loaded.
              if (total > 0 && done == total)
                  whenLoaded.cancel();
          },
          whenLoaded.check()},
         StepResult::Outcome::Cancelled,
         "已取消，当前数据没有改变"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const StepResult dumped =
            dumpServerDatabase(link(), folder.filePath("ZoDAVAvo202601010000.backup"), c.run);
        // The third case's dump runs but its result is not checked; only its restore is.
        if (std::string(c.name) != "cancelled once loaded") {
            EXPECT_EQ(dumped.outcome, c.outcome);
            EXPECT_TRUE(stepMessage("备份", dumped).contains(c.message))
                << stepMessage("备份", dumped).toStdString();
            // Hidden files are listed too, so a scratch file left behind would fail the case.
            EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }

        const StepResult restored = restoreServerDatabase(link(), dump, c.run);
        EXPECT_EQ(restored.outcome, c.outcome) << restored.detail.toStdString();
        EXPECT_FALSE(restored.liveChanged);
        EXPECT_TRUE(stepMessage("恢复", restored).contains(c.message))
            << stepMessage("恢复", restored).toStdString();
        EXPECT_EQ(plainDump(link()), before);
        EXPECT_EQ(leftoverSchemas(), 0);
        // The killed psql's session is gone too, so nothing holds a lock. The
        // server ends a backend shortly after its client went away: allow it
        // a moment on a loaded machine.
        const auto restoreSessions = [&] {
            return sqlScalar(db(),
                             "SELECT count(*) FROM pg_stat_activity WHERE application_name LIKE '%-restore%'")
                .toInt();
        };
        // Polls every 50 ms for up to 5 seconds, then requires that no session whose application
        // name contains "-restore" remains.
        QDeadlineTimer grace(5000);
        while (restoreSessions() > 0 && !grace.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(restoreSessions(), 0);
    }
}

// The file being written carries this process's id and no backup's name, so
// that a dump killed halfway, or one of another workstation into the same
// folder, is never taken for a backup.
TEST_F(ServerRestoreTest, ADumpIsWrittenUnderAScratchNameAndCountsItsBytes) {
    QTemporaryDir folder;
    const QString target = folder.filePath("ZoDAVAvo202601010000.backup");
    QStringList seen;
    qint64 bytes = 0;
    StepControl run;
    // At each report the callback keeps the largest byte count and lists the folder, so every name
    // the dump wrote under appears in seen.
    run.progress = [&](qint64 done, qint64) {
        bytes = qMax(bytes, done);
        seen << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    };
    const StepResult dumped = dumpServerDatabase(link(), target, run);
    ASSERT_TRUE(dumped.ok()) << dumped.detail.toStdString();
    EXPECT_EQ(dumped.file, target);
    ASSERT_FALSE(seen.isEmpty());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const QString& name : std::as_const(seen)) {
        // While the dump runs, no file name has the backup prefix, and each name carries
        // "-<pid>-".
        EXPECT_FALSE(name.startsWith("ZoDAVAvo")) << name.toStdString();
        EXPECT_TRUE(name.contains("-" + pid + "-")) << name.toStdString();
    }
    EXPECT_GT(bytes, 0);
    // Once the dump is done, only the final backup name remains, and serverDumpRefusal accepts
    // that file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"ZoDAVAvo202601010000.backup"});
    EXPECT_TRUE(serverDumpRefusal(link(), target).isEmpty());
}

} // namespace
} // namespace qv::test
