#pragma once

#include "core/dialogs.h"
#include "security/securitycomponent.h"

namespace qv {

// The password change window's rules for the logged-in operator: the
// old-password test, the 20-byte limit, the confirmation, and the new
// password stored as its hash (empty for a blank one).
class PasswordChangeController {
public:
    enum class Outcome {
        FocusOldPassword, // stay open, the old password was wrong
        FocusNewPassword, // stay open, the new password was refused
        StayOpen,         // stay open without a message
        Accepted,         // close with OK
        Refused,          // close with Cancel
    };

    // Throws Error when the component has no connection.
    PasswordChangeController(SecurityComponent& security, Dialogs& dialogs);

    // The window is shown: three attempts again.
    void start() { attemptsLeft_ = 3; }
    int attemptsLeft() const { return attemptsLeft_; }

    // "确定"
    Outcome confirm(const QString& oldPassword, const QString& newPassword, const QString& confirmation);

    static constexpr int kMaxPasswordBytes = 20;

private:
    Outcome storeFailed();

    SecurityComponent& security_;
    Dialogs& dialogs_;
    qint16 attemptsLeft_ = 3;
};

} // namespace qv
