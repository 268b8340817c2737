// Copies of the program start and quit beside one that posts bills (label
// "slow"): every posting reported as committed must be in the database.
#include "core/billguard.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "maintenance/datacheck.h"
#include "sharedfile_support.h"
#include "support/recording_dialogs.h"

#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <list>

namespace qv::test {
namespace {

constexpr size_t kMaxCopiesAtOnce = 4;

struct SoakCounts {
    int committed = 0;
    int found = 0;
    int startups = 0;
    int failedStartups = 0;
};

QStringList committedBills(QProcess& poster) {
    QStringList bills;
    for (const QByteArray& line : poster.readAllStandardOutput().split('\n'))
        if (line.startsWith("CG"))
            bills << QString::fromLatin1(line.trimmed());
    return bills;
}

// Copies of the program start and quit every 0.3 s beside one that posts
// bills; the poster runs to its end, or is killed after killAfterMs.
SoakCounts soak(const TestDatabase& company, const QString& station, int killAfterMs) {
    SoakCounts counts;
    QProcess poster;
    poster.start(helper(), {"post", company.folder(), station, "20"});
    EXPECT_TRUE(poster.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    QStringList failures;
    std::list<QProcess> copies;
    // A copy that ended: it must have opened and closed the company cleanly.
    const auto collect = [&](bool wait) {
        for (auto it = copies.begin(); it != copies.end();) {
            // Without an event loop only a wait notices that a process ended.
            it->waitForFinished(wait ? 60000 : 0);
            if (it->state() != QProcess::NotRunning) {
                ++it;
                continue;
            }
            if (it->exitStatus() != QProcess::NormalExit || it->exitCode() != 0) {
                ++counts.failedStartups;
                failures << QString::fromUtf8(it->readAllStandardError());
            }
            it = copies.erase(it);
        }
    };
    while (clock.elapsed() < 20000 && poster.state() != QProcess::NotRunning) {
        if (killAfterMs > 0 && clock.elapsed() >= killAfterMs) {
            ::kill(static_cast<pid_t>(poster.processId()), SIGKILL);
            break;
        }
        collect(false);
        // A new copy every 0.3 s, several side by side while they start and
        // quit, as many as this small machine bears.
        if (copies.size() < kMaxCopiesAtOnce) {
            copies.emplace_back().start(helper(), {"startup", company.folder()});
            ++counts.startups;
        }
        QThread::msleep(300);
    }
    collect(true);
    EXPECT_TRUE(poster.waitForFinished(60000));
    if (killAfterMs == 0) {
        EXPECT_EQ(poster.exitCode(), 0) << poster.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();

    const QStringList bills = committedBills(poster);
    counts.committed = int(bills.size());
    auto data = company.open();
    const QSqlDatabase db = data->cntRemote();
    for (const QString& billNo : bills)
        counts.found += sqlScalar(db, "SELECT count(*) FROM CRBillM WHERE BillNo = :b AND PostFlag = :posted",
                                  {{"b", billNo}, {"posted", kPostedFlag}})
                            .toInt();
    EXPECT_EQ(sqlScalar(db, "PRAGMA integrity_check").toString(), "ok");
    RecordingDialogs dialogs;
    DataCheckController check(db, dialogs);
    EXPECT_TRUE(check.checkBillLines().rows.isEmpty());
    EXPECT_TRUE(check.checkLedgers().rows.isEmpty());
    return counts;
}

void print(const char* what, const SoakCounts& c) {
    std::printf("  %s: bills committed %d, bills found %d; start-ups %d, failed %d\n", what, c.committed,
                c.found, c.startups, c.failedStartups);
    std::fflush(stdout);
}

TEST(SharedDatabaseFileSoak, PostingsOfOneCopySurviveOthersStartingAndQuitting) {
    TestDatabase company(Engine::Sqlite);
    seedCompany(company);
    const SoakCounts counts = soak(company, "0001", 0);
    print("posting to the end", counts);
    EXPECT_GT(counts.committed, 0);
    EXPECT_EQ(counts.found, counts.committed);
}

TEST(SharedDatabaseFileSoak, PostingsCommittedBeforeAKillSurviveToo) {
    TestDatabase company(Engine::Sqlite);
    seedCompany(company);
    const int killAfter = 3000 + QRandomGenerator::global()->bounded(12000);
    const SoakCounts counts = soak(company, "0002", killAfter);
    print(qPrintable(QStringLiteral("killed after %1 ms").arg(killAfter)), counts);
    EXPECT_GT(counts.committed, 0);
    EXPECT_EQ(counts.found, counts.committed);
}

} // namespace
} // namespace qv::test
