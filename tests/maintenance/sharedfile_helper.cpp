// One copy of the program on a SQLite company, for the tests in which several
// processes share one database file:
//   sharedfile_helper hold <program folder> <way>
//       opens the company, holds a read transaction on the main connection,
//       then opens a connection the way named (main, own, home, backup,
//       recognise, inuse), prints "ready" and waits for a line on stdin;
//       then it commits a customer named "held-<way>" on the main connection,
//       prints "wrote" and quits.
//   sharedfile_helper startup <program folder>
//       runs the program's start-up (login answered, a bare main window with
//       the home page's reader and the automatic backups) and quits.
//   sharedfile_helper post <program folder> <station> <seconds>
//       posts purchase receipts, each through a bill window's own connection,
//       printing each bill number once its posting has committed.
#include "app/startup.h"
#include "core/databasefile.h"
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "core/ui/quorvel_application.h"
#include "maintenance/autobackup.h"
#include "maintenance/sqlitefiles.h"
#include "maintenance/ui/backupstatus.h"
#include "posting/postingservice.h"
#include "reports/homefigures.h"
#include "reports/ui/homepage.h"
#include "support/seeding.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

class PrintingDialogs : public qv::Dialogs {
public:
    void ShowWarning(const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
    }
    void ShowError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void ShowInfo(const QString& text) override { std::fprintf(stderr, "info: %s\n", qPrintable(text)); }
    bool AskYesNo(const QString&, const QString&) override { return true; }
};

void say(const char* text) {
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

void openTheWay(qv::DmData& data, const QString& way, std::unique_ptr<qv::OwnConnection>& own) {
    const qv::DataLink link = data.dataLink();
    if (way == QLatin1String("own")) {
        own = data.newOwnConnection();
        own->OpenOwnConnection(false);
        qv::sqlScalar(own->database(), "SELECT count(*) FROM CRBillM");
    } else if (way == QLatin1String("home")) {
        // The home page reads on a thread with a connection of its own.
        std::thread reader([&] {
            qv::readHomeFigures(qv::openConnection(link, QStringLiteral("home-reader")),
                                QDate::currentDate());
            qv::closeConnection(QStringLiteral("home-reader"));
        });
        reader.join();
    } else if (way == QLatin1String("backup")) {
        // The automatic backup's beat and copy, on their thread.
        std::thread aside([&] {
            qv::DmData beside(link, QStringLiteral("autobackup-helper"));
            qv::AutoBackup backup(beside, QStringLiteral("helper"));
            backup.checkIn();
            qv::sqliteBackupFile(link.databasePath, link.databasePath + QStringLiteral(".copy"), {});
        });
        aside.join();
    } else if (way == QLatin1String("recognise")) {
        qv::recogniseDatabaseFile(link.databasePath);
        qv::recogniseDatabaseFile(link.databasePath, true);
    } else if (way == QLatin1String("inuse")) {
        qv::databaseFileInUse(link.databasePath, data.connectionName(), false);
    }
}

int hold(const QString& folder, const QString& way) {
    qv::DmData data(qv::loadOrCreateDataLink(folder));
    const QSqlDatabase db = data.cntRemote();
    qv::execDirect(db, QStringLiteral("BEGIN"));
    qv::sqlScalar(db, "SELECT count(*) FROM Users");
    std::unique_ptr<qv::OwnConnection> own;
    openTheWay(data, way, own);
    say("ready");
    std::string line;
    std::getline(std::cin, line);
    qv::execDirect(db, QStringLiteral("COMMIT"));
    qv::runSql(db, "INSERT INTO Cust (Cust_No, Cust_Name) VALUES (:no, :name)",
               {{"no", "H-" + way}, {"name", "held-" + way}});
    say("wrote");
    return 0;
}

int startup(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    PrintingDialogs dialogs;
    const auto login = [](qv::DmData&, qv::Dialogs&) -> std::optional<qv::LoginResult> {
        return qv::LoginResult{QStringLiteral("0001"), QStringLiteral("系统管理员"), QString()};
    };
    const auto window = [](qv::AppContext& context) -> std::unique_ptr<QWidget> {
        auto main = std::make_unique<QWidget>();
        auto* home = new qv::HomePage(
            context.data.dataLink(),
            {[](const QString&) { return false; }, [](const QString&) -> QWidget* { return nullptr; }},
            main.get());
        home->refresh();
        auto* runner = new qv::AutoBackupRunner(context, main.get());
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, runner, &qv::AutoBackupRunner::closing);
        QTimer::singleShot(50, qApp, &QCoreApplication::quit);
        return main;
    };
    return qv::runStartup(app, dialogs, login, window);
}

int post(const QString& folder, const QString& station, int seconds) {
    qv::DmData data(qv::loadOrCreateDataLink(folder));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < seconds * 1000LL; ++n) {
        const QString billNo = QStringLiteral("CG%1%2%3").arg(day, station).arg(n, 4, 10, QLatin1Char('0'));
        // Every bill window opens a connection of its own.
        auto own = data.newOwnConnection();
        own->OpenOwnConnection(false);
        qv::test::seedGoodsBill(own->database(),
                                {billNo,
                                 QStringLiteral("0001"),
                                 QStringLiteral("S001"),
                                 {},
                                 false,
                                 {},
                                 {{QStringLiteral("H01"), 2, 10, 0}, {QStringLiteral("L01"), 1, 5, 0}}});
        qv::PostingService(own->database()).postGoodsBill(billNo, QStringLiteral("张三"));
        say(qPrintable(billNo));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    qputenv("QUORVEL_HOME", argv[2]);
    try {
        if (mode == QLatin1String("startup"))
            return startup(argc, argv);
        QCoreApplication app(argc, argv);
        if (mode == QLatin1String("hold") && argc > 3)
            return hold(folder, QString::fromLocal8Bit(argv[3]));
        if (mode == QLatin1String("post") && argc > 4)
            return post(folder, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 2;
}
