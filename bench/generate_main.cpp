// Makes a company to measure and to demonstrate with:
//
//   quorvel_generate --home DIR [--pg host:port/database] --bills N --months M --seed S --until YYYY-MM-DD
//
// DIR becomes a program folder: its data-link file names a SQLite file in DIR
// (the default) or, with --pg, the PostgreSQL database, which is created when
// it does not exist. The database must be new or empty; the program refuses
// to add a company to one that holds data.
#include "company_generator.h"

#include "core/connection.h"
#include "core/datalink.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>

using namespace qv;

namespace {

// Prints in the local 8-bit encoding and flushes at once, so progress lines appear while the work
// goes on.
void say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Writes the data-link file as an OLE DB initstring naming the QPSQL provider and the server
// target, and overwrites any file already there. The password part is added only when one was
// given. Throws Error when the file cannot be opened for writing.
void writeServerLink(const QString& path, const QString& target, const QString& user,
                     const QString& password) {
    QString line = QStringLiteral("Provider=QPSQL;Data Source=%1;User ID=%2").arg(target, user);
    if (!password.isEmpty())
        line += QStringLiteral(";Password=") + password;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("无法写入 %1（%2）").arg(path, file.errorString()));
    file.write(
        ("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + line + "\r\n").toUtf8());
}

// The server database named by the link, created when missing.
void createServerDatabase(const DataLink& link) {
    // Connects to the server's postgres database under a separate connection name, because the
    // target database may not exist yet.
    DataLink admin = link;
    admin.databaseName = QStringLiteral("postgres");
    {
        const QSqlDatabase db = openConnection(admin, "generator-admin");
        // An invalid scalar means pg_database has no row with that name, so only then is the
        // database created, as UTF8 from template0. The name is put into the statement text as
        // given.
        if (!sqlScalar(db, "SELECT 1 FROM pg_database WHERE datname = :name", {{"name", link.databaseName}})
                 .isValid())
            execDirect(db, "CREATE DATABASE " + link.databaseName + " TEMPLATE template0 ENCODING 'UTF8'");
    }
    closeConnection("generator-admin");
}

// Creates the folder first. With --pg it writes a server link file, and a server database is
// created when missing. It then fills the database, reports progress and prints a summary. Errors
// propagate as exceptions to main.
int run(const QString& home, const QString& server, const QString& user, const QString& password,
        const gen::GeneratorOptions& o) {
    if (!QDir().mkpath(home))
        throw Error(QStringLiteral("无法建立文件夹 %1").arg(home));
    const QString linkPath = dataLinkPath(home);
    // Without --pg any link file already in the folder is left as it is.
    if (!server.isEmpty())
        writeServerLink(linkPath, server, user, password);
    const DataLink link = loadOrCreateDataLink(home);
    if (!link.isEmbedded())
        createServerDatabase(link);
    say(QStringLiteral("database: %1").arg(link.describeTarget()));

    QElapsedTimer timer;
    timer.start();
    gen::GeneratedCompany c;
    {
        const QSqlDatabase db = openConnection(link, "generator");
        // The schema is put in place before generation, which requires one.
        schema::ensureSchema(db);
        // A page cache of 256 MB for this connection only: batches of
        // thousands of ledger rows then stay in memory instead of being read
        // back from the file.
        if (link.isEmbedded())
            execDirect(db, "PRAGMA cache_size = -262144");
        c = gen::generateCompany(db, o, [&](int done, int total) {
            // Prints every twenty batches and once at the end. With batches of 500, that is a line
            // every 10000 bills.
            if (done == total || done % (o.batchBills * 20) == 0)
                say(QStringLiteral("  %1 / %2 bills, %3 s")
                        .arg(done)
                        .arg(total)
                        .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        });
    }
    closeConnection("generator");
    const double seconds = timer.elapsed() / 1000.0;
    // std::clock gives processor time for the whole process since it started, schema setup and
    // connection included.
    const double cpu = double(std::clock()) / CLOCKS_PER_SEC;

    int bills = 0;
    QStringList perType;
    // billsByType includes the opening stock bills, so the total and the bills per second count
    // them as well.
    for (auto it = c.billsByType.cbegin(); it != c.billsByType.cend(); ++it) {
        bills += it.value();
        perType << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    say(QStringLiteral("period: %1 .. %2").arg(c.from.toString(Qt::ISODate), c.until.toString(Qt::ISODate)));
    say(QStringLiteral(
            "master data: %1 categories, %2 goods, %3 units, %4 warehouses, %5 areas, %6 customers, "
            "%7 suppliers, %8 salesmen, %9 employees")
            .arg(c.categories)
            .arg(c.goods)
            .arg(c.units)
            .arg(c.warehouses)
            .arg(c.areas)
            .arg(c.customers)
            .arg(c.suppliers)
            .arg(c.salesmen)
            .arg(c.employees));
    say(QStringLiteral("opening: %1 partner balances, %2 stock-in bills of opening stock")
            .arg(c.openingBalances)
            .arg(c.openingStockBills));
    say(QStringLiteral("bills: %1 posted (%2), %3 lines")
            .arg(bills)
            .arg(perType.join(QStringLiteral(", ")))
            .arg(c.lines));
    QString size;
    // The file size is shown only for SQLite, in MB of 1048576 bytes.
    if (link.isEmbedded())
        size = QStringLiteral(", database file %1 MB")
                   .arg(QFileInfo(link.databasePath).size() / 1048576.0, 0, 'f', 1);
    say(QStringLiteral("time: %1 s (%2 bills/s), CPU of this process %3 s%4")
            .arg(seconds, 0, 'f', 1)
            .arg(bills / seconds, 0, 'f', 0)
            .arg(cpu, 0, 'f', 1)
            .arg(size));
    return 0;
}

} // namespace

// Exits with 2 on a missing --home or a bad --until, 1 when generation throws, and otherwise with
// run's result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Creates a company with posted bills of every type in an empty database");
    parser.addHelpOption();
    const QCommandLineOption home("home", "program folder to fill (created when missing)", "dir");
    const QCommandLineOption pg(
        "pg", "PostgreSQL database host:port/database (default: SQLite in the folder)", "target");
    const QCommandLineOption user("pg-user", "PostgreSQL user", "name", "postgres");
    const QCommandLineOption password("pg-password", "PostgreSQL password", "text");
    const QCommandLineOption bills("bills", "bills besides the opening stock", "n", "1000");
    const QCommandLineOption months("months", "months of bills, ending on --until", "n", "3");
    const QCommandLineOption seed("seed", "random seed", "n", "1");
    const QCommandLineOption until("until", "last day of bills (default today)", "yyyy-mm-dd");
    const QCommandLineOption batch("batch", "bills per transaction", "n", "500");
    parser.addOptions({home, pg, user, password, bills, months, seed, until, batch});
    parser.process(app);

    if (!parser.isSet(home)) {
        say("--home is required");
        return 2;
    }
    gen::GeneratorOptions o;
    o.bills = parser.value(bills).toInt();
    o.months = parser.value(months).toInt();
    o.seed = parser.value(seed).toUInt();
    o.batchBills = parser.value(batch).toInt();
    // Without --until the bills end today. A value that is not an ISO date gives an invalid date,
    // which is rejected just below.
    o.until =
        parser.isSet(until) ? QDate::fromString(parser.value(until), Qt::ISODate) : QDate::currentDate();
    if (!o.until.isValid()) {
        say("--until must be a date yyyy-mm-dd");
        return 2;
    }
    try {
        // The folder is made absolute before anything is created or written in it.
        return run(QDir(parser.value(home)).absolutePath(), parser.value(pg), parser.value(user),
                   parser.value(password), o);
    } catch (const std::exception& e) {
        say("failed: " + errorText(e));
        return 1;
    }
}
