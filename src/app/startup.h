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

// A login that may also choose another company: with reopenFolder set the
// program closes the database, opens that company's and logs in again.
struct LoginOutcome {
    std::optional<LoginResult> user;
    QString reopenFolder;
};
using CompanyLoginStep = std::function<LoginOutcome(DmData&, Dialogs&)>;
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(AppContext&)>;

// The start-up order: data module on the main connection, message boxes and
// the error handler, login, company record, login context, main window,
// message loop. Returns the exit code.
int runStartup(QuorvelApplication& app, Dialogs& dialogs, const LoginStep& login,
               const MainWindowFactory& createMainWindow);

// The same on the program folder GetAppPath() names, with a login that may
// switch companies. A company that cannot be opened is named in an error
// and the one open before stays open.
int runStartup(QuorvelApplication& app, Dialogs& dialogs, const CompanyLoginStep& login,
               const MainWindowFactory& createMainWindow);

} // namespace qv
