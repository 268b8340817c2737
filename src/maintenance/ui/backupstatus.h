#pragma once

#include "core/appcontext.h"
#include "maintenance/autobackup.h"

#include <QLabel>
#include <QObject>
#include <memory>

class QTimer;

namespace qv {

class MainWindow;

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
// minute (the daily backup), and takes the backup at the close when it is the
// last workstation.
class AutoBackupRunner : public QObject {
    Q_OBJECT
public:
    AutoBackupRunner(AppContext& context, QObject* parent = nullptr);

    AutoBackup& engine() { return backup_; }
    void tick();
    void closing();

Q_SIGNALS:
    void backupDone();

private:
    // Errors of the database are noted, not shown: nobody asked for this
    // work, and the status bar tells what matters.
    void guarded(const std::function<void()>& work);

    AutoBackup backup_;
    QTimer* timer_ = nullptr;
};

// Puts the backup status into the main window's status bar and starts the
// automatic backups; the backup at the close runs when the application quits.
// The panel opens the backup window as its menu entry does, rights checked.
BackupStatusPanel* installAutoBackup(MainWindow& window);

} // namespace qv
