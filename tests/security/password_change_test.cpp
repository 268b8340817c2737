/*
 * Tests PasswordChangeController for an operator logged in through loginHere. It calls
 * confirm(old, new, confirmation) and checks the outcome, the recorded messages, the stored row,
 * and the password the component remembers. loginAnew checks each change in a fresh component, so
 * it reads the database and not the component's state. Cases cover unlimited retries of the old
 * password, a 20-byte GBK limit, a blank new password stored as empty, a deleted operator row, and
 * a failing update.
 */
#include "security/passwordchangecontroller.h"
#include "security/security_fixture.h"

namespace qv::test {
namespace {

using Outcome = PasswordChangeController::Outcome;
using Kind = RecordingDialogs::Kind;

// The exact message expected whenever the new password is over the length limit.
const QString kTooLong =
    QStringLiteral("你笨不笨？设这么长密码，记得住吗？（密码设置不能多于20个字符，请重新设置。）");

class PasswordChangeTest : public SecurityTest {
protected:
    // A fresh controller per call, so no state carries between confirms.
    PasswordChangeController& window() {
        controller = std::make_unique<PasswordChangeController>(security, dialogs);
        controller->start();
        return *controller;
    }

    std::unique_ptr<PasswordChangeController> controller;
};

TEST_P(PasswordChangeTest, NewPasswordIsStoredAsHashAndOldOneNoLongerWorks) {
    loginHere("0002", "pw2");
    EXPECT_EQ(window().confirm("pw2", "新密码abc", "新密码abc"), Outcome::Accepted);
    EXPECT_EQ(dialogs.texts(), QStringList{"密码更改成功."});
    const QString stored = storedPassword(db(), "0002");
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_EQ(security.passWordOption().DecryptPassWord(), "新密码abc");
    EXPECT_EQ(loginAnew("0002", "pw2"), LoginController::Outcome::WrongPassword);
    EXPECT_EQ(loginAnew("0002", "新密码abc"), LoginController::Outcome::Accepted);
    // The same run takes the new password as the old one at once.
    EXPECT_EQ(window().confirm("新密码abc", "third", "third"), Outcome::Accepted);
}

TEST_P(PasswordChangeTest, WrongOldPasswordMayBeRetriedAnyNumberOfTimes) {
    loginHere("0002", "pw2");
    PasswordChangeController& change = window();
    // Five wrong old passwords in a row stay open each time with an info message, and the sixth
    // try with the right one still succeeds.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change.confirm("PW2", "n", "n"), Outcome::FocusOldPassword);
    EXPECT_EQ(dialogs.texts(Kind::Info), QStringList(5, "旧密码输错了.请重新输入."));
    EXPECT_EQ(change.confirm("pw2", "n", "n"), Outcome::Accepted);
}

TEST_P(PasswordChangeTest, LengthLimitCountsGbkBytesAndConfirmationMustMatch) {
    loginHere("0002", "pw2");
    const struct {
        QString password;
        QString confirmation;
        Outcome outcome;
        QString message;
    } cases[] = {
        {QString(21, u'a'), QString(21, u'a'), Outcome::FocusNewPassword, kTooLong},
        {QString(11, u'中'), QString(11, u'中'), Outcome::FocusNewPassword, kTooLong},
        {QString(10, u'中') + "a", QString(10, u'中') + "a", Outcome::FocusNewPassword, kTooLong},
        {"abc", "abd", Outcome::FocusNewPassword, "新密码与确认密码不一样.请重新输入."},
        {QString(20, u'a'), QString(20, u'a'), Outcome::Accepted, "密码更改成功."},
        {QString(10, u'中'), QString(10, u'中'), Outcome::Accepted, "密码更改成功."},
    };
    // Tracks the password as of the last accepted case, so each case's old password is right.
    QString current = "pw2";
    for (const auto& c : cases) {
        dialogs.clear();
        EXPECT_EQ(window().confirm(current, c.password, c.confirmation), c.outcome)
            << c.password.toStdString();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.password.toStdString();
        if (c.outcome == Outcome::Accepted) {
            current = c.password;
            EXPECT_EQ(loginAnew("0002", c.password), LoginController::Outcome::Accepted);
        }
    }
}

TEST_P(PasswordChangeTest, EmptyNewPasswordStoresNothingAndNeedsEmptyBoxesAfterwards) {
    loginHere("0002", "pw2");
    // A new password of spaces is accepted but stored as an empty column.
    EXPECT_EQ(window().confirm("pw2", "   ", "   "), Outcome::Accepted);
    EXPECT_EQ(storedPassword(db(), "0002"), "");
    EXPECT_EQ(loginAnew("0002", "   "), LoginController::Outcome::WrongPassword);
    EXPECT_EQ(loginAnew("0002", ""), LoginController::Outcome::Accepted);
    // The old password is now empty: spaces are refused and an empty box is accepted.
    EXPECT_EQ(window().confirm("   ", "x", "x"), Outcome::FocusOldPassword);
    EXPECT_EQ(window().confirm("", "x", "x"), Outcome::Accepted);
}

TEST_P(PasswordChangeTest, VanishedOperatorRowEndsAfterThreeTries) {
    loginHere("0002", "pw2");
    runSql(db(), "DELETE FROM Users WHERE UserId = '0002'");
    dialogs.clear();
    PasswordChangeController& change = window();
    // With the row gone, the first two tries stay open silently, and only the third is refused
    // with a warning.
    EXPECT_EQ(change.confirm("pw2", "n", "n"), Outcome::StayOpen);
    EXPECT_EQ(change.confirm("pw2", "n", "n"), Outcome::StayOpen);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(change.confirm("pw2", "n", "n"), Outcome::Refused);
    EXPECT_EQ(dialogs.texts(Kind::Warning), QStringList{"非法用户;系统将停止设置密码!"});
    EXPECT_EQ(security.passWordOption().DecryptPassWord(), "pw2");
}

TEST_P(PasswordChangeTest, DatabaseErrorIsShownAndKeepsTheOldPassword) {
    loginHere("0002", "pw2");
    // A table the update cannot write any more.
    execDirect(db(), "ALTER TABLE Users RENAME COLUMN PSWord TO PSWordGone");
    dialogs.clear();
    EXPECT_EQ(window().confirm("pw2", "n", "n"), Outcome::StayOpen);
    // Exactly one error, no success message, and the remembered password stays as it was.
    ASSERT_EQ(dialogs.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs.texts(Kind::Info).isEmpty());
    EXPECT_EQ(security.passWordOption().DecryptPassWord(), "pw2");
}

QV_INSTANTIATE_FOR_ENGINES(PasswordChangeTest);

} // namespace
} // namespace qv::test
