#pragma once

#include "core/appcontext.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class QuorvelApplication;

// The operator accepted by the login.
struct LoginResult {
    QString userId;
    QString userName;
    QString inputMethodName;
};

// Runs the login; nullopt when no operator was accepted.
using LoginStep = std::function<std::optional<LoginResult>(DmData&, Dialogs&)>;
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(AppContext&)>;

// The start-up order: data module on the main connection, message boxes and
// the error handler, login, company record, login context, main window,
// message loop. Returns the exit code.
int runStartup(QuorvelApplication& app, Dialogs& dialogs, const LoginStep& login,
               const MainWindowFactory& createMainWindow);

} // namespace qv
