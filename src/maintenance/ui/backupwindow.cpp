/*
 * Builds the backup and restore window: a folder box with the files in that folder, a manual
 * backup button, the automatic backup box, and a restore button that picks a file through
 * chooseRestoreFile. Both actions disable the window, hand the work to the BackupController with a
 * StepControl from startProgress, then drop the progress dialog with finishProgress and enable the
 * window again. The progress dialog is created lazily on the step's first report or cancel query.
 * It is held through a QPointer, so a deleted dialog reads as null.
 */
#include "maintenance/ui/backupwindow.h"

#include "core/ui/windowframe.h"
#include "maintenance/ui/autobackupbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

BackupWindow::BackupWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), controller_(context.data, context.dialogs),
      server_(!context.data.dataLink().isEmbedded()) {
    const QString caption = QStringLiteral("数据备份与恢复");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmBackup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    QToolBar* bar = newToolBar(this);
    layout->addWidget(bar);
    QAction* close =
        addToolButton(bar, QStringLiteral("关闭"), QStringLiteral("关闭"), QStringLiteral("close"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    layout->addWidget(newHeading(caption, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    auto* backupBox = new QGroupBox(QStringLiteral("数据备份"), this);
    auto* backupLayout = new QVBoxLayout(backupBox);
    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("备份到文件夹："), backupBox);
    folder_ = new QLineEdit(backupBox);
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setAccessibleName(QStringLiteral("备份到文件夹"));
    folderLabel->setBuddy(folder_);
    auto* browse = new QPushButton(QStringLiteral("选择文件夹..."), backupBox);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    backupLayout->addLayout(folderRow);
    auto* filesLabel = new QLabel(QStringLiteral("文件夹中的文件："), backupBox);
    files_ = new QListWidget(backupBox);
    files_->setObjectName(QStringLiteral("files"));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filesLabel->setBuddy(files_);
    backupLayout->addWidget(filesLabel);
    backupLayout->addWidget(files_, 1);
    auto* backupButton = new QPushButton(QStringLiteral("备  份"), backupBox);
    auto* backupRow = new QHBoxLayout;
    backupRow->addStretch();
    backupRow->addWidget(backupButton);
    backupLayout->addLayout(backupRow);
    body->addWidget(backupBox, 1);
    auto_ = new AutoBackupBox(context, this);
    body->addWidget(auto_);

    auto* restoreBox = new QGroupBox(QStringLiteral("数据恢复"), this);
    auto* restoreLayout = new QHBoxLayout(restoreBox);
    restoreLayout->addWidget(
        new QLabel(QStringLiteral("选择一个备份文件，用它覆盖当前的全部数据。恢复前会先备份当前数据。"),
                   restoreBox),
        1);
    auto* restoreButton = new QPushButton(QStringLiteral("恢  复"), restoreBox);
    restoreLayout->addWidget(restoreButton);
    body->addWidget(restoreBox);
    layout->addLayout(body, 1);

    // The default asks for an existing file, starting in whatever the folder box holds, filtered
    // to the controller's backup file types.
    chooseRestoreFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("选择备份数据文件"), folder_->text(),
                                            controller_.backupFilter());
    };
    connect(browse, &QPushButton::clicked, this, &BackupWindow::chooseFolder);
    // Typing a folder and leaving the box lists its files again, just as choosing one with the
    // browse button does.
    connect(folder_, &QLineEdit::editingFinished, this, &BackupWindow::listFiles);
    connect(backupButton, &QPushButton::clicked, this, &BackupWindow::backup);
    connect(restoreButton, &QPushButton::clicked, this, &BackupWindow::restore);
    resize(700, 660);
}

void BackupWindow::chooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份文件夹"), folder_->text());
    // A cancelled folder dialog returns an empty text, so the box and the list stay as they were.
    if (folder.isEmpty())
        return;
    folder_->setText(QDir::toNativeSeparators(folder));
    listFiles();
}

void BackupWindow::listFiles() {
    files_->clear();
    const QDir dir(QDir::fromNativeSeparators(folder_->text().trimmed()));
    // An empty path has to be caught before listing, because a QDir built from an empty path
    // refers to the current directory; a missing folder likewise leaves the list empty.
    if (folder_->text().trimmed().isEmpty() || !dir.exists())
        return;
    files_->addItems(dir.entryList(QDir::Files, QDir::Name));
}

// The dialog is made when the step first reports or asks, after the
// questions, and shows only when the step takes a while. Meanwhile the
// step's calls keep the windows painting, and the dialog, modal to the whole
// program, is the only thing that takes a click: its "取消". At 100 % it
// closes, before the step's message.
StepControl BackupWindow::startProgress(const QString& label) {
    // Any dialog of an earlier step is dropped first, so each step gets a fresh dialog whose
    // cancel state starts clear.
    finishProgress();
    const auto display = [this, label]() -> QProgressDialog* {
        if (!progress_) {
            progress_ = new QProgressDialog(label, QStringLiteral("取消"), 0, 100, this);
            progress_->setWindowTitle(windowTitle());
            progress_->setWindowModality(Qt::ApplicationModal);
            progress_->setMinimumDuration(300);
            // Setting the first value starts the minimum-duration clock, so the dialog appears
            // only if the step is still running after 300 ms.
            progress_->setValue(0);
        }
        return progress_;
    };
    StepControl control;
    // A server dump's size is not known before it ends: a busy bar and the
    // bytes written stand in for a share.
    control.progress = [this, display, label](qint64 done, qint64 total) {
        QProgressDialog* dialog = display();
        // With a total the share is a percentage: 50 MB done of 200 MB gives 25, and done past
        // total is capped at 100. With no total on an embedded database the value jumps straight
        // to 100, which closes the dialog.
        if (total > 0 || !server_) {
            dialog->setValue(total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 100);
            return;
        }
        // A range of 0 to 0 turns the bar into a busy indicator, and the label counts the bytes in
        // MB with one decimal: 5242880 bytes shows as 5.0.
        dialog->setRange(0, 0);
        dialog->setLabelText(QStringLiteral("%1（已写入 %2 MB）")
                                 .arg(label)
                                 .arg(static_cast<double>(done) / 1048576.0, 0, 'f', 1));
    };
    control.cancel = [this, display] {
        QProgressDialog* dialog = display();
        // Processing events lets the windows repaint and the dialog's cancel button take a click
        // while the step runs.
        QApplication::processEvents();
        // If the dialog was deleted while events ran, the QPointer is null and the comparison
        // fails before the deleted dialog is touched, so the step is told it was not cancelled.
        return progress_ == dialog && dialog->wasCanceled();
    };
    return control;
}

void BackupWindow::finishProgress() {
    delete progress_;
}

void BackupWindow::backup() {
    const QString folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    // The window is disabled during the step so that no second backup or restore can start from
    // it.
    setEnabled(false);
    controller_.backup(folder, startProgress(QStringLiteral("正在备份...")));
    finishProgress();
    setEnabled(true);
    // The list is refilled to show the folder after the backup, and the automatic box's status is
    // read again from the database.
    listFiles();
    auto_->refreshStatus();
}

void BackupWindow::restore() {
    // A null function counts as a cancelled choice, just as an empty answer does.
    const QString file = chooseRestoreFile ? chooseRestoreFile() : QString();
    if (file.isEmpty())
        return;
    setEnabled(false);
    controller_.restore(file, startProgress(QStringLiteral("正在恢复...")));
    finishProgress();
    setEnabled(true);
}

} // namespace qv
