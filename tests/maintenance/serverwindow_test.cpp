/*
 * Checks that the operator's cancel on a server dump's progress dialog in BackupWindow stops the
 * dump. A 50 ms timer looks for a visible progress dialog and clicks its "取消" button while the
 * click on "备  份" is still running. Afterwards the last message must mention the cancel and not
 * success, and the folder must hold no files.
 */
#include "core/appcontext.h"
#include "core/logincontext.h"
#include "core/sql.h"
#include "maintenance/ui/backupwindow.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace qv::test {
namespace {

// Returns the first push button under the widget whose caption matches exactly, or nullptr when
// none does.
QPushButton* buttonOf(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The operator's "取消" on the progress of a server dump stops pg_dump: no
// backup and no scratch file stay behind, and the message does not call it a
// success.
TEST(ServerBackupWindow, CancelOnTheProgressStopsTheDump) {
    if (testServer().isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_PG names no PostgreSQL server";
    TestDatabase database(Engine::Postgres);
    auto data = database.open();
    // Enough data that the dump takes more than a moment.
    execDirect(data->cntRemote(), "CREATE TABLE filler AS SELECT g, md5(g::text) || md5((g + 1)::text) AS t "
                                  "FROM generate_series(1, 400000) g");
    LoginContext login;
    RecordingDialogs dialogs;
    AppContext context{*data, login, dialogs};
    BackupWindow window(context);
    window.show();
    QTemporaryDir folder;
    window.folderBox()->setText(folder.path());

    bool cancelShown = false;
    // The timer fires while backup->click() has not yet returned, which relies on the backup
    // processing events during the dump.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QProgressDialog* progress : window.findChildren<QProgressDialog*>()) {
            QPushButton* cancel = buttonOf(*progress, "取消");
            if (progress->isVisible() && cancel) {
                cancelShown = true;
                cancel->click();
            }
        }
    });
    poll.start();
    QPushButton* backup = buttonOf(window, "备  份");
    ASSERT_NE(backup, nullptr);
    backup->click();
    poll.stop();

    EXPECT_TRUE(cancelShown);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().contains("取消")) << dialogs.texts().last().toStdString();
    EXPECT_FALSE(dialogs.texts().last().contains("成功")) << dialogs.texts().last().toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace qv::test
