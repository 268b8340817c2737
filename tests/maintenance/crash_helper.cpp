// Runs one maintenance step or plays another program on a database, so that
// the tests can kill it at any moment or work beside it:
//   maintenance_crash_helper restore <program folder> <backup file>
//   maintenance_crash_helper compact <program folder>
//   maintenance_crash_helper backup <program folder> <folder>
//   maintenance_crash_helper hold <program folder>   (keeps the database open)
//   maintenance_crash_helper write <database file> <rows>
//       (commits rows customers one by one into the file's WAL, says
//       "written" and keeps the connection until it is killed)
//   maintenance_crash_helper churn <program folder>
//       (commits as fast as it can until it is killed)
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "maintenance/backupcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QThread>
#include <cstdio>

namespace {

class YesDialogs : public qv::Dialogs {
public:
    void ShowWarning(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ShowInfo(const QString& text) override { std::fprintf(stdout, "%s\n", qPrintable(text)); }
    bool AskYesNo(const QString&, const QString&) override { return true; }
};

void say(const char* text) {
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

// Another program's connection to a database file: WAL, and no checkpoint,
// so that every committed row stays in the WAL file.
int writeIntoWal(const QString& file, int rows) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
    db.setDatabaseName(file);
    if (!db.open())
        return 3;
    qv::execDirect(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    qv::execDirect(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    for (int i = 0; i < rows; ++i)
        qv::runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES (:no, :name)",
                   {{"no", QString::number(500000 + i)}, {"name", QStringLiteral("提交在WAL中")}});
    say("written");
    QThread::sleep(120);
    return 0;
}

int churn(qv::DmData& data) {
    const QSqlDatabase db = data.cntRemote();
    qv::runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES ('900000', '忙')");
    say("churning");
    for (qint64 n = 0;; ++n) {
        qv::Transaction tx(db);
        qv::runSql(db, "UPDATE Cust SET Remark = :n WHERE Cust_No = '900000'", {{"n", QString::number(n)}});
        tx.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("write") && argc > 3)
        return writeIntoWal(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    qputenv("QUORVEL_HOME", argv[2]);
    YesDialogs dialogs;
    qv::DmData data(qv::loadOrCreateDataLink(QString::fromLocal8Bit(argv[2])));
    qv::BackupController controller(data, dialogs);
    if (mode == QLatin1String("restore") && argc > 3)
        return controller.restore(QString::fromLocal8Bit(argv[3])).ok() ? 0 : 1;
    if (mode == QLatin1String("compact"))
        return controller.compact().ok() ? 0 : 1;
    if (mode == QLatin1String("backup") && argc > 3) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = controller.backup(QString::fromLocal8Bit(argv[3])).ok();
        std::fprintf(stdout, "backup took %lld ms\n", static_cast<long long>(timer.elapsed()));
        return ok ? 0 : 1;
    }
    if (mode == QLatin1String("churn"))
        return churn(data);
    if (mode == QLatin1String("hold")) {
        qv::sqlScalar(data.cntRemote(), "SELECT count(*) FROM Users");
        say("holding");
        QThread::sleep(60);
        return 0;
    }
    return 2;
}
