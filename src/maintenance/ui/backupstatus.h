#pragma once

#include "core/appcontext.h"
#include "maintenance/autobackup.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

namespace qv {

class AutoBackupRunner;

// The status bar's word on the backups: the age of the last good one, or in
// red why there is none to rely on. A click opens the backup window; while
// an automatic backup runs, the panel says so and a click offers to cancel it.
class BackupStatusPanel : public QLabel {
    Q_OBJECT
public:
    BackupStatusPanel(AppContext& context, QWidget* parent = nullptr);

    void refresh();
    bool warns() const { return warning_; }
    // Tells of the backups runner takes while they run.
    void follow(AutoBackupRunner* runner);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showRunning();

    AppContext& context_;
    bool warning_ = false;
    QPointer<AutoBackupRunner> runner_;
};

// Runs the automatic backups of this program: checks in at start, ticks each
// minute (the check-in and the daily backup), and takes the backup at the
// close when it is the last workstation. All of it writes on a thread of its
// own with its own connection, never on the main one: the windows go on
// answering, a transaction open on the main connection is never joined, and
// at the close a note says what is going on and lets the operator skip the
// backup. Every backup has a time limit, and cancel() stops the one running.
class AutoBackupRunner : public QObject {
    Q_OBJECT
public:
    AutoBackupRunner(AppContext& context, QObject* parent = nullptr);
    ~AutoBackupRunner() override;

    AutoBackup& engine() { return backup_; }
    void tick();
    void closing();
    // A backup (not only a beat) is being taken on the thread aside.
    bool running() const { return busy() && backupAside_; }
    // Stops the backup being taken; it is logged as failed.
    void cancel();
    // Waits until the work aside (a beat, a backup) is done.
    void finishAside();

Q_SIGNALS:
    void backupStarted();
    void backupDone();
    void asideFinished();

private:
    using Work = std::function<AutoBackup::Result(AutoBackup&, const StepControl&)>;
    // Errors of the database are noted, not shown: nobody asked for this
    // work, and the status bar tells what matters.
    void guarded(const std::function<void()>& work);
    // backup: the work is a backup (the panel says so and offers to cancel
    // it), not a beat. then runs on this thread once the work is done.
    void runAside(const Work& work, bool backup, const std::function<void()>& then = {});
    // From the start of runAside until the thread has its result.
    bool busy() const { return !asideDone_; }

    AppContext& context_;
    DataLink link_;
    AutoBackup backup_;
    QTimer* timer_ = nullptr;
    std::thread aside_;
    std::atomic<bool> asideDone_{true};
    std::atomic<bool> backupAside_{false};
    std::shared_ptr<CancelFlag> cancel_;
    bool cancelAsked_ = false;
    AutoBackup::Result asideResult_; // written by the thread before asideDone_
};

} // namespace qv
