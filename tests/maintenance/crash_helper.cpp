// Runs one restore or compaction on a program folder, answering Yes to every
// question, so that the crash test can kill it at any moment:
//   maintenance_crash_helper restore <program folder> <backup file>
//   maintenance_crash_helper compact <program folder>
//   maintenance_crash_helper hold <program folder>   (keeps the database open)
#include "core/datalink.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "maintenance/backupcontroller.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    qputenv("QUORVEL_HOME", argv[2]);
    YesDialogs dialogs;
    qv::DmData data(qv::loadOrCreateDataLink(QString::fromLocal8Bit(argv[2])));
    qv::BackupController controller(data, dialogs);
    if (mode == QLatin1String("restore") && argc > 3)
        return controller.restore(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (mode == QLatin1String("compact"))
        return controller.compact() ? 0 : 1;
    if (mode == QLatin1String("hold")) {
        qv::sqlScalar(data.cntRemote(), "SELECT count(*) FROM Users");
        std::fprintf(stdout, "holding\n");
        std::fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    return 2;
}
