/*
 * Builds the group box that edits the automatic backup settings kept in the database and shows the
 * state of the last backup. The constructor lays out the controls, loads the stored settings into
 * them with showSettings and fills the status line. settings() reads the controls back into an
 * AutoBackupSettings, and save() checks that value before writing it to the database.
 * enableControls greys the detail controls while automatic backup is off, and greys the daily time
 * unless the daily backup is also checked.
 */
#include "maintenance/ui/autobackupbox.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace qv {

namespace {

// Setting the buddy lets the caption's mnemonic hand focus to the control it names, so one caption
// can lead a row of several controls.
QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Both counts share the upper bound 999 and differ only in the lower bound, so the daily count can
// never drop below 1 while the monthly count may be 0.
QSpinBox* countBox(int minimum, const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, 999);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

AutoBackupBox::AutoBackupBox(AppContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("自动备份"), parent), context_(context) {
    auto* grid = new QGridLayout(this);
    // Column 1 holds the folder box and the rows of time and keep controls, so it takes all the
    // extra width while the captions and the browse button keep their size.
    grid->setColumnStretch(1, 1);

    enabled_ =
        new QCheckBox(QStringLiteral("自动备份数据（设置保存在数据库中，每个工作站都按此执行）"), this);
    enabled_->setObjectName(QStringLiteral("autoEnabled"));
    grid->addWidget(enabled_, 0, 0, 1, 3);

    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("autoFolder"));
    folder_->setAccessibleName(QStringLiteral("自动备份文件夹"));
    // The placeholder shows where backups go when the box is left empty: the default folder
    // derived from the database link, in native separators.
    folder_->setPlaceholderText(QDir::toNativeSeparators(defaultAutoBackupFolder(context.data.dataLink())) +
                                QStringLiteral("（默认）"));
    folder_->setToolTip(
        QStringLiteral("可以选择另一块硬盘、U盘或网络文件夹；留空则备份到数据库文件旁的“备份”文件夹"));
    auto* browse = new QPushButton(QStringLiteral("选择..."), this);
    browse->setAccessibleName(QStringLiteral("选择自动备份文件夹"));
    grid->addWidget(captionFor(QStringLiteral("备份文件夹："), folder_, this), 1, 0);
    grid->addWidget(folder_, 1, 1);
    grid->addWidget(browse, 1, 2);

    onClose_ = new QCheckBox(QStringLiteral("最后一个工作站退出程序时"), this);
    onClose_->setObjectName(QStringLiteral("autoOnClose"));
    daily_ = new QCheckBox(QStringLiteral("程序运行时每天"), this);
    daily_->setObjectName(QStringLiteral("autoDaily"));
    dailyAt_ = new QTimeEdit(this);
    dailyAt_->setObjectName(QStringLiteral("autoDailyAt"));
    dailyAt_->setDisplayFormat(QStringLiteral("HH:mm"));
    dailyAt_->setAccessibleName(QStringLiteral("每天备份的时间"));
    auto* when = new QHBoxLayout;
    when->addWidget(onClose_);
    when->addSpacing(16);
    when->addWidget(daily_);
    when->addWidget(dailyAt_);
    when->addStretch();
    // A row of several controls can give its caption only one buddy, so the caption points at the
    // row's first control, the on-close box.
    auto* whenLabel = captionFor(QStringLiteral("备份时间："), onClose_, this);
    grid->addWidget(whenLabel, 2, 0);
    grid->addLayout(when, 2, 1, 1, 2);

