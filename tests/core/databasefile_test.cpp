/*
 * Tests how recogniseDatabase and recogniseDatabaseFile classify a database as ours, newer,
 * foreign, empty, missing, damaged or not a database. Reading a SQLite file to classify it must
 * leave its bytes and any WAL unchanged and create no companion files. Several tests build unusual
 * files by hand: pages overwritten, a WAL database from another program, a copy taken while its
 * WAL was live, and a checkpoint half done. The half-done checkpoint is built by reading the WAL
 * header and frame headers. databaseFileNotWritable is checked last for a read-only file and a
 * read-only folder.
 */
#include "core/connection.h"
#include "core/databasefile.h"
#include "core/schema.h"
#include "core/sql.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>

namespace qv::test {
namespace {

using RecogniseDatabaseTest = EngineTest;

TEST_P(RecogniseDatabaseTest, TellsOursNewerAndForeignApart) {
    DatabaseRecognition found = recogniseDatabase(db());
    EXPECT_EQ(found.state, DatabaseState::Ours);
    EXPECT_EQ(found.version, schema::latestVersion());
    EXPECT_TRUE(found.mayOpen());

    // A version above the latest is Newer, and its refusal says so.
    runSql(db(), "UPDATE SchemaVersion SET Version = 999");
    found = recogniseDatabase(db());
    EXPECT_EQ(found.state, DatabaseState::Newer);
    EXPECT_TRUE(found.refusal().contains("比本程序新")) << found.refusal().toStdString();

    // A version table without a row is no version at all.
    runSql(db(), "DELETE FROM SchemaVersion");
    EXPECT_EQ(recogniseDatabase(db()).state, DatabaseState::Foreign);
    execDirect(db(), "DROP TABLE SchemaVersion");
    found = recogniseDatabase(db());
    EXPECT_EQ(found.state, DatabaseState::Foreign);
    EXPECT_FALSE(found.mayOpen());
}

TEST_P(RecogniseDatabaseTest, AnEmptyDatabaseIsOursToFill) {
    TestDatabase fresh(GetParam());
    // For SQLite a fresh TestDatabase is expected to report Missing for its file, while server
    // engines connect to an empty database.
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(recogniseDatabaseFile(fresh.link().databasePath).state, DatabaseState::Missing);
        return;
    }
    // Opened under its own connection name and closed by that name afterwards.
    QSqlDatabase raw = openConnection(fresh.link(), "recognise-empty");
    EXPECT_EQ(recogniseDatabase(raw).state, DatabaseState::EmptyDatabase);
    closeConnection("recognise-empty");
}

QV_INSTANTIATE_FOR_ENGINES(RecogniseDatabaseTest);

class RecogniseFileTest : public ::testing::Test {
protected:
    // One SQLite database per test, in a folder of its own.
    TestDatabase database{Engine::Sqlite};
    QString path() const { return database.link().databasePath; }
    // Opening makes the program create and fill the file; its bytes are read afterwards.
    QByteArray ours() {
        database.open();
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(RecogniseFileTest, OursPassesTheIntegrityCheckAndIsLeftAsItWas) {
    ours();
    const QString before = fileSha256(path());
    // true requests the integrity check as well as recognition.
    const DatabaseRecognition found = recogniseDatabaseFile(path(), true);
    EXPECT_EQ(found.state, DatabaseState::Ours) << found.detail.toStdString();
    EXPECT_EQ(fileSha256(path()), before);
    // The check must not leave a companion file behind.
    EXPECT_TRUE(QDir(database.folder()).entryList({"ZoDAVAvo.MDb-*"}).isEmpty());
}

TEST_F(RecogniseFileTest, DamagedPagesFailTheIntegrityCheck) {
    // 8192 bytes from the middle are overwritten, byte i taking the low 8 bits of i*7.
    QByteArray bytes = ours();
    // Scribble over the middle pages, as a disk fault would.
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeFileBytes(path(), bytes);
    const DatabaseRecognition found = recogniseDatabaseFile(path(), true);
    EXPECT_FALSE(found.mayOpen());
    // Depending on what the overwritten bytes hit, either state is accepted as long as opening is
    // refused with a message.
    EXPECT_TRUE(found.state == DatabaseState::Damaged || found.state == DatabaseState::NotADatabase);
    EXPECT_FALSE(found.refusal().isEmpty());
}

TEST_F(RecogniseFileTest, AWalDatabaseOfAnotherProgramGetsNoCompanionFiles) {
    {
        // Another program's WAL database with a table of its own; after close its header still
        // marks WAL mode.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "wal-maker");
        db.setDatabaseName(path());
        ASSERT_TRUE(db.open());
        execDirect(db, "PRAGMA journal_mode=WAL");
        execDirect(db, "CREATE TABLE notes (body TEXT)");
        db.close();
    }
    QSqlDatabase::removeDatabase("wal-maker");
    const QString before = fileSha256(path());
    // Classified as Foreign without changing its bytes or adding a WAL or shm file.
    EXPECT_EQ(recogniseDatabaseFile(path()).state, DatabaseState::Foreign);
    EXPECT_EQ(fileSha256(path()), before);
    EXPECT_TRUE(QDir(database.folder()).entryList({"ZoDAVAvo.MDb-*"}).isEmpty());
}

// A program stopped while writing leaves its WAL file behind: the database is
// still ours, is read through that WAL without either file being changed, and
// the next start opens it with every committed row.
TEST_F(RecogniseFileTest, ADatabaseLeftWithItsWalByAStoppedProgramIsOurs) {
    auto data = database.open();
    // The row is committed into the -wal file while the connection stays open. Copying both files
    // now gives what a program stopped while writing leaves.
    runSql(data->cntRemote(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '只在WAL中')");
    TestDatabase stopped(Engine::Sqlite);
    const QString copy = stopped.link().databasePath;
    ASSERT_TRUE(QFile::copy(path(), copy));
    ASSERT_TRUE(QFile::copy(path() + "-wal", copy + "-wal"));
    // Closing the original only after the copy keeps the copied WAL holding the row.
    data.reset();
    const QString mainBefore = fileSha256(copy);
    const QString walBefore = fileSha256(copy + "-wal");

    const DatabaseRecognition found = recogniseDatabaseFile(copy, true);
    EXPECT_EQ(found.state, DatabaseState::Ours) << found.refusal().toStdString();
    EXPECT_EQ(fileSha256(copy), mainBefore);
    EXPECT_EQ(fileSha256(copy + "-wal"), walBefore);

    // Opening the copy for real must show the row that only the WAL held.
    auto reopened = stopped.open();
    EXPECT_EQ(sqlScalar(reopened->cntRemote(), "SELECT Stock_name FROM stockCode").toString(), "只在WAL中");
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Reads four bytes as a big-endian number, e.g. 00 00 10 00 gives 4096.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(bytes.at(at + i));
    return value;
}

// Another program's checkpoint copies pages from the WAL into the file, page
// 1 first: for a moment the header names more pages than the file holds.
// Read through its WAL the database is whole; only without a WAL is such a
// file cut off.
TEST_F(RecogniseFileTest, AFileBeingCheckpointedIsNotTakenForACutOffOne) {
    auto data = database.open();
    // Automatic checkpoints are off, so the 400 rows stay in the WAL and the main file stays
    // short.
    execDirect(data->cntRemote(), "PRAGMA wal_autocheckpoint=0");
    {
        Transaction tx(data->cntRemote());
        for (int i = 0; i < 400; ++i)
            runSql(data->cntRemote(),
                   "INSERT INTO Cust (Cust_No, Cust_Name, Remark) VALUES (:no, '客户', :r)",
                   {{"no", QString::number(10000 + i)}, {"r", QString(200, u'料')}});
        tx.commit();
    }
    TestDatabase copyFolder(Engine::Sqlite);
    const QString copy = copyFolder.link().databasePath;
    ASSERT_TRUE(QFile::copy(path(), copy));
    ASSERT_TRUE(QFile::copy(path() + "-wal", copy + "-wal"));
    data.reset();

    // The checkpoint has written page 1 (its last version in the WAL) only.
    const QByteArray wal = readFileBytes(copy + "-wal");
    // The WAL header stores the page size as a 32-bit value at byte 8.
    const qsizetype pageSize = bigEndian32(wal, 8);
    QByteArray firstPage;
    // Frames follow the 32-byte header, each a 24-byte frame header (its first four bytes the page
    // number) and one page. The last frame for page 1 wins.
    for (qsizetype frame = 32; frame + 24 + pageSize <= wal.size(); frame += 24 + pageSize)
        if (bigEndian32(wal, frame) == 1)
            firstPage = wal.mid(frame + 24, pageSize);
    ASSERT_EQ(firstPage.size(), pageSize);
    QByteArray file = readFileBytes(copy);
    // Byte 28 of page 1 holds the database size in pages, which must exceed what the copied file
    // holds or nothing is being tested.
    const qsizetype pagesNamed = bigEndian32(firstPage, 28);
    ASSERT_LT(file.size(), pagesNamed * pageSize);
    // Only page 1 is replaced, as a checkpoint that had just begun would leave it.
    file.replace(0, pageSize, firstPage);
    writeFileBytes(copy, file);

    const DatabaseRecognition found = recogniseDatabaseFile(copy);
    EXPECT_EQ(found.state, DatabaseState::Ours) << found.refusal().toStdString();
    // Without its WAL and shm files, the same file must be reported as incomplete.
    QFile::remove(copy + "-wal");
    QFile::remove(copy + "-shm");
    EXPECT_TRUE(recogniseDatabaseFile(copy).refusal().contains("文件不完整"));
}

TEST(DatabaseFileWritable, ReadOnlyFileAndFolderAreNamed) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("ZoDAVAvo.MDb");
    writeFileBytes(path, "x");
    // A writable file in a writable folder gives an empty message.
    EXPECT_TRUE(databaseFileNotWritable(path).isEmpty());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // The folder is writable by all, so only the file is read-only.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther);
    {
        AsOrdinaryUser user;
        EXPECT_TRUE(databaseFileNotWritable(path).contains("数据库文件是只读的"));
    }
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
    {
        AsOrdinaryUser user;
        // A file not yet created in a read-only folder is reported by its folder.
        EXPECT_TRUE(databaseFileNotWritable(QDir(folder.path()).filePath("new.MDb")).contains("文件夹"));
    }
    // Restores owner write so QTemporaryDir can remove the folder.
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace qv::test
