/*
 * Checks the login and password-change windows on top of their controllers. It looks at prefilled
 * fields, focus moves, the default button and how each dialog closes, and checks that
 * ChangePassword refuses an unbound component or a missing operator. Windows are shown and made
 * active first so focus checks and simulated keys act as they would for a user.
 */
#include "security/security_fixture.h"
#include "security/ui/loginwindow.h"
#include "security/ui/passwordwindow.h"
#include "security/ui/securitywindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

class SecurityWindowsTest : public SecurityTest {
protected:
    // Shows the window and waits until it is active, so focus and key events reach it. A failed
    // wait ends only this helper, not the test.
    void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_P(SecurityWindowsTest, LoginWindowPrefillsTheLastCodeAndEnterInItGoesToThePassword) {
    lastUser.write("0002");
    LoginController controller(security, dialogs, lastUser);
    LoginWindow window(controller, {"fcitx", "系统默认"});
    showActive(window);
    EXPECT_EQ(window.userBox()->text(), "0002");
    // The first entry of the input-method list is the preselected one.
    EXPECT_EQ(window.inputMethodBox()->currentText(), "fcitx");
    EXPECT_EQ(window.passwordBox()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.confirmButton()->isDefault());

    window.userBox()->setFocus();
    // Return in the code box only moves focus to the password box; the attempt count stays at 3.
    QTest::keyClick(window.userBox(), Qt::Key_Return);
    EXPECT_TRUE(window.passwordBox()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "Enter in the code box must not spend an attempt";
    EXPECT_EQ(controller.attemptsLeft(), 3);

    QTest::keyClicks(window.passwordBox(), "pw2");
    // Return in the password box presses the default confirm button, and the dialog closes
    // accepted.
    QTest::keyClick(window.passwordBox(), Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(security.UserName(), "张会计");
    EXPECT_EQ(security.LoginDeptID(), "fcitx");
}

TEST_P(SecurityWindowsTest, LoginWindowClosesWithCancelAfterTheThirdFailure) {
    LoginController controller(security, dialogs, lastUser);
    LoginWindow window(controller, {"系统默认"});
    showActive(window);
    window.userBox()->setText("0002");
    window.passwordBox()->setText("bad");
    // The first two failures keep the window open with focus back in the password box.
    for (int i = 0; i < 2; ++i) {
        window.confirmButton()->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.passwordBox()->hasFocus());
    }
    window.confirmButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(dialogs.texts(Kind::Error), QStringList{"非法用户！系统将终止运行！"});
    // No login succeeded, so the last-operator setting was never written.
    EXPECT_EQ(lastUser.read(), "");
}

TEST_P(SecurityWindowsTest, PasswordWindowBindsTheController) {
    // The operator is set on the component directly instead of through a login.
    security.setLogin("0002", "张会计", "", "pw2");
    PasswordChangeController controller(security, dialogs);
    PasswordWindow window(controller);
    showActive(window);
    EXPECT_TRUE(window.oldPasswordBox()->hasFocus());
    window.oldPasswordBox()->setText("wrong");
    window.newPasswordBox()->setText("n");
    window.confirmationBox()->setText("n");
    window.newPasswordBox()->setFocus();
    window.okButton()->click();
    // A wrong old password returns focus to the old-password box, even though focus was moved to
    // the new-password box.
    EXPECT_TRUE(window.oldPasswordBox()->hasFocus());
    EXPECT_EQ(dialogs.texts(), QStringList{"旧密码输错了.请重新输入."});
    window.oldPasswordBox()->setText("pw2");
    window.confirmationBox()->setText("m");
    window.okButton()->click();
    // Once the old password is right, a mismatched confirmation sends focus to the new-password
    // box.
    EXPECT_TRUE(window.newPasswordBox()->hasFocus());
    window.confirmationBox()->setText("n");
    window.okButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(isPasswordHash(storedPassword(db(), "0002")));
}

TEST_P(SecurityWindowsTest, ChangePasswordNeedsAnOperatorAndAConnection) {
    SecurityComponent unbound;
    // Both calls fail their precondition, so each records the same info message.
    ChangePassword(unbound, dialogs, nullptr);
    ChangePassword(security, dialogs, nullptr); // connected, nobody logged in
    EXPECT_EQ(dialogs.texts(Kind::Info), QStringList(2, "请先给控件设置正确的属性"));
}

QV_INSTANTIATE_FOR_ENGINES(SecurityWindowsTest);

} // namespace
} // namespace qv::test
