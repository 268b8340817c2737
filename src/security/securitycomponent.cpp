/*
 * Holds the logged-in operator and the name of the connection the security windows use. database()
 * turns a connection that is not set, or no longer registered, into an Error before any query
 * runs.
 */
#include "security/securitycomponent.h"

#include "core/errors.h"

namespace qv {

SecurityComponent::SecurityComponent() {
    // Set at construction, so it is already on for every password that setLogin stores later.
    passWordOption_.setUseEncrypt(true);
}

bool SecurityComponent::hasDatabaseConnection() const {
    return !connectionName_.isEmpty() && QSqlDatabase::contains(connectionName_);
}

QSqlDatabase SecurityComponent::database() const {
    if (!hasDatabaseConnection())
        throw Error(QStringLiteral("property DatabaseConnection is nil."));
    // false: hands back the registered connection without opening it.
    return QSqlDatabase::database(connectionName_, false);
}

void SecurityComponent::setLogin(const QString& userId, const QString& userName, const QString& loginDeptId,
                                 const QString& password) {
    userId_ = userId;
    userName_ = userName;
    loginDeptId_ = loginDeptId;
    passWordOption_.setDecryptPassWord(password);
}

} // namespace qv
