#pragma once

#include "core/appcontext.h"
#include "maintenance/autobackup.h"

#include <QLabel>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

namespace qv {

// The status bar's word on the backups: the age of the last good one, or in
// red why there is none to rely on. A click opens the backup window.
class BackupStatusPanel : public QLabel {
    Q_OBJECT
public:
    BackupStatusPanel(AppContext& context, QWidget* parent = nullptr);

    void refresh();
    bool warns() const { return warning_; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppContext& context_;
    bool warning_ = false;
};

// Runs the automatic backups of this program: checks in at start, ticks each
// minute (the check-in and the daily backup), and takes the backup at the
// close when it is the last workstation. All of it writes on a thread of its
// own with its own connection, never on the main one: the windows go on
// answering, a transaction open on the main connection is never joined, and
// at the close a note says what is going on.
class AutoBackupRunner : public QObject {
    Q_OBJECT
public:
    AutoBackupRunner(AppContext& context, QObject* parent = nullptr);
    ~AutoBackupRunner() override;

    AutoBackup& engine() { return backup_; }
    void tick();
    void closing();
    // Waits until the work aside (a beat, a backup) is done.
    void finishAside();

Q_SIGNALS:
    void backupDone();
    void asideFinished();

private:
    // Errors of the database are noted, not shown: nobody asked for this
    // work, and the status bar tells what matters.
    void guarded(const std::function<void()>& work);
    void runAside(const std::function<AutoBackup::Result(AutoBackup&)>& work);
    bool busy() const { return aside_.joinable() && !asideDone_; }

    DataLink link_;
    AutoBackup backup_;
    QTimer* timer_ = nullptr;
    std::thread aside_;
    std::atomic<bool> asideDone_{true};
};

} // namespace qv
