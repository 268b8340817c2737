#pragma once

#include "security/logincontroller.h"
#include "security/operator_rows.h"
#include "security/passwords.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QTemporaryDir>

namespace qv::test {

// A database with the delivered operator "0001" (no password) and "0002"
// 张会计 with the password "pw2", a security component bound to it, and a
// last-operator setting of the test's own.
class SecurityTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        security.setDatabaseConnection(data().connectionName());
        addOperator(db(), "0002", "张会计", hashPassword("pw2"));
    }

    // A login in a fresh component, as a new start of the program does.
    LoginController::Outcome loginAnew(const QString& id, const QString& password) {
        SecurityComponent fresh;
        fresh.setDatabaseConnection(data().connectionName());
        LoginController controller(fresh, dialogs, lastUser);
        controller.start();
        return controller.confirm(id, password, "");
    }

    // A login into this test's component.
    void loginHere(const QString& id, const QString& password) {
        LoginController controller(security, dialogs, lastUser);
        controller.start();
        ASSERT_EQ(controller.confirm(id, password, ""), LoginController::Outcome::Accepted);
    }

    QTemporaryDir settingsDir;
    LastLoginUser lastUser{settingsDir.filePath("settings.ini")};
    SecurityComponent security;
    RecordingDialogs dialogs;
};

} // namespace qv::test
