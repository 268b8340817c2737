#include "app/startup.h"

#include "core/datalink.h"
#include "core/errors.h"
#include "core/fileutils.h"
#include "core/networkstorage.h"
#include "core/programfolder.h"
#include "core/ui/quorvel_application.h"

#include "core/schema.h"

#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>

namespace qv {

namespace {

// The company's database; nullptr after the error was shown. SQLite's locks
// do not hold on a network share: the operator is told before anyone works
// on it, every time, and may still go on.
std::unique_ptr<DmData> openCompanyData(Dialogs& dialogs) {
    std::unique_ptr<DmData> data;
    {
        // An upgrade that fills tables from a large company's ledgers takes a
        // while: show each step rather than a program that seems to hang.
        std::unique_ptr<QProgressDialog> progress;
        schema::setUpgradeProgress([&progress](int done, int total, const QString& what) {
            if (!progress) {
                progress = std::make_unique<QProgressDialog>();
                progress->setWindowTitle(QStringLiteral("【Quorvel进销存】"));
                progress->setCancelButton(nullptr);
                progress->setMinimumDuration(0);
            }
            progress->setLabelText(QStringLiteral("正在升级数据库，请稍候……\n") + what);
            progress->setMaximum(total);
            progress->setValue(done);
            QCoreApplication::processEvents();
        });
        try {
            data = std::make_unique<DmData>(loadOrCreateDataLink(GetAppPath()));
        } catch (const std::exception& e) {
            schema::setUpgradeProgress({});
            dialogs.ShowError(errorText(e));
            return nullptr;
        }
        schema::setUpgradeProgress({});
    }
    const QString shared = networkStorageWarning(data->dataLink());
    if (!shared.isEmpty())
        dialogs.ShowWarning(shared);
    return data;
}

} // namespace

int runStartup(QuorvelApplication& app, Dialogs& dialogs, const LoginStep& login,
               const MainWindowFactory& createMainWindow) {
    const CompanyLoginStep single = [&login](DmData& data, Dialogs& loginDialogs) {
        return LoginOutcome{login(data, loginDialogs), {}};
    };
    return runStartup(app, dialogs, single, createMainWindow);
}

int runStartup(QuorvelApplication& app, Dialogs& dialogs, const CompanyLoginStep& login,
               const MainWindowFactory& createMainWindow) {
    app.setDialogs(&dialogs);

    // Without its database the program can do nothing: say why and stop,
    // rather than open a login that could only fail.
    std::unique_ptr<DmData> data = openCompanyData(dialogs);
    if (!data)
        return 1;

    std::optional<LoginResult> user;
    for (;;) {
        LoginOutcome outcome;
        try {
            outcome = login(*data, dialogs);
        } catch (const std::exception& e) {
            dialogs.ShowError(errorText(e));
        }
        if (outcome.reopenFolder.isEmpty()) {
            user = outcome.user;
            break;
        }
        // One main connection at a time: the open company closes first and
        // is opened again when the chosen one cannot be.
        const QString before = GetAppPath();
        data.reset();
        setProgramFolder(outcome.reopenFolder);
        data = openCompanyData(dialogs);
        if (!data) {
            setProgramFolder(before);
            data = openCompanyData(dialogs);
            if (!data)
                return 1;
        }
    }
    if (!user)
        return 0;

    LoginContext loginContext;
    try {
        const QString companyName = data->GetCompanyInfo("cDeptID");
        const QString companyAddressTel = data->GetCompanyInfo("cDeptName");
        const QString companyTaxNo = data->GetCompanyInfo("cGroupID");
        const QString companyBankAccount = data->GetCompanyInfo("cGroupName");
        loginContext.SetLoginContext(user->userId, user->userName, user->inputMethodName, companyName,
                                     companyAddressTel, companyTaxNo, companyBankAccount);
    } catch (const std::exception& e) {
        dialogs.ShowError(errorText(e));
        return 1;
    }

    AppContext context{*data, loginContext, dialogs};
    std::unique_ptr<QWidget> mainWindow = createMainWindow(context);
    // Without a window manager (a bare X server, some remote desktops)
    // maximising does nothing: the window takes the screen by itself.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow->setGeometry(screen->availableGeometry());
    mainWindow->showMaximized();
    const int code = app.exec();
    mainWindow.reset(); // windows go before the data module they use
    return code;
}

} // namespace qv
