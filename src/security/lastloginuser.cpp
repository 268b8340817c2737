/*
 * Reads and writes the last operator's code through QSettings, opening a fresh settings object for
 * each call.
 */
#include "security/lastloginuser.h"

#include <QSettings>
#include <memory>

namespace qv {

namespace {

const QString kKey = QStringLiteral("Security/LastLoginUser/UserID");

std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("SoftWare"), QStringLiteral("ERP"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

LastLoginUser::LastLoginUser(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

QString LastLoginUser::read() const {
    return openSettings(settingsFile_)->value(kKey).toString();
}

void LastLoginUser::write(const QString& userId) {
    auto settings = openSettings(settingsFile_);
    settings->setValue(kKey, userId);
    // Flushes at once, so a later read through another settings object already sees the new code.
    settings->sync();
}

} // namespace qv
