#include "maintenance/ui/backupstatus.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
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
    if (runner_ && runner_->running()) {
        showRunning();
        return;
    }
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

void BackupStatusPanel::follow(AutoBackupRunner* runner) {
    runner_ = runner;
    connect(runner, &AutoBackupRunner::backupStarted, this, &BackupStatusPanel::showRunning);
    connect(runner, &AutoBackupRunner::asideFinished, this, &BackupStatusPanel::refresh);
}

void BackupStatusPanel::showRunning() {
    const QString text = QStringLiteral("正在自动备份数据……");
    setText(text);
    setAccessibleName(text);
    setToolTip(text + QStringLiteral("\n单击可以取消本次备份"));
    setStyleSheet(QString());
}

void BackupStatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (runner_ && runner_->running()) {
            if (context_.dialogs.AskYesNo(
                    QStringLiteral("正在自动备份数据，要取消吗？取消后本次没有备份数据。"), kAppTitle))
                runner_->cancel();
        } else {
            Q_EMIT clicked();
        }
    }
    QLabel::mouseReleaseEvent(event);
}

AutoBackupRunner::AutoBackupRunner(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), link_(context.data.dataLink()), backup_(context.data),
      timer_(new QTimer(this)) {
    runAside(
        [](AutoBackup& aside, const StepControl&) {
            aside.checkIn();
            return AutoBackup::Result{};
        },
        false);
    connect(timer_, &QTimer::timeout, this, &AutoBackupRunner::tick);
    timer_->start(kTickMs);
}

AutoBackupRunner::~AutoBackupRunner() {
    cancel();
    finishAside();
}

void AutoBackupRunner::cancel() {
    if (!cancel_)
        return;
    cancelAsked_ = true;
    cancel_->cancel();
}

void AutoBackupRunner::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        qWarning("automatic backup: %s", qUtf8Printable(errorText(e)));
    }
}

void AutoBackupRunner::runAside(const Work& work, bool backup, const std::function<void()>& then) {
    finishAside();
    asideDone_ = false;
    backupAside_ = backup;
    asideResult_ = {};
    cancelAsked_ = false;
    cancel_ = std::make_shared<CancelFlag>();
    const QString station = backup_.workstation();
    if (backup)
        Q_EMIT backupStarted();
    aside_ = std::thread([this, work, then, station, link = link_, flag = cancel_] {
        AutoBackup::Result r;
        guarded([&] {
            DmData data(link, QStringLiteral("autobackup-") + station);
            AutoBackup aside(data, station);
            r = work(aside, StepControl{{}, flag->check(), QDeadlineTimer::Forever});
        });
        asideResult_ = r;
        asideDone_ = true;
        // The destructor waits for this thread, so the runner is still there.
        QMetaObject::invokeMethod(
            this,
            [this, r, then] {
                if (r.outcome == AutoBackup::Outcome::Taken || r.outcome == AutoBackup::Outcome::Failed)
                    Q_EMIT backupDone();
                if (then)
                    then();
                Q_EMIT asideFinished();
            },
            Qt::QueuedConnection);
    });
}

void AutoBackupRunner::finishAside() {
    if (aside_.joinable())
        aside_.join();
}

void AutoBackupRunner::tick() {
    if (busy())
        return;
    // The beat writes (the check-in) and may take the backup: on a thread and
    // a connection of its own, so that it never writes inside a transaction a
    // window has open on the main connection while it processes events (an
    // import's progress), and never holds the window while another
    // workstation has the database's write lock. A beat still running skips
    // the next.
    const auto due = std::make_shared<std::atomic<bool>>(false);
    runAside(
        [due](AutoBackup& aside, const StepControl&) {
            *due = aside.dailyDue();
            return AutoBackup::Result{};
        },
        false,
        [this, due] {
            // A close begun meanwhile takes its own backup.
            if (*due && timer_->isActive())
                runAside(
                    [](AutoBackup& aside, const StepControl& control) { return aside.takeDaily(control); },
                    true);
        });
}

void AutoBackupRunner::closing() {
    timer_->stop();
    finishAside();
    QString folder;
    guarded([&] { folder = autoBackupFolder(link_, loadAutoBackupSettings(context_.data.cntRemote())); });
    runAside([](AutoBackup& aside, const StepControl& control) { return aside.closing(control); }, true);
    // The windows are gone; without a word the program would seem to hang
    // in the task list. The note says what it waits for, and its "取消"
    // lets the operator leave without the backup.
    QProgressDialog note(QStringLiteral("正在进行退出时的自动备份，把数据备份到“%1”，请稍候……\n"
                                        "单击“取消”可以不备份而直接退出。")
                             .arg(QDir::toNativeSeparators(folder)),
                         QStringLiteral("取消"), 0, 0);
    note.setWindowTitle(QStringLiteral("自动备份"));
    note.setMinimumDuration(500);
    note.setValue(0); // starts the clock that shows the note
    QEventLoop loop;
    connect(this, &AutoBackupRunner::asideFinished, &loop, &QEventLoop::quit);
    connect(&note, &QProgressDialog::canceled, &loop, [this] { cancel(); });
    if (busy())
        loop.exec();
    finishAside();
    if (cancelAsked_ && asideResult_.outcome == AutoBackup::Outcome::Failed)
        context_.dialogs.ShowWarning(QStringLiteral("退出时的自动备份已取消，本次没有备份数据。"));
}

} // namespace qv
