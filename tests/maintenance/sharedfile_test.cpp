// Several copies of the program on one SQLite company on one machine, each a
// process of its own (sharedfile_helper).
#include "core/dmdata.h"
#include "core/sql.h"
#include "sharedfile_support.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace qv::test {
namespace {

// Another process wants the database for itself, as SQLite would take it:
// the write lock and, beyond it, the file's exclusive lock. A program that
// has the database open holds a shared lock, so this must be refused.
int takeExclusively(const QString& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('X-1', 'x')", nullptr,
                              nullptr, nullptr);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return rc;
}

// Whether some other process holds the lock that every connection keeps on
// the -shm file while it has the database open (byte 128).
bool shmHeldByOthers(const QString& path) {
    const int fd = ::open(QFile::encodeName(path + "-shm").constData(), O_RDWR);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd); // this process holds no lock on the file to lose
    return held;
}

// For every way the program opens a connection, a copy that holds the
// company open keeps its locks afterwards: another copy can neither take the
// database for itself nor, when it quits, take itself for the last user and
// delete the WAL, whose commits would then be lost.
TEST(SharedDatabaseFile, EveryWayOfOpeningKeepsTheLocksOfTheCopyThatHoldsIt) {
    for (const char* way : {"main", "own", "home", "backup", "recognise", "inuse"}) {
        SCOPED_TRACE(way);
        TestDatabase company(Engine::Sqlite);
        seedCompany(company);
        const QString path = company.link().databasePath;

        QProcess holder;
        holder.start(helper(), {"hold", company.folder(), way});
        ASSERT_TRUE(waitForLine(holder, "ready")) << holder.readAllStandardError().toStdString();

        EXPECT_EQ(takeExclusively(path), SQLITE_BUSY);
        EXPECT_TRUE(shmHeldByOthers(path));
        QString said;
        EXPECT_EQ(runToEnd({"startup", company.folder()}, &said), 0) << said.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path + "-wal"));

        holder.write("go\n");
        holder.closeWriteChannel();
        EXPECT_TRUE(waitForLine(holder, "wrote")) << holder.readAllStandardError().toStdString();
        ASSERT_TRUE(holder.waitForFinished(30000));
        EXPECT_EQ(holder.exitCode(), 0);

        auto data = company.open();
        EXPECT_EQ(sqlScalar(data->cntRemote(), "PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT count(*) FROM Cust WHERE Cust_Name = :name",
                            {{"name", QStringLiteral("held-") + way}})
                      .toInt(),
                  1);
    }
}

} // namespace
} // namespace qv::test
