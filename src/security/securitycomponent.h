#pragma once

#include "security/passwordoption.h"

#include <QSqlDatabase>
#include <QString>

namespace qv {

// Who logged in, kept for the life of the process: the operator code and name,
// the chosen input method, and the password (in PassWordOption) for the
// password change window's old-password test. Empty until a login succeeds;
// afterwards it changes only through a password change. There is no log-out.
//
// The login and password change windows (security/ui/securitywindows.h) work
// on it; start-up copies UserID, UserName and LoginDeptID into the
// LoginContext.
class SecurityComponent {
public:
    SecurityComponent();

    // The connection the operations use, by its name. Operations throw
    // Error("property DatabaseConnection is nil.") while it is not set or the
    // connection no longer exists.
    void setDatabaseConnection(const QString& connectionName) { connectionName_ = connectionName; }
    const QString& DatabaseConnection() const { return connectionName_; }
    bool hasDatabaseConnection() const;
    QSqlDatabase database() const;

    const QString& LoginDeptID() const { return loginDeptId_; }
    const QString& UserID() const { return userId_; }
    const QString& UserName() const { return userName_; }
    const QString& ProgName() const { return progName_; }
    void setProgName(const QString& name) { progName_ = name; }
    PassWordOption& passWordOption() { return passWordOption_; }
    const PassWordOption& passWordOption() const { return passWordOption_; }

    // The accepted operator (the login window's step 4).
    void setLogin(const QString& userId, const QString& userName, const QString& loginDeptId,
                  const QString& password);

private:
    QString connectionName_;
    QString loginDeptId_, userId_, userName_;
    QString progName_;
    PassWordOption passWordOption_;
};

} // namespace qv
