#pragma once

#include "core/appcontext.h"
#include "maintenance/backupcontroller.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;

namespace qv {

class AutoBackupBox;

// "数据备份与恢复": a folder chooser with the folder's files for the backup,
// the automatic backup settings, and the restore from a chosen backup file.
class BackupWindow : public QWidget {
    Q_OBJECT
public:
    explicit BackupWindow(AppContext& context, QWidget* parent = nullptr);

    // Asks for the file to restore; an empty text means cancelled. Tests
    // replace the file dialog with their own answer.
    std::function<QString()> chooseRestoreFile;

    QLineEdit* folderBox() const { return folder_; }
    QListWidget* fileList() const { return files_; }
    AutoBackupBox* autoBackupBox() const { return auto_; }

private:
    void chooseFolder();
    void listFiles();
    void backup();
    void restore();
    // A progress display with "取消" for one step, and what the step is
    // given to report to it and ask it.
    StepControl startProgress(const QString& label);
    void finishProgress();

    BackupController controller_;
    QLineEdit* folder_ = nullptr;
    QListWidget* files_ = nullptr;
    AutoBackupBox* auto_ = nullptr;
    QPointer<QProgressDialog> progress_;
    // Set by the progress dialog's "取消"; a new one for every run.
    bool server_ = false;
};

} // namespace qv
