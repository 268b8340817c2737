/*
 * Declares the password change dialog; its accessors hand out the boxes and buttons so they can be
 * filled and clicked from outside.
 */
#pragma once

#include "security/passwordchangecontroller.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

// "更改密码": the logged-in operator changes his own password.
class PasswordWindow : public QDialog {
public:
    // The controller is held by reference and must outlive the window.
    explicit PasswordWindow(PasswordChangeController& controller, QWidget* parent = nullptr);

    QLineEdit* oldPasswordBox() const { return old_; }
    QLineEdit* newPasswordBox() const { return new_; }
    QLineEdit* confirmationBox() const { return confirmation_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    PasswordChangeController& controller_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirmation_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace qv
