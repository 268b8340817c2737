/*
 * Tests the database schema on each engine: every table and view is queryable, columns have the
 * expected defaults, delivered rows are seeded once, ledger balance rows are unique, and older
 * databases are upgraded in place. makeFirstVersion strips a fresh database back to version 1 so
 * ensureSchema's upgrade steps can be run and checked, including data kept across them. Newer,
 * foreign or non-database files are refused and left untouched. The last tests cover opening
 * SQLite files and reaching an unreachable server.
 */
#include "core/businesscontrols.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace qv::test {
namespace {

using SchemaTest = EngineTest;

TEST_P(SchemaTest, EveryTableAndViewAnswersASelect) {
    // Collects every table, the views for this engine, and the version table; each must answer
    // SELECT *.
    QStringList names;
    for (const auto& t : schema::tables())
        names << t.name;
    const SqlEngine engine = engineOf(db());
    for (const auto& v : schema::views(engine))
        names << v.name;
    names << "SchemaVersion";
    for (const QString& name : names)
        EXPECT_NO_THROW(runSql(db(), "SELECT * FROM " + name)) << name.toStdString();
    EXPECT_EQ(schema::views(engine).size(), 8);
}

TEST_P(SchemaTest, ColumnsAreReadableByTheirNamesInAnyCase) {
    // Only BillNo is given, so every other checked value below comes from a column default.
    runSql(db(), "INSERT INTO CRBillM (BillNo) VALUES ('FH2026121200010001')");
    QSqlQuery q = runSql(db(), "SELECT * FROM CRBillM");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().value("BillNo").toString(), "FH2026121200010001");
    // The lower-case name must read the same field as the declared name.
    EXPECT_EQ(q.record().value("billno").toString(), "FH2026121200010001");
    // A new bill starts unposted and a new line with the discount factor 1.
    EXPECT_EQ(q.record().value("PostFlag").toString(), "未记帐");
    EXPECT_FALSE(q.record().value("XKFlag").toBool());
    runSql(db(), "INSERT INTO CRBillD (BillNo, Goods_no, Qty) VALUES ('FH2026121200010001', 'G1', 2)");
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT ZheKou FROM CRBillD").toDouble(), 1.0);
}

// A new database holds one operator, 0001, with an empty password and every right switched on,
// plus one company row whose three print counts default to 7.
TEST_P(SchemaTest, DeliveredRows) {
    QSqlQuery user = runSql(db(), "SELECT * FROM Users");
    ASSERT_TRUE(user.next());
    const QSqlRecord row = user.record();
    EXPECT_EQ(row.value("UserId").toString(), "0001");
    EXPECT_EQ(row.value("User_name").toString(), "系统管理员");
    EXPECT_EQ(row.value("PSWord").toString(), "");
    for (const QString& right : schema::rightsColumns())
        EXPECT_TRUE(row.value(right).toBool()) << right.toStdString();
    // Exactly one operator is seeded.
    EXPECT_FALSE(user.next());

    QSqlQuery company = runSql(db(), "SELECT * FROM DanWei");
    ASSERT_TRUE(company.next());
    EXPECT_EQ(company.record().value("单位编码").toString(), "0001");
    for (const char* column : {"FHPrintCount", "CGPrintCount", "CKPrintCount"})
        EXPECT_EQ(company.record().value(column).toInt(), 7) << column;
}

TEST_P(SchemaTest, OpeningAgainChangesNothing) {
    runSql(db(), "UPDATE DanWei SET 单位名称 = '青禾贸易'");
    // Opening a second data module runs schema setup again; it must neither add operators nor
    // overwrite the changed company name.
    auto again = database().open();
    EXPECT_EQ(sqlScalar(again->cntRemote(), "SELECT count(*) FROM Users").toInt(), 1);
    EXPECT_EQ(again->GetCompanyInfo("cDeptID"), "青禾贸易");
    EXPECT_EQ(sqlScalar(again->cntRemote(), "SELECT Version FROM SchemaVersion").toInt(),
              schema::latestVersion());
}

