#pragma once

#include "core/appcontext.h"
#include "maintenance/autobackup.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace qv {

// "自动备份": the office's automatic backup settings, kept in the database,
// and what became of the last backup.
class AutoBackupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit AutoBackupBox(AppContext& context, QWidget* parent = nullptr);

    // The settings as the controls show them.
    AutoBackupSettings settings() const;
    void showSettings(const AutoBackupSettings& settings);
    // Checks and stores the settings; returns whether they were stored.
    bool save();
    void refreshStatus();

    QCheckBox* enabledBox() const { return enabled_; }
    QLineEdit* folderBox() const { return folder_; }
    QCheckBox* onCloseBox() const { return onClose_; }
    QCheckBox* dailyBox() const { return daily_; }
    QTimeEdit* dailyTimeBox() const { return dailyAt_; }
    QSpinBox* keepDailyBox() const { return keepDaily_; }
    QSpinBox* keepMonthlyBox() const { return keepMonthly_; }
    QLabel* statusLabel() const { return status_; }

private:
    void chooseFolder();
    void enableControls();

    AppContext& context_;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* onClose_ = nullptr;
    QCheckBox* daily_ = nullptr;
    QTimeEdit* dailyAt_ = nullptr;
    QSpinBox* keepDaily_ = nullptr;
    QSpinBox* keepMonthly_ = nullptr;
    QLabel* status_ = nullptr;
    QList<QWidget*> details_;
};

} // namespace qv
