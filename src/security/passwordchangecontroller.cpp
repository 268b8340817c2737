#include "security/passwordchangecontroller.h"

#include "core/errors.h"
#include "core/sql.h"
#include "security/passwords.h"
#include "security/passwordscramble.h"

namespace qv {

PasswordChangeController::PasswordChangeController(SecurityComponent& security, Dialogs& dialogs)
    : security_(security), dialogs_(dialogs) {
    security_.database();
}

PasswordChangeController::Outcome PasswordChangeController::storeFailed() {
    if (attemptsLeft_ <= 0) {
        dialogs_.ShowWarning(QStringLiteral("非法用户;系统将停止设置密码!"));
        return Outcome::Refused;
    }
    return Outcome::StayOpen;
}

PasswordChangeController::Outcome PasswordChangeController::confirm(const QString& oldPassword,
                                                                    const QString& newPassword,
                                                                    const QString& confirmation) {
    --attemptsLeft_;

    // The old password is the one typed at login (or set by the last change);
    // the test does not spend an attempt.
    if (oldPassword != security_.passWordOption().DecryptPassWord()) {
        dialogs_.ShowInfo(QStringLiteral("旧密码输错了.请重新输入."));
        return Outcome::FocusOldPassword;
    }
    if (ansiLength(newPassword) > kMaxPasswordBytes) {
        dialogs_.ShowInfo(
            QStringLiteral("你笨不笨？设这么长密码，记得住吗？（密码设置不能多于20个字符，请重新设置。）"));
        return Outcome::FocusNewPassword;
    }
    if (newPassword != confirmation) {
        dialogs_.ShowInfo(QStringLiteral("新密码与确认密码不一样.请重新输入."));
        return Outcome::FocusNewPassword;
    }

    const QSqlDatabase db = security_.database();
    const QString userId = security_.UserID();
    try {
        if (!sqlScalar(db, "SELECT UserId FROM Users WHERE UserId = :id", {{"id", userId}}).isValid())
            return storeFailed();
        runSql(db, "UPDATE Users SET PSWord = :password WHERE UserId = :id",
               {{"password", storedFormOf(newPassword)}, {"id", userId}});
    } catch (const Error& e) {
        // Not silently: the operator must know the old password still holds.
        dialogs_.ShowError(e.message());
        return storeFailed();
    }
    // Only now that the row holds it: a failed save leaves the old password in
    // force in the database and here alike.
    security_.passWordOption().setDecryptPassWord(isBlankPassword(newPassword) ? QString() : newPassword);
    dialogs_.ShowInfo(QStringLiteral("密码更改成功."));
    return Outcome::Accepted;
}

} // namespace qv
