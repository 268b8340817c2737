/*
 * Checks a login attempt against the Users row and spends one of the shared attempts on each
 * confirm. On a match it replaces a legacy or weak stored password with a fresh hash. It then
 * records the operator in the security component and in the last-operator setting.
 */
#include "security/logincontroller.h"

#include "core/errors.h"
#include "core/sql.h"
#include "security/passwords.h"

#include <QDebug>

namespace qv {

LoginController::LoginController(SecurityComponent& security, Dialogs& dialogs, LastLoginUser& lastUser)
    : security_(security), dialogs_(dialogs), lastUser_(lastUser) {}

LoginController::Outcome LoginController::fail(Outcome outcome, const QString& warningStart) {
    // The attempt was counted before this check. After start(), the first failure leaves 2 and
    // warns of 2 chances. The third failure leaves 0 and ends with Refused.
    if (attemptsLeft_ != 0) {
        dialogs_.ShowWarning(warningStart + QString::number(attemptsLeft_) + QStringLiteral("次机会。"));
        return outcome;
    }
    dialogs_.ShowError(QStringLiteral("非法用户！系统将终止运行！"));
    return Outcome::Refused;
}

LoginController::Outcome LoginController::confirm(const QString& userId, const QString& password,
                                                  const QString& inputMethod) {
    const QSqlDatabase db = security_.database();
    // Counted before the lookup, so a wrong code and a wrong password each cost one attempt alike.
    --attemptsLeft_;

    QSqlQuery row =
        runSql(db, "SELECT UserId, User_name, PSWord FROM Users WHERE UserId = :id", {{"id", userId}});
    if (!row.next())
        return fail(Outcome::WrongCode, QStringLiteral("操作员名错,请重新输入!您还有"));

    const QString stored = row.value("PSWord").toString();
    const PasswordCheck check = checkPassword(stored, password);
    if (!check.matches)
        return fail(Outcome::WrongPassword, QStringLiteral("密码错,请重新输入!您还有"));

    if (check.needsUpgrade) {
        // The operator is in; a database that refuses the new form now (read
        // only, say) keeps the old one until the next login.
        try {
            runSql(db, "UPDATE Users SET PSWord = :password WHERE UserId = :id",
                   {{"password", hashPassword(password)}, {"id", userId}});
        } catch (const Error& e) {
            qWarning().noquote() << "password not upgraded:" << e.message();
        }
    }

    security_.setLogin(userId, row.value("User_name").toString(), inputMethod, password);
    // Reached only after a match, so a failed attempt never changes the code prefilled next time.
    lastUser_.write(userId);
    return Outcome::Accepted;
}

} // namespace qv