// The fixed BillNo 当前余额 marks the current balance row: only one may exist per key. Rows with
// distinct bill numbers for the same goods and stock are allowed.
TEST_P(SchemaTest, OneBalanceRowPerLedgerKey) {
    const QString insert = "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty) "
                           "VALUES (:bill, 'G1', '0001', 1, 1)";
    runSql(db(), insert, {{"bill", "当前余额"}});
    runSql(db(), insert, {{"bill", "CG2026121200010001"}});
    runSql(db(), insert, {{"bill", "CG2026121200010002"}});
    EXPECT_THROW(runSql(db(), insert, {{"bill", "当前余额"}}), DbError);

    const QString partner =
        "INSERT INTO %1 (BillNo, Cust_No, 期初余额, 期末余额) VALUES ('当前余额', 'C1', 0, 0)";
    // The receivable and payable ledgers keep the same rule per customer.
    for (const char* ledger : {"YingShouZKMXZ", "YingFuZKMXZ"}) {
        runSql(db(), partner.arg(ledger));
        EXPECT_THROW(runSql(db(), partner.arg(ledger)), DbError) << ledger;
    }
}

// Turns the test's fresh database into one of the first version: what every
// later step adds is taken away again, and the version set back to 1.
void makeFirstVersion(const QSqlDatabase& db) {
    // Postgres has one change trigger per watched table; the other engines have one per insert,
    // delete and update. All are dropped before the table they write to.
    const SqlEngine engine = engineOf(db);
    for (const schema::WatchedTable& t : schema::watchedTables()) {
        const QString key = t.table.toLower();
        if (engine == SqlEngine::Postgres) {
            execDirect(db, "DROP TRIGGER trg_" + key + "_changes ON " + t.table);
            continue;
        }
        for (const char* event : {"insert", "delete", "update"})
            execDirect(db, "DROP TRIGGER trg_" + key + "_" + QString::fromLatin1(event));
    }
    execDirect(db, "DROP TABLE MasterChanges");
    for (const char* column : {"NegStockCtl", "CreditCtl", "CloseDate"})
        execDirect(db, "ALTER TABLE DanWei DROP COLUMN " + QString::fromLatin1(column));
    execDirect(db, "ALTER TABLE Cust DROP COLUMN CreditLimit");
    for (const char* table : {"AutoBackup", "AutoBackupLog", "AutoBackupStation", "ReportLayouts"})
        execDirect(db, "DROP TABLE " + QString::fromLatin1(table));
    execDirect(db, "DROP VIEW View销售统计");
    // Recreates the sales view in the first-version form that calls money_round, so the upgrade
    // must replace it with a view that does not.
    execDirect(db, "CREATE VIEW View销售统计 AS SELECT money_round(Qty) AS Amt FROM CRBillD");
    // With the version at 1, the next ensureSchema runs every later step.
    runSql(db, "UPDATE SchemaVersion SET Version = 1");
}

// A database of the first version: no change counters, views that call the
// program's function. Opening it brings both up to date.
TEST_P(SchemaTest, AFirstVersionDatabaseGetsChangeCountersAndPlainViews) {
    makeFirstVersion(db());

    schema::ensureSchema(db());
    EXPECT_EQ(sqlScalar(db(), "SELECT max(Version) FROM SchemaVersion").toInt(), schema::latestVersion());
    // The upgrade creates the change counter table with 9 rows.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM MasterChanges").toInt(), 9);
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name) VALUES ('G1', '螺丝')");
    runSql(db(), "UPDATE goods SET Goods_name = '螺栓'");
    runSql(db(), "UPDATE goods SET StockSum = 3, AvgPrice = 2"); // a posting: no name changed
    // The insert and the rename each raise the goods counter; the stock and cost update does not,
    // so the counter ends at 2.
    EXPECT_EQ(sqlScalar(db(), "SELECT Counter FROM MasterChanges WHERE TableName = 'goods'").toInt(), 2);
    EXPECT_NO_THROW(runSql(db(), "SELECT YYYYMM, 毛利润 FROM View销售统计"));
    // Automatic backups come on for an upgraded database as for a new one.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM AutoBackup WHERE Enabled = :on", {{"on", true}}).toInt(),
              1);
    EXPECT_NO_THROW(runSql(db(), "SELECT UserId, WindowKey, Layout FROM ReportLayouts"));
}

