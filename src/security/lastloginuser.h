#pragma once

#include <QString>

namespace qv {

// The code of the last operator who logged in, per desktop user: QSettings of
// organisation "SoftWare", application "ERP", key Security/LastLoginUser/UserID.
class LastLoginUser {
public:
    // settingsFile empty: the desktop user's settings; otherwise an INI file
    // (tests).
    explicit LastLoginUser(QString settingsFile = {});

    QString read() const;
    void write(const QString& userId);

private:
    QString settingsFile_;
};

} // namespace qv
