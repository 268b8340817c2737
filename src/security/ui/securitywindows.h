#pragma once

#include "core/dialogs.h"
#include "security/lastloginuser.h"
#include "security/securitycomponent.h"

class QWidget;

namespace qv {

// The component's two operations with their windows.

// Shows the login window modally; true when an operator was accepted, who is
// then in the component. Throws Error when the component has no connection.
bool Login(SecurityComponent& security, Dialogs& dialogs, LastLoginUser& lastUser);

// Shows the password change window modally over parent. Without a connection
// or a logged-in operator it says "请先给控件设置正确的属性" and does not open.
void ChangePassword(SecurityComponent& security, Dialogs& dialogs, QWidget* parent);

} // namespace qv
