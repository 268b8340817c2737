#include "app/startup.h"
#include "core/sql.h"
#include "core/ui/messagebox_dialogs.h"
#include "core/ui/quorvel_application.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// Until the login window exists the program works as the built-in operator.
std::optional<qv::LoginResult> builtInOperator(qv::DmData& data, qv::Dialogs&) {
    QSqlQuery row = qv::runSql(data.cntRemote(), "SELECT UserId, User_name FROM Users WHERE UserId = '0001'");
    if (!row.next())
        return std::nullopt;
    return qv::LoginResult{row.value(0).toString(), row.value(1).toString(), QStringLiteral("系统默认")};
}

std::unique_ptr<QWidget> plainMainWindow(qv::AppContext& context) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Quorvel进销存"));
    auto* company = new QLabel(context.login.CompanyName().isEmpty() ? QStringLiteral("（未设置单位名称）")
                                                                     : context.login.CompanyName());
    company->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(company);
    window->statusBar()->showMessage(QStringLiteral("操作员：") + context.login.OperatorName());
    return window;
}

} // namespace

int main(int argc, char** argv) {
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    qv::MessageBoxDialogs dialogs;
    return qv::runStartup(app, dialogs, builtInOperator, plainMainWindow);
}
