#pragma once

// Starting the copies of the program (sharedfile_helper) that the shared-file
// tests run side by side.
#include "core/dmdata.h"
#include "support/seeding.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace qv::test {

inline QString helper() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("sharedfile_helper");
}

inline void seedCompany(const TestDatabase& company) {
    auto data = company.open();
    seedMasterData(data->cntRemote());
}

// Waits until the process prints line; false when it ends first.
inline bool waitForLine(QProcess& process, const QByteArray& line, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (process.canReadLine() || process.waitForReadyRead(200)) {
            while (process.canReadLine())
                if (process.readLine().trimmed() == line)
                    return true;
        }
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

// Runs the helper to its end: its exit code, -1 when it crashed or hung;
// said gets what it wrote to stderr.
inline int runToEnd(const QStringList& args, QString* said = nullptr) {
    QProcess run;
    run.start(helper(), args);
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    if (said)
        *said = QString::fromUtf8(run.readAllStandardError());
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

} // namespace qv::test
