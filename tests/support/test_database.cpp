/*
 * Gives each test its own program folder and an empty database on SQLite or PostgreSQL, recorded
 * in that folder's data-link file. PostgreSQL databases are created and dropped through one shared
 * admin connection to the server's postgres database. EngineTest builds a TestDatabase and then a
 * data module for each test, and tears them down in reverse order.
 */
#include "support/test_database.h"

#include "core/connection.h"
#include "core/sql.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

namespace qv::test {

namespace {

const QString kAdminConnection = QStringLiteral("qv-test-admin");

// An unset or empty variable both give the postgres user.
QString serverUser() {
    const QString user = qEnvironmentVariable("QUORVEL_TEST_PG_USER");
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

DataLink serverLink(const QString& database) {
    return parseDataLink(QStringLiteral("Provider=QPSQL;Data Source=%1/%2;User ID=%3")
                             .arg(testServer(), database, serverUser()),
                         QStringLiteral("(test)"));
}

// An open admin connection is reused; otherwise openConnection opens one under the same name.
QSqlDatabase adminConnection() {
    if (QSqlDatabase::contains(kAdminConnection)) {
        QSqlDatabase db = QSqlDatabase::database(kAdminConnection, false);
        if (db.isOpen())
            return db;
    }
    return openConnection(serverLink(QStringLiteral("postgres")), kAdminConnection);
}

// The init string follows the header lines. A file that cannot be opened throws, so the
// constructor fails instead of leaving a folder without a link.
void writeLink(const QString& folder, const QString& initString) {
    QFile file(dataLinkPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the data-link file");
    file.write("[oledb]\n; test\n" + initString.toUtf8() + "\n");
}

} // namespace

QString testServer() {
    return qEnvironmentVariable("QUORVEL_TEST_PG");
}

// QUORVEL_HOME is process-wide, so the newest TestDatabase decides the program folder. The SQLite
// path leaves serverDatabase_ empty, so the destructor does nothing.
TestDatabase::TestDatabase(Engine engine) : engine_(engine) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    qputenv("QUORVEL_HOME", dir_.path().toUtf8());
    if (engine_ == Engine::Sqlite) {
        writeLink(dir_.path(), QStringLiteral("Provider=QSQLITE;Data Source=ZoDAVAvo.MDb"));
        return;
    }
    // Names are qvt_<pid>_<n>, with n starting at 1 per process, so concurrent test processes on
    // one server do not collide. A leftover database with the same name is dropped first, even if
    // sessions are still connected to it.
    static QAtomicInt counter;
    serverDatabase_ = QStringLiteral("qvt_%1_%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(counter.fetchAndAddRelaxed(1) + 1);
    execDirect(adminConnection(), "DROP DATABASE IF EXISTS " + serverDatabase_ + " WITH (FORCE)");
    execDirect(adminConnection(),
               "CREATE DATABASE " + serverDatabase_ + " TEMPLATE template0 ENCODING 'UTF8'");
    writeLink(dir_.path(), QStringLiteral("Provider=QPSQL;Data Source=%1/%2;User ID=%3")
                               .arg(testServer(), serverDatabase_, serverUser()));
}

// Failures are reported through ADD_FAILURE, because a destructor must not throw.
TestDatabase::~TestDatabase() {
    if (serverDatabase_.isEmpty())
        return;
    try {
        execDirect(adminConnection(), "DROP DATABASE IF EXISTS " + serverDatabase_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
}

DataLink TestDatabase::link() const {
    return readDataLink(dataLinkPath(dir_.path()));
}

// Every call gets a new connection name, so two data modules never share a connection.
std::unique_ptr<DmData> TestDatabase::open() const {
    static QAtomicInt counter;
    return std::make_unique<DmData>(link(),
                                    QStringLiteral("test-main-%1").arg(counter.fetchAndAddRelaxed(1) + 1));
}

// A skipped test never creates a database, and data() must then go unused.
void EngineTest::SetUp() {
    if (GetParam() == Engine::Postgres && testServer().isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_PG names no PostgreSQL server";
    database_ = std::make_unique<TestDatabase>(GetParam());
    data_ = database_->open();
}

// The data module closes its connection while its database still exists, and only then is the
// database dropped.
void EngineTest::TearDown() {
    data_.reset();
    database_.reset();
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace qv::test
