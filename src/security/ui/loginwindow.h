#pragma once

#include "security/logincontroller.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

// The login window: no title bar, centred on the screen. Accepted when an
// operator was let in, rejected on "取消" or after the third failure.
class LoginWindow : public QDialog {
public:
    LoginWindow(LoginController& controller, const QStringList& inputMethods, QWidget* parent = nullptr);

    QLineEdit* userBox() const { return user_; }
    QLineEdit* passwordBox() const { return password_; }
    QComboBox* inputMethodBox() const { return inputMethod_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    QWidget* buildBanner();

    LoginController& controller_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* inputMethod_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

} // namespace qv