// A new company and one from before the controls alike: 提醒 for stock and
// credit, nothing closed, no credit limits.
TEST_P(SchemaTest, BusinessControlsDefaultOnAFreshAndAMigratedDatabase) {
    // Shared checks, run first on a fresh database and then again after a downgrade and upgrade.
    const auto expectDefaults = [this] {
        const BusinessControls controls = readBusinessControls(db());
        EXPECT_EQ(controls.negativeStock, ControlLevel::Warn);
        EXPECT_EQ(controls.credit, ControlLevel::Warn);
        EXPECT_FALSE(controls.closingDate.isValid());
        EXPECT_EQ(sqlScalar(db(), "SELECT NegStockCtl FROM DanWei").toString(), "提醒");
        EXPECT_EQ(sqlScalar(db(), "SELECT CreditCtl FROM DanWei").toString(), "提醒");
        EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT CreditLimit FROM Cust WHERE Cust_No = 'K1'").toDouble(), 0);
    };
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K1', '华联商场')");
    expectDefaults();

    runSql(db(), "UPDATE DanWei SET 单位名称 = '青禾贸易'");
    // The company name set just before must survive the downgrade and upgrade.
    makeFirstVersion(db());
    schema::ensureSchema(db());
    expectDefaults();
    EXPECT_EQ(sqlScalar(db(), "SELECT 单位名称 FROM DanWei").toString(), "青禾贸易");
    EXPECT_EQ(sqlScalar(db(), "SELECT Version FROM SchemaVersion").toInt(), schema::latestVersion());
}

// Operators of a database from before the cost and purchase price rights
// keep seeing what they saw; the price levels start empty.
TEST_P(SchemaTest, AnUpgradeGrantsTheCostRightsToEveryOperator) {
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('K1', '华联商场')");
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, Price) VALUES ('G1', '螺丝', 2)");
    // Undoes what the steps after version 5 add, so that rerunning them from 5 recreates each
    // piece.
    execDirect(db(), "DROP INDEX ix_crbillm_cust_bill");
    execDirect(db(), "DROP TABLE CustPrice");
    for (const char* column : {"RetailPrice", "WholesalePrice", "MemberPrice"})
        execDirect(db(), "ALTER TABLE goods DROP COLUMN " + QString::fromLatin1(column));
    execDirect(db(), "ALTER TABLE Cust DROP COLUMN PriceLevel");
    for (const char* column : {"ViewCost", "ViewPurchasePrice"})
        execDirect(db(), "ALTER TABLE Users DROP COLUMN " + QString::fromLatin1(column));
    // A second operator with only N21 switched on, made before the cost rights exist.
    runSql(db(), "INSERT INTO Users (UserId, User_name, N21) VALUES ('0002', '王店员', :on)", {{"on", true}});
    runSql(db(), "UPDATE SchemaVersion SET Version = 5");

    schema::ensureSchema(db());
    // Both existing operators, 0001 and 0002, must come out of the upgrade with both new rights.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM Users WHERE ViewCost = :on AND ViewPurchasePrice = :on2",
                        {{"on", true}, {"on2", true}})
                  .toInt(),
              2);
    EXPECT_EQ(sqlScalar(db(), "SELECT PriceLevel FROM Cust").toString(), "");
    EXPECT_TRUE(sqlScalar(db(), "SELECT WholesalePrice FROM goods").isNull());
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CustPrice").toInt(), 0);
    // An operator made after the upgrade starts without them, as with any right.
    runSql(db(), "INSERT INTO Users (UserId, User_name) VALUES ('0003', '新店员')");
    EXPECT_FALSE(sqlScalar(db(), "SELECT ViewCost FROM Users WHERE UserId = '0003'").toBool());
    // Run again on a database that has it all: nothing fails, nothing doubles.
    runSql(db(), "UPDATE SchemaVersion SET Version = 5");
    // Steps from version 5 run against a database that already has their tables and columns; the
    // rerun must not re-grant the new rights to operator 0003.
    EXPECT_NO_THROW(schema::ensureSchema(db()));
    EXPECT_FALSE(sqlScalar(db(), "SELECT ViewCost FROM Users WHERE UserId = '0003'").toBool());
}

