/*
 * Builds the 更改密码 dialog, whose three masked boxes are passed as texts to a
 * PasswordChangeController. The controller decides the outcome; the window only closes or moves
 * focus to match it. controller_.start() runs once the dialog is built, and each show puts focus
 * on the old password.
 */
#include "security/ui/passwordwindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

PasswordWindow::PasswordWindow(PasswordChangeController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(QStringLiteral("更改密码"));
    setObjectName("PasswordWindow");
    // Removes the help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* heading = new QLabel(QStringLiteral("更改用户的的登录密码"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    // Every box is masked and at least 200 pixels wide, so the form's field column has one width.
    auto passwordBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        box->setMinimumWidth(200);
        return box;
    };
    old_ = passwordBox("oldPassword");
    new_ = passwordBox("newPassword");
    confirmation_ = passwordBox("confirmation");

    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    auto addRow = [form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    // &O, &N and &F are Alt mnemonics; setBuddy sends each one to its box.
    addRow(QStringLiteral("旧密码(&O)"), old_);
    addRow(QStringLiteral("新密码(&N)"), new_);
    addRow(QStringLiteral("确认新密码(&F)"), confirmation_);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The size is fixed to the layout's hint as it is at construction.
    setFixedSize(sizeHint());

    // Escape rejects a QDialog already; "取消" does the same.
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    controller_.start();
}

void PasswordWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show starts on the old password, the first box to fill in.
    old_->setFocus();
}

void PasswordWindow::confirm() {
    // The focus outcomes select the named box's text for retyping. StayOpen leaves the boxes and
    // the focus as they are.
    switch (controller_.confirm(old_->text(), new_->text(), confirmation_->text())) {
    case PasswordChangeController::Outcome::Accepted:
        accept();
        break;
    case PasswordChangeController::Outcome::Refused:
        reject();
        break;
    case PasswordChangeController::Outcome::FocusOldPassword:
        old_->setFocus();
        old_->selectAll();
        break;
    case PasswordChangeController::Outcome::FocusNewPassword:
        new_->setFocus();
        new_->selectAll();
        break;
    case PasswordChangeController::Outcome::StayOpen:
        break;
    }
}

} // namespace qv
