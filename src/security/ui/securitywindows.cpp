/*
 * Runs the login and password change windows modally, each over a controller that lives only for
 * that one call.
 */
#include "security/ui/securitywindows.h"

#include "security/inputmethods.h"
#include "security/ui/loginwindow.h"
#include "security/ui/passwordwindow.h"

namespace qv {

bool Login(SecurityComponent& security, Dialogs& dialogs, LastLoginUser& lastUser) {
    // Called only for its check: without a connection it throws Error before any window is built.
    security.database();
    LoginController controller(security, dialogs, lastUser);
    LoginWindow window(controller, availableInputMethods());
    return window.exec() == QDialog::Accepted;
}

void ChangePassword(SecurityComponent& security, Dialogs& dialogs, QWidget* parent) {
    if (!security.hasDatabaseConnection() || security.UserID().isEmpty()) {
        dialogs.ShowInfo(QStringLiteral("请先给控件设置正确的属性"));
        return;
    }
    PasswordChangeController controller(security, dialogs);
    PasswordWindow window(controller, parent);
    window.exec();
}

} // namespace qv