TEST_P(SchemaTest, NewerDatabaseIsRefusedAndLeftAlone) {
    // 999 is above any version this program knows.
    runSql(db(), "UPDATE SchemaVersion SET Version = 999");
    try {
        database().open();
        FAIL() << "a newer database was opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("比本程序新")) << e.message().toStdString();
    }
    // The refused database keeps its version, so the refusal changed nothing.
    EXPECT_EQ(sqlScalar(db(), "SELECT Version FROM SchemaVersion").toInt(), 999);
}

TEST_P(SchemaTest, ForeignDatabaseIsRefusedAndLeftAlone) {
    // Without the version table the database is not recognised as this program's.
    for (const QString& statement : {QStringLiteral("DROP TABLE SchemaVersion")})
        execDirect(db(), statement);
    EXPECT_THROW(database().open(), DbError);
    // No delivered rows were added: the single original operator is still the only one.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM Users").toInt(), 1);
}

QV_INSTANTIATE_FOR_ENGINES(SchemaTest);

TEST(SqliteFile, TextFileIsRefusedAndNotOverwritten) {
    TestDatabase database(Engine::Sqlite);
    const QString file = QDir(database.folder()).filePath("ZoDAVAvo.MDb");
    // Plain text saved under the database file's name.
    const QByteArray content = "这不是数据库，只是一个文本文件。\n";
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(content);
    }
    try {
        database.open();
        FAIL() << "a text file was opened as the database";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("不是有效的数据库文件")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("ZoDAVAvo.MDb")) << e.message().toStdString();
    }
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The file must keep its exact bytes after the refused open.
    EXPECT_EQ(text.readAll(), content);
}

TEST(SqliteFile, MissingFolderIsReported) {
    TestDatabase database(Engine::Sqlite);
    DataLink link = database.link();
    link.databasePath = QDir(database.folder()).filePath("no-such-folder/ZoDAVAvo.MDb");
    try {
        // Constructing the data module opens the connection at once, so the error surfaces from
        // the constructor.
        DmData data(link, "missing-folder");
        FAIL() << "opened a database in a missing folder";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("文件夹不存在")) << e.message().toStdString();
    }
}

TEST(SqliteFile, FirstOpenCreatesTheFileInWalMode) {
    TestDatabase database(Engine::Sqlite);
    auto data = database.open();
    EXPECT_TRUE(QFile::exists(QDir(database.folder()).filePath("ZoDAVAvo.MDb")));
    // The journal mode is read back in lower case so the comparison does not depend on how the
    // engine spells it.
    EXPECT_EQ(sqlScalar(data->cntRemote(), "PRAGMA journal_mode").toString().toLower(), "wal");
}

TEST(ServerLink, UnreachableServerIsReportedWithItsAddress) {
    // Port 1 on the loopback address; the second argument is the link file's path, which the error
    // message must name.
    DataLink link =
        parseDataLink("Provider=QPSQL;Data Source=127.0.0.1:1/nowhere;User ID=x", "/tmp/StockLINK.UDL");
    try {
        DmData data(link, "unreachable");
        FAIL() << "connected to nothing";
    } catch (const DbError& e) {
        // The message names both the target as host:port/database and the link file it came from.
        EXPECT_TRUE(e.message().contains("127.0.0.1:1/nowhere")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("StockLINK.UDL")) << e.message().toStdString();
    }
}

} // namespace
} // namespace qv::test
