#pragma once

#include "security/logincontroller.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace qv {

// The companies (帐套) the login window offers; the program supplies them.
class CompanyChoice {
public:
    virtual ~CompanyChoice() = default;
    virtual QStringList names() const = 0;
    virtual int current() const = 0;
    // Each returns true when the window should close so that the program
    // reopens on the company chosen; false leaves everything as it was.
    virtual bool choose(int index, QWidget* parent) = 0;
    virtual bool createNew(QWidget* parent) = 0;
    virtual bool openFolder(QWidget* parent) = 0;
};

// The login window: no title bar, centred on the screen. Accepted when an
// operator was let in, rejected on "取消" or after the third failure.
class LoginWindow : public QDialog {
public:
    // Closed with this code: another company was chosen, the program reopens
    // on it and shows the login again.
    static constexpr int kCompanyChosen = 2;

    // Without companies the window logs into the one database that is open.
    LoginWindow(LoginController& controller, const QStringList& inputMethods, QWidget* parent = nullptr,
                CompanyChoice* companies = nullptr);

    QLineEdit* userBox() const { return user_; }
    QLineEdit* passwordBox() const { return password_; }
    QComboBox* inputMethodBox() const { return inputMethod_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QComboBox* companyBox() const { return company_; }
    QPushButton* newCompanyButton() const { return newCompany_; }
    QPushButton* openCompanyButton() const { return openCompany_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    QWidget* buildBanner();
    void addCompanyRow(QFormLayout* form);
    void companyChosen(int index);

    LoginController& controller_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* inputMethod_;
    QPushButton* confirm_;
    QPushButton* cancel_;
    CompanyChoice* companies_;
    QComboBox* company_ = nullptr;
    QPushButton* newCompany_ = nullptr;
    QPushButton* openCompany_ = nullptr;
};

} // namespace qv
