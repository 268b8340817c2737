#include "maintenance/ui/backupstatus.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTimer>

namespace qv {

namespace {
constexpr int kTickMs = 60 * 1000;
constexpr int kMaxTextWidth = 460;
} // namespace

BackupStatusPanel::BackupStatusPanel(AppContext& context, QWidget* parent)
    : QLabel(parent), context_(context) {
    setObjectName(QStringLiteral("backupStatus"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    setCursor(Qt::PointingHandCursor);
    refresh();
    // The age changes with the minutes, and other workstations back up too.
    auto* minutes = new QTimer(this);
    connect(minutes, &QTimer::timeout, this, &BackupStatusPanel::refresh);
    minutes->start(kTickMs);
}

void BackupStatusPanel::refresh() {
    BackupHealth health;
    try {
        health = backupHealth(context_.data.cntRemote(), currentDateTime());
    } catch (const Error& e) {
        health = {QStringLiteral("无法读取备份记录：%1").arg(e.message()), true};
    }
    warning_ = health.warning;
    // A long reason (a folder path, the engine's words) must not push the
    // other panels off the bar: the whole text is in the tip.
    setText(fontMetrics().elidedText(health.text, Qt::ElideRight, kMaxTextWidth));
    setAccessibleName(health.text);
    setToolTip(health.text + QStringLiteral("\n单击打开“数据备份与恢复”"));
    setStyleSheet(health.warning ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }")
                                 : QString());
}

void BackupStatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

AutoBackupRunner::AutoBackupRunner(AppContext& context, QObject* parent)
    : QObject(parent), link_(context.data.dataLink()), backup_(context.data), timer_(new QTimer(this)) {
    runAside([](AutoBackup& aside) {
        aside.checkIn();
        return AutoBackup::Result{};
    });
    connect(timer_, &QTimer::timeout, this, &AutoBackupRunner::tick);
    timer_->start(kTickMs);
}

AutoBackupRunner::~AutoBackupRunner() {
    finishAside();
}

void AutoBackupRunner::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        qWarning("automatic backup: %s", qUtf8Printable(errorText(e)));
    }
}

void AutoBackupRunner::runAside(const std::function<AutoBackup::Result(AutoBackup&)>& work) {
    finishAside();
    asideDone_ = false;
    const QString station = backup_.workstation();
    aside_ = std::thread([this, work, station, link = link_] {
        AutoBackup::Result r;
        guarded([&] {
            DmData data(link, QStringLiteral("autobackup-") + station);
            AutoBackup aside(data, station);
            r = work(aside);
        });
        asideDone_ = true;
        // The destructor waits for this thread, so the runner is still there.
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                if (r.outcome == AutoBackup::Outcome::Taken || r.outcome == AutoBackup::Outcome::Failed)
                    Q_EMIT backupDone();
                Q_EMIT asideFinished();
            },
            Qt::QueuedConnection);
    });
}

void AutoBackupRunner::finishAside() {
    if (aside_.joinable())
        aside_.join();
}

// The beat writes (the check-in) and may take the backup: on a thread and a
// connection of its own, so that it never writes inside a transaction that a
// window has open on the main connection while it processes events (an
// import's progress), and never holds the window while another workstation
// has the database's write lock. A beat still waiting skips the next.
void AutoBackupRunner::tick() {
    if (busy())
        return;
    runAside([](AutoBackup& aside) { return aside.tick(); });
}

void AutoBackupRunner::closing() {
    timer_->stop();
    finishAside();
    runAside([](AutoBackup& aside) { return aside.closing(); });
    // The windows are gone; without a word the program would seem to hang
    // in the task list.
    QProgressDialog note(QStringLiteral("正在自动备份数据，请稍候……"), QString(), 0, 0);
    note.setWindowTitle(QStringLiteral("自动备份"));
    note.setMinimumDuration(500);
    note.setValue(0); // starts the clock that shows the note
    QEventLoop loop;
    connect(this, &AutoBackupRunner::asideFinished, &loop, &QEventLoop::quit);
    if (busy())
        loop.exec();
    finishAside();
}

} // namespace qv
