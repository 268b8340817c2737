#pragma once

#include "core/dialogs.h"
#include "security/lastloginuser.h"
#include "security/securitycomponent.h"

namespace qv {

// The login window's rules: three attempts shared by wrong codes and wrong
// passwords, the messages of each failure, and on success the operator in the
// security component and his code in the last-operator setting.
class LoginController {
public:
    enum class Outcome {
        WrongCode,     // stay open; the code box wants correcting
        WrongPassword, // stay open; the password box wants correcting
        Accepted,      // close with OK
        Refused,       // third failure: close with Cancel, the program ends
    };

    LoginController(SecurityComponent& security, Dialogs& dialogs, LastLoginUser& lastUser);

    // The window is shown: three attempts again.
    void start() { attemptsLeft_ = 3; }
    int attemptsLeft() const { return attemptsLeft_; }

    // The code to prefill: the last operator who logged in here.
    QString lastUserId() const { return lastUser_.read(); }

    // "确认". A legacy stored password is replaced by its hash when it matched.
    Outcome confirm(const QString& userId, const QString& password, const QString& inputMethod);

private:
    Outcome fail(Outcome outcome, const QString& warningStart);

    SecurityComponent& security_;
    Dialogs& dialogs_;
    LastLoginUser& lastUser_;
    qint16 attemptsLeft_ = 3;
};

} // namespace qv
