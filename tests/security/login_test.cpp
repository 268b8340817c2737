/*
 * Drives LoginController against the security fixture's two operators and checks outcomes,
 * recorded dialog texts, the component's state and the last-operator setting. The three-attempt
 * limit is shared by wrong codes and wrong passwords. A fourth attempt is never made because the
 * third failure is refused with a single error. Stored password forms are covered: empty, spaces
 * kept as typed, two legacy scrambles replaced by a hash on the first good login, and hashes. It
 * also checks that codes match only exactly, and that an unbound component throws.
 */
#include "core/errors.h"
#include "security/passwordscramble.h"
#include "security/security_fixture.h"

namespace qv::test {
namespace {

using Outcome = LoginController::Outcome;
using Kind = RecordingDialogs::Kind;

class LoginTest : public SecurityTest {
protected:
    // A fresh window: a new controller with three attempts.
    LoginController& window() {
        controller = std::make_unique<LoginController>(security, dialogs, lastUser);
        controller->start();
        return *controller;
    }

    std::unique_ptr<LoginController> controller;
};

TEST_P(LoginTest, ThreeFailuresOfEitherKindEndTheLogin) {
    // Each case lists three attempts, three expected outcomes and the two warnings before refusal.
    // The warnings count down from 2 to 1 chances whichever kind of mistake was made.
    const struct {
        const char* name;
        QList<std::pair<QString, QString>> attempts; // code, password
        QList<Outcome> outcomes;
        QStringList warnings;
    } cases[] = {
        {"codes",
         {{"9999", ""}, {"0003", ""}, {"x", ""}},
         {Outcome::WrongCode, Outcome::WrongCode, Outcome::Refused},
         {"操作员名错,请重新输入!您还有2次机会。", "操作员名错,请重新输入!您还有1次机会。"}},
        {"passwords",
         {{"0002", "pw"}, {"0002", "PW2"}, {"0002", ""}},
         {Outcome::WrongPassword, Outcome::WrongPassword, Outcome::Refused},
         {"密码错,请重新输入!您还有2次机会。", "密码错,请重新输入!您还有1次机会。"}},
        {"mixed",
         {{"0002", "nope"}, {"0009", "pw2"}, {"0002", "nope"}},
         {Outcome::WrongPassword, Outcome::WrongCode, Outcome::Refused},
         {"密码错,请重新输入!您还有2次机会。", "操作员名错,请重新输入!您还有1次机会。"}},
    };
    for (const auto& c : cases) {
        // Clearing per case keeps each case's warnings and single error apart from the previous
        // case.
        dialogs.clear();
        LoginController& login = window();
        for (int i = 0; i < c.attempts.size(); ++i)
            EXPECT_EQ(login.confirm(c.attempts[i].first, c.attempts[i].second, "系统默认"), c.outcomes[i])
                << c.name << " attempt " << i + 1;
        EXPECT_EQ(dialogs.texts(Kind::Warning), c.warnings) << c.name;
        EXPECT_EQ(dialogs.texts(Kind::Error), QStringList{"非法用户！系统将终止运行！"}) << c.name;
        // A refused login leaves the component without a user.
        EXPECT_EQ(security.UserID(), "") << c.name;
    }
}

TEST_P(LoginTest, SuccessFillsTheComponentAndRemembersTheCode) {
    // Written before start so the new controller picks the code up as the last user.
    lastUser.write("0001");
    LoginController& login = window();
    EXPECT_EQ(login.lastUserId(), "0001");
    EXPECT_EQ(login.confirm("0002", "wrong", "系统默认"), Outcome::WrongPassword);
    EXPECT_EQ(lastUser.read(), "0001") << "a failed attempt must leave the last code";
    // The third argument ends up as the component's LoginDeptID.
    EXPECT_EQ(login.confirm("0002", "pw2", "fcitx"), Outcome::Accepted);
    EXPECT_EQ(lastUser.read(), "0002");
    EXPECT_EQ(security.UserID(), "0002");
    EXPECT_EQ(security.UserName(), "张会计");
    EXPECT_EQ(security.LoginDeptID(), "fcitx");
    // The component keeps the typed password in its password option after login.
    EXPECT_EQ(security.passWordOption().DecryptPassWord(), "pw2");
}

TEST_P(LoginTest, OperatorWithoutPasswordAndPasswordsOfSpaces) {
    // The delivered operator has none: only an empty box lets him in.
    EXPECT_EQ(window().confirm("0001", "   ", ""), Outcome::WrongPassword);
    EXPECT_EQ(window().confirm("0001", "", ""), Outcome::Accepted);
    EXPECT_EQ(storedPassword(db(), "0001"), "") << "no password stays no password";

    // A password of spaces written by an earlier version, kept as typed.
    addOperator(db(), "0003", "李四", "   ");
    EXPECT_EQ(window().confirm("0003", "", ""), Outcome::WrongPassword);
    EXPECT_EQ(window().confirm("0003", "  ", ""), Outcome::WrongPassword);
    EXPECT_EQ(window().confirm("0003", "   ", ""), Outcome::Accepted);
    // The matching login rewrote the row as a hash, and the second login checks against that hash.
    EXPECT_TRUE(isPasswordHash(storedPassword(db(), "0003")));
    EXPECT_EQ(window().confirm("0003", "   ", ""), Outcome::Accepted);
}

TEST_P(LoginTest, LegacyScrambledRowsLogInOnceAndAreReplacedByTheHash) {
    // Rows written in both legacy scrambled forms.
    addOperator(db(), "0004", "王五", ScrambleText("abc123"));
    addOperator(db(), "0005", "赵六", ChainScrambleText("密码ok"));
    for (const auto& [id, password] : {std::pair<QString, QString>{"0004", "abc123"}, {"0005", "密码ok"}}) {
        const QString before = storedPassword(db(), id);
        EXPECT_EQ(window().confirm(id, password + "x", ""), Outcome::WrongPassword) << id.toStdString();
        // A failed login must not rewrite the stored legacy form.
        EXPECT_EQ(storedPassword(db(), id), before) << "a failed login leaves the row alone";
        EXPECT_EQ(window().confirm(id, password, ""), Outcome::Accepted) << id.toStdString();
        const QString after = storedPassword(db(), id);
        EXPECT_TRUE(isPasswordHash(after)) << after.toStdString();
        // The new hash must not contain the plain password.
        EXPECT_FALSE(after.contains(password));
        EXPECT_EQ(window().confirm(id, password, ""), Outcome::Accepted) << id.toStdString();
        // Case is significant under the hash: an uppercase variant with "!" is refused.
        EXPECT_EQ(window().confirm(id, password.toUpper() + "!", ""), Outcome::WrongPassword);
    }
}

TEST_P(LoginTest, CodeIsMatchedWholeAndExactly) {
    // Quotes, padding, a prefix and a wildcard must all miss; none may match or change a row.
    for (const char* code : {"0001' OR '1'='1", "0001 ", " 0001", "000", "%", "0001'--"})
        EXPECT_EQ(window().confirm(code, "", ""), Outcome::WrongCode) << code;
    // Two rows remain: the fixture's operators 0001 and 0002.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM Users").toInt(), 2);
}

TEST_P(LoginTest, WithoutConnectionTheComponentSaysSo) {
    SecurityComponent unbound;
    // The component has no database connection set.
    LoginController login(unbound, dialogs, lastUser);
    try {
        login.confirm("0001", "", "");
        // Reached only if confirm returns instead of throwing.
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "property DatabaseConnection is nil.");
    }
}

QV_INSTANTIATE_FOR_ENGINES(LoginTest);

} // namespace
} // namespace qv::test