    keepDaily_ = countBox(1, QStringLiteral("autoKeepDaily"), this);
    keepDaily_->setAccessibleName(QStringLiteral("保留每日备份的个数"));
    keepMonthly_ = countBox(0, QStringLiteral("autoKeepMonthly"), this);
    keepMonthly_->setAccessibleName(QStringLiteral("保留每月备份的个数"));
    auto* keep = new QHBoxLayout;
    keep->addWidget(new QLabel(QStringLiteral("最近"), this));
    keep->addWidget(keepDaily_);
    keep->addWidget(new QLabel(QStringLiteral("天的每日备份，以及最近"), this));
    keep->addWidget(keepMonthly_);
    keep->addWidget(new QLabel(QStringLiteral("个月的每月备份；更早的自动备份将被删除"), this));
    keep->addStretch();
    grid->addWidget(captionFor(QStringLiteral("保留："), keepDaily_, this), 3, 0);
    grid->addLayout(keep, 3, 1, 1, 2);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("autoStatus"));
    status_->setWordWrap(true);
    auto* save = new QPushButton(QStringLiteral("保存设置"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(save);
    grid->addLayout(bottom, 4, 0, 1, 3);

    // Every control except the master check box itself; enableControls switches these on and off
    // together.
    details_ = {folder_, browse, onClose_, daily_, dailyAt_, keepDaily_, keepMonthly_};
    connect(enabled_, &QCheckBox::toggled, this, &AutoBackupBox::enableControls);
    connect(daily_, &QCheckBox::toggled, this, &AutoBackupBox::enableControls);
    connect(browse, &QPushButton::clicked, this, &AutoBackupBox::chooseFolder);
    connect(save, &QPushButton::clicked, this, &AutoBackupBox::save);

    // The controls are filled before the status is read, and showSettings sets their enabled state
    // as well.
    showSettings(loadAutoBackupSettings(context.data.cntRemote()));
    refreshStatus();
}

AutoBackupSettings AutoBackupBox::settings() const {
    AutoBackupSettings s;
    s.enabled = enabled_->isChecked();
    // Surrounding spaces are dropped and separators turned forward, so a blank box yields an empty
    // folder, which save accepts as the default folder.
    s.folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    s.onLastClose = onClose_->isChecked();
    s.daily = daily_->isChecked();
    s.dailyAt = dailyAt_->time();
    s.keepDaily = keepDaily_->value();
    s.keepMonthly = keepMonthly_->value();
    return s;
}

void AutoBackupBox::showSettings(const AutoBackupSettings& s) {
    enabled_->setChecked(s.enabled);
    folder_->setText(QDir::toNativeSeparators(s.folder));
    onClose_->setChecked(s.onLastClose);
    daily_->setChecked(s.daily);
    dailyAt_->setTime(s.dailyAt);
    keepDaily_->setValue(s.keepDaily);
    keepMonthly_->setValue(s.keepMonthly);
    // Called directly because setChecked emits toggled only when the state changes, so a box
    // already in the stored state would leave the enabled state of the controls stale.
    enableControls();
}

// The loop enables the daily time along with the rest, and the line after it narrows that: with
// backup on and daily off, the time box ends disabled. Swapping the two steps would undo the
// narrowing.
void AutoBackupBox::enableControls() {
    for (QWidget* w : std::as_const(details_))
        w->setEnabled(enabled_->isChecked());
    dailyAt_->setEnabled(enabled_->isChecked() && daily_->isChecked());
}

void AutoBackupBox::chooseFolder() {
    // An empty box starts the dialog at the default folder, otherwise at the typed folder in
    // forward-slash form; a cancelled dialog returns an empty text and leaves the box unchanged.
    const QString start = folder_->text().trimmed().isEmpty()
                              ? defaultAutoBackupFolder(context_.data.dataLink())
                              : QDir::fromNativeSeparators(folder_->text().trimmed());
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("选择自动备份文件夹"), start);
    if (!folder.isEmpty())
        folder_->setText(QDir::toNativeSeparators(folder));
}

bool AutoBackupBox::save() {
    const AutoBackupSettings s = settings();
    // The checks apply only when backup is on; disabled settings are stored as they stand. With
    // both times unchecked nothing would ever start a backup, so nothing is stored and false is
    // returned.
    if (s.enabled && !s.onLastClose && !s.daily) {
        context_.dialogs.ShowWarning(QStringLiteral("请至少选择一种自动备份的时间!"));
        return false;
    }
    // An empty folder skips this check because it stands for the default folder beside the
    // database file.
    if (s.enabled && !s.folder.isEmpty() && !QFileInfo(s.folder).isDir()) {
        context_.dialogs.ShowWarning(
            QStringLiteral("备份文件夹“%1”不存在，请重新选择!").arg(QDir::toNativeSeparators(s.folder)));
        return false;
    }
    // Only after both checks pass are the settings written; the status line is not refreshed here.
    saveAutoBackupSettings(context_.data.cntRemote(), s);
    context_.dialogs.ShowInfo(QStringLiteral("自动备份设置已保存"));
    return true;
}

void AutoBackupBox::refreshStatus() {
    const BackupHealth health = backupHealth(context_.data.cntRemote(), currentDateTime());
    status_->setText(health.text);
    // An empty style sheet returns the label to the normal text colour after a warning had turned
    // it red.
    status_->setStyleSheet(health.warning ? QStringLiteral("color: #c00000;") : QString());
}

} // namespace qv
