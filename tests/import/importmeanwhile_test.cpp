// An import through its window while other things happen during it: the
// automatic backup's beat, a cancel, a write on the main connection, a row
// that another workstation added after the preview. Each ends with all of the
// import or none of it, and a message that says which.
#include "import/ui/importwindow.h"

#include "core/logincontext.h"
#include "core/sql.h"
#include "import_fixture.h"
#include "maintenance/autobackup.h"
#include "maintenance/ui/backupstatus.h"
#include "support/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include <functional>

namespace qv::test {
namespace {

using import::ImportKind;
using import::ImportWindow;

constexpr int kRows = 4000;
const QString kDone =
    QStringLiteral("导入完成：新增 %1 条，更新 0 条，跳过 0 条。新建货品类别 1 个。").arg(kRows);
const QString kCancelled = QStringLiteral("导入已取消，没有写入任何数据。");
const QString kFailed = QStringLiteral("导入失败，没有写入任何数据：");

class ImportMeanwhileTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        login.SetLoginContext("0001", "系统管理员", "", "", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        // Goods in a category that the import creates: its tree rows are
        // written in the same transaction.
        QList<QStringList> rows;
        for (int i = 0; i < kRows; ++i)
            rows << QStringList{QString("N%1").arg(i, 5, 10, QChar('0')), "货品" + QString::number(i), "个",
                                "五金/新类", "3"};
        file = xlsx("goods.xlsx", {"货品编码", "货品名称", "单位", "货品类别", "销售价"}, rows);
    }

    QStringList goodsAndCategories() {
        return dump("goods", "Goods_no") + dump("GoodsType", "GoodsType_no") +
               dump("GoodsTypeTree", "Self_no, Indirect_no, Direct_no");
    }

    RecordingDialogs dialogs;
    LoginContext login;
    std::unique_ptr<AppContext> context;
    QString file;
};

struct Meanwhile {
    const char* name;
    bool heartbeat;      // the automatic backup's minute comes round
    bool mainWrite;      // another window saves on the main connection
    bool cancel;         // the operator presses 取消
    bool addedByAnother; // another workstation added one of the goods after the preview
    const char* outcome; // "all" or "none"
};

TEST_P(ImportMeanwhileTest, AllOfTheImportOrNoneOfItWhateverHappensMeanwhile) {
    const Meanwhile cases[] = {
        {"nothing", false, false, false, false, "all"},
        {"heartbeat due", true, false, false, false, "all"},
        {"cancel", false, false, true, false, "none"},
        {"heartbeat due, then cancel", true, false, true, false, "none"},
        {"a write on the main connection, then cancel", false, true, true, false, "none"},
        {"duplicate key from another session", false, false, false, true, "none"},
    };
    AutoBackupSettings settings = loadAutoBackupSettings(db());
    settings.onLastClose = false;
    saveAutoBackupSettings(db(), settings);
    AutoBackupRunner runner(*context);
    runner.finishAside();
    const QStringList before = goodsAndCategories();

    for (const Meanwhile& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        runSql(db(), "DELETE FROM AutoBackupStation");
        ImportWindow w(*context, {ImportKind::Goods});
        w.show();
        ASSERT_TRUE(w.loadFile(file));
        if (c.addedByAnother) {
            auto other = data().newOwnConnection();
            other->OpenOwnConnection(false);
            runSql(other->database(),
                   "INSERT INTO goods (Goods_no, Goods_name) VALUES ('N03999', '别处新增')");
        }
        bool happened = false;
        bool mainWriteRefused = false;
        qint64 beatMs = -1;
        // Runs at the first time the import's progress processes events.
        QTimer::singleShot(0, &w, [&] {
            happened = true;
            if (c.heartbeat) {
                QElapsedTimer beat;
                beat.start();
                runner.tick();
                beatMs = beat.elapsed();
            }
            if (c.mainWrite) {
                try {
                    saveAutoBackupSettings(db(), settings);
                } catch (const NestedTransaction&) {
                    mainWriteRefused = true;
                }
            }
            if (c.cancel)
                for (QProgressDialog* progress : w.findChildren<QProgressDialog*>())
                    progress->cancel();
        });
        w.findChild<QAction*>("import")->trigger();
        runner.finishAside();
        EXPECT_TRUE(happened || c.addedByAnother) << "the import never processed events";

        if (QString(c.outcome) == "all") {
            EXPECT_EQ(dialogs.texts(), QStringList{kDone});
            EXPECT_EQ(count("goods", "Goods_no LIKE 'N%'"), kRows);
            EXPECT_GT(count("GoodsTypeTree", "Self_no IN (SELECT GoodsType_no FROM GoodsType "
                                             "WHERE GoodsType_name = '新类')"),
                      0);
        } else {
            ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join("\n").toStdString();
            const QString said = dialogs.texts().first();
            EXPECT_TRUE(c.addedByAnother ? said.startsWith(kFailed) : said == kCancelled)
                << said.toStdString();
            if (c.addedByAnother) {
                // Only the other workstation's row is there.
                EXPECT_EQ(count("goods", "Goods_no LIKE 'N%'"), 1);
                runSql(db(), "DELETE FROM goods WHERE Goods_no = 'N03999'");
            }
            EXPECT_EQ(goodsAndCategories(), before);
        }
        if (c.heartbeat) {
            // The beat wrote on its own connection, without holding the window.
            EXPECT_LT(beatMs, 1000);
            EXPECT_EQ(count("AutoBackupStation"), 1);
        }
        EXPECT_EQ(mainWriteRefused, c.mainWrite);
        // Back to the state before, for the next case.
        runSql(db(), "DELETE FROM goods WHERE Goods_no LIKE 'N%'");
        runSql(db(), "DELETE FROM GoodsTypeTree WHERE Self_no IN (SELECT GoodsType_no FROM GoodsType "
                     "WHERE GoodsType_name = '新类')");
        runSql(db(), "DELETE FROM GoodsType WHERE GoodsType_name = '新类'");
        ASSERT_EQ(goodsAndCategories(), before);
    }
}

QV_INSTANTIATE_FOR_ENGINES(ImportMeanwhileTest);

} // namespace
} // namespace qv::test
