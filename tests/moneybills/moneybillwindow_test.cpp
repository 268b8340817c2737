/*
 * Drives the receipt and opening balance windows as widgets on SQLite, the way an operator would.
 * Commands are actions found by object name and inputs are the buddies of their caption labels.
 * Partner and method pickers are tool buttons found by accessible name. Picks and confirmations
 * come from the scripted pick UI and the recording dialogs, and results are read back from the
 * widgets and the database.
 */
#include "core/clock.h"
#include "core/sql.h"
#include "core/ui/showbillbyno.h"
#include "moneybills/ui/moneybillwindow.h"
#include "moneybills/ui/moneybillwindows.h"
#include "moneybills/ui/openingbalancewindow.h"
#include "support/recording_dialogs.h"
#include "support/scripted_pick_ui.h"
#include "support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolButton>

namespace qv::test {
namespace {

// Returns the first row whose key column equals code, to be queued as a pick result.
QSqlRecord row(const QSqlDatabase& db, const QString& table, const QString& key, const QString& code) {
    QSqlQuery q = runSql(db, "SELECT * FROM " + table + " WHERE " + key + " = :k", {{"k", code}});
    EXPECT_TRUE(q.next());
    return q.record();
}

// The input whose caption label reads caption.
template <typename Widget> Widget* byCaption(QWidget& window, const QString& caption) {
    // The first label with exactly this text and a buddy decides the result; a buddy of another
    // widget type gives null.
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == caption && label->buddy())
            return qobject_cast<Widget*>(label->buddy());
    return nullptr;
}

void trigger(QWidget& window, const QString& caption) {
    // A missing or disabled action fails the test and returns without triggering anything.
    auto* action = window.findChild<QAction*>(caption);
    ASSERT_TRUE(action) << caption.toStdString();
    ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
    action->trigger();
}

class MoneyBillWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        data = database.open();
        runSql(data->cntRemote(),
               "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K001', '东方商行', 0)");
        runSql(data->cntRemote(),
               "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K002', '西山百货', 0)");
        runSql(data->cntRemote(), "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '现金')");
        login.SetLoginContext("0001", "张会计", "", "青禾贸易", "", "", "");
        context = std::make_unique<AppContext>(AppContext{*data, login, dialogs});
        // Grants the posting right; the test triggers 记帐, which trigger() requires to be enabled.
        values.PostRight = true;
    }
    void TearDown() override { setFixedDateTimeForTests({}); }

    TestDatabase database{Engine::Sqlite};
    std::unique_ptr<DmData> data;
    LoginContext login;
    RecordingDialogs dialogs;
    ScriptedPickUi ui;
    MainValues values;
    std::unique_ptr<AppContext> context;
};

TEST_F(MoneyBillWindowTest, ReceiptCreatedSavedPostedAndShownReadOnly) {
    MoneyBillWindow window(*context, values, receiptBillType(), MoneyBillWindow::Mode::Edit, nullptr, &ui);
    window.show();
    trigger(window, "新增");
    // Each pick result is queued before its button is clicked.
    ui.ok(row(data->cntRemote(), "Cust", "Cust_No", "K001"));
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->accessibleName() == "选择客户")
            button->click();
    ui.ok(row(data->cntRemote(), "SFkCode", "ShouFu_No", "0001"));
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->accessibleName() == "选择收款方式")
            button->click();
    auto* amount = byCaption<QLineEdit>(window, "金    额");
    ASSERT_TRUE(amount);
    amount->setText("88.5");
    // setText emits neither editingFinished nor textEdited, so the test emits them the way typing
    // would.
    Q_EMIT amount->editingFinished();
    auto* voucher = byCaption<QLineEdit>(window, "票    号");
    voucher->setText("ZP-1");
    Q_EMIT voucher->textEdited("ZP-1");
    trigger(window, "保存");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(byCaption<QLineEdit>(window, "客    户")->text(), "东方商行");
    EXPECT_EQ(byCaption<QLineEdit>(window, "单 据 号")->text(), "SK2026121200010001");

    dialogs.answer(true);
    trigger(window, "记帐");
    EXPECT_EQ(dialogs.texts().last(), "记帐完毕!");
    EXPECT_EQ(
        sqlScalar(data->cntRemote(), "SELECT 贷方发生 FROM YingShouZKMXZ WHERE BillNo = 'SK2026121200010001'")
            .toDouble(),
        88.5);
    EXPECT_EQ(sqlScalar(data->cntRemote(), "SELECT 原始单据 FROM ShouFuKBill").toString(), "ZP-1");

    registerMoneyBillWindows();
    // Registering the money bill windows lets the bill be opened by number. owner deletes the
    // window, and WA_DeleteOnClose is turned off so that closing cannot delete it a second time.
    QWidget* opened = ShowBillByNo(WindowHost{*context, values, nullptr}, "SK2026121200010001");
    ASSERT_TRUE(opened);
    std::unique_ptr<QWidget> owner(opened);
    opened->setAttribute(Qt::WA_DeleteOnClose, false);
    auto& query = *qobject_cast<MoneyBillWindow*>(opened);
    QStringList captions;
    for (QAction* action : query.findChildren<QAction*>())
        if (!action->text().isEmpty())
            captions << action->text();
    // Only 关闭 and 打印 carry text in the query window. The amount shows two decimals as 88.50 and is
    // read-only, and the state label reads 已记帐.
    EXPECT_EQ(captions, (QStringList{"关闭", "打印"}));
    EXPECT_EQ(byCaption<QLineEdit>(query, "金    额")->text(), "88.50");
    EXPECT_TRUE(byCaption<QLineEdit>(query, "金    额")->isReadOnly());
    EXPECT_EQ(byCaption<QLabel>(query, "单据状态")->text(), "已记帐");

    // A screenshot of the edit window is saved only when QUORVEL_TEST_OUTPUT_DIR is set.
    const QString shots = qEnvironmentVariable("QUORVEL_TEST_OUTPUT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window.grab().save(QDir(shots).filePath("receipt-window.png"));
    }
}

TEST_F(MoneyBillWindowTest, OpeningBalanceEditedSavedAndBooked) {
    OpeningBalanceWindow window(*context, PartnerLedger::Receivable);
    window.show();
    auto* table = window.findChild<QTableWidget*>();
    // The two seeded customers are listed, and row 1 is K002.
    ASSERT_EQ(table->rowCount(), 2);
    table->setCurrentCell(1, 0);
    trigger(window, "编辑");
    auto* amount = byCaption<QLineEdit>(window, "期初余额");
    ASSERT_TRUE(amount->isEnabled());
    // Typed with a thousands separator; after saving, column 2 shows it in the same format.
    amount->setText("1,250.75");
    trigger(window, "保存");
    EXPECT_EQ(table->item(1, 2)->text(), "1,250.75");
    dialogs.answer(true);
    trigger(window, "记帐");
    EXPECT_EQ(dialogs.texts().last(), "初始化完毕!");
    // Posting books K002's 1250.75 as the closing of its balance row, while K001, with 0, gets no
    // ledger rows at all.
    EXPECT_DOUBLE_EQ(
        sqlScalar(data->cntRemote(),
                  "SELECT 期末余额 FROM YingShouZKMXZ WHERE Cust_No = 'K002' AND BillNo = '当前余额'")
            .toDouble(),
        1250.75);
    EXPECT_EQ(
        sqlScalar(data->cntRemote(), "SELECT count(*) FROM YingShouZKMXZ WHERE Cust_No = 'K001'").toInt(), 0);
}

} // namespace
} // namespace qv::test
