/*
 * Tests the receipt and payment bill controller and the opening balance controller against each
 * database engine. The fixture fixes the clock at 2026-12-12 09:30 so bill numbers and posting
 * dates are predictable. It seeds four customers, one supplier and one payment method, and logs in
 * an accountant. Picks return rows queued on the scripted pick UI, while the recording dialogs
 * collect every message shown and answer sets the reply to later confirmations. Results are read
 * from the controller's fields, the stored bill and the partner ledger tables in insertion order.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "core/sql.h"
#include "moneybills/moneybillcontroller.h"
#include "moneybills/openingbalancecontroller.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "posting/postingservice.h"
#include "support/recording_dialogs.h"
#include "support/scripted_pick_ui.h"
#include "support/seeding.h"
#include "support/test_database.h"

#include <QSqlRecord>

#include <utility>

namespace qv::test {
namespace {

// Fetches the first row whose keyColumn equals key, to be queued as a pick result. A missing row
// fails the test, but the record is still returned.
QSqlRecord row(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& key) {
    QSqlQuery q = runSql(db, "SELECT * FROM " + table + " WHERE " + keyColumn + " = :k", {{"k", key}});
    EXPECT_TRUE(q.next()) << key.toStdString();
    return q.record();
}

// One partner ledger line, holding the columns ledger() selects in the same order.
struct LedgerRow {
    QString postDate, billNo;
    double opening, debit, credit, closing;
};

class MoneyBillTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Nothing is set up once the base has skipped this run.
        if (IsSkipped())
            return;
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        // The opening amounts matter: 100, 0, -50.25 and 70 are what OpeningBalancesAreBookedOnce
        // expects to be booked or skipped.
        const char* rows[] = {
            "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K001', '东方商行', 100)",
            "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K002', '西山百货', 0)",
            "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K003', '南湖超市', -50.25)",
            "INSERT INTO Cust (Cust_No, Cust_Name, QichuAmt) VALUES ('K004', '北城五金', 70)",
            "INSERT INTO GongYing (Cust_No, Cust_Name, QichuAmt) VALUES ('S001', '北方供应', 300)",
            "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '现金')",
        };
        for (const char* sql : rows)
            runSql(db(), sql);
        login.SetLoginContext("0001", "张会计", "", "青禾贸易", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
        picks = std::make_unique<Picks>(data(), ui);
        filters = std::make_unique<SearchFilters>(*picks);
    }
    void TearDown() override {
        // Clears the fixed clock with an empty date-time before the base tears down.
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // Builds a controller for the bill type and loads the current day's list; with postRight false
    // it lacks the right to post.
    std::unique_ptr<MoneyBillController> controller(const MoneyBillType& type, bool postRight = true) {
        auto c = std::make_unique<MoneyBillController>(*context, type, db(), postRight, *picks, *filters);
        c->loadDay(currentDate());
        return c;
    }

    // Makes a complete bill through the window's commands and saves it.
    QString enterBill(MoneyBillController& c, const QString& partnerTable, const QString& partner,
                      const char* amount) {
        c.add();
        // Each ui.ok queues the row that the next pick returns, so it has to come before the
        // matching pick call.
        ui.ok(row(db(), partnerTable, "Cust_No", partner));
        c.pickPartner();
        ui.ok(row(db(), "SFkCode", "ShouFu_No", "0001"));
        c.pickMethod();
        EXPECT_TRUE(c.setAmountText(amount));
        c.save();
        EXPECT_FALSE(c.isEditing());
        // The number given on save, read back from the bill's fields.
        return c.text("BillNo");
    }

    // Lists one partner's ledger lines ordered by 自动编号. The balance row 当前余额, created by the first
    // posting, comes first and the bill rows follow it.
    QList<LedgerRow> ledger(const QString& table, const QString& partner) {
        QList<LedgerRow> rows;
        QSqlQuery q = runSql(db(),
                             "SELECT PostDate, BillNo, 期初余额, 借方发生, 贷方发生, 期末余额 FROM " + table +
                                 " WHERE Cust_No = :p ORDER BY 自动编号",
                             {{"p", partner}});
        while (q.next())
            rows << LedgerRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                              q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
        return rows;
    }

    RecordingDialogs dialogs;
    ScriptedPickUi ui;
    LoginContext login;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<Picks> picks;
    std::unique_ptr<SearchFilters> filters;
};

TEST_P(MoneyBillTest, ReceiptFromEntryToPostingWithEveryCheck) {
    auto c = controller(receiptBillType());
    c->add();
    EXPECT_EQ(c->text("BillNo"), "SK2026121200010001");
    EXPECT_EQ(c->text("YYYYMMXX"), "202612BB");
    // Each save reports only the first missing field. This first save, with no customer, gives
    // 客户不能为空！; the second save, with a customer but no method, gives 收款方式不能为空！.
    c->save();
    ui.ok(row(db(), "Cust", "Cust_No", "K001"));
    c->pickPartner();
    EXPECT_EQ(c->partnerName(), "东方商行");
    c->save();
    EXPECT_EQ(dialogs.texts(), (QStringList{"客户不能为空！", "收款方式不能为空！"}));
    EXPECT_TRUE(c->isEditing());
    dialogs.clear();

    // Letters, a third decimal place and exponent notation are all refused with the number
    // message; a negative amount is refused with its own message.
    for (const char* wrong : {"abc", "12.345", "1e5"})
        EXPECT_FALSE(c->setAmountText(wrong)) << wrong;
    EXPECT_FALSE(c->setAmountText("-5"));
    EXPECT_EQ(dialogs.texts().last(), "金额不能为负数！");
    EXPECT_EQ(dialogs.texts().first(), "金额必须是数字，最多两位小数！");
    dialogs.clear();
    ui.ok(row(db(), "SFkCode", "ShouFu_No", "0001"));
    c->pickMethod();
    // Thousands separators are accepted: 1,200.50 becomes 1200.5, written in words as 壹仟贰佰圆伍角整.
    ASSERT_TRUE(c->setAmountText("1,200.50"));
    EXPECT_EQ(c->amountInWords(), "壹仟贰佰圆伍角整");
    c->setVoucher("ZP-778");
    c->save();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(c->count(), 1);
    EXPECT_EQ(sqlScalar(db(), "SELECT 原始单据 FROM ShouFuKBill").toString(), "ZP-778");
    EXPECT_EQ(sqlScalar(db(), "SELECT PostFlag FROM ShouFuKBill").toString(), "未记帐");

    // A declined confirmation posts nothing, so the ledger stays empty until the second call is
    // confirmed.
    dialogs.answer(false);
    c->post();
    EXPECT_TRUE(ledger("YingShouZKMXZ", "K001").isEmpty());
    dialogs.answer(true);
    c->post();
    EXPECT_EQ(dialogs.texts().last(), "记帐完毕!");
    EXPECT_EQ(c->text("PostFlag"), "已记帐");
    EXPECT_EQ(c->text("PostMan"), "张会计");
    const auto rows = ledger("YingShouZKMXZ", "K001");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].billNo, "当前余额");
    // The receipt credits 1200.5 to K001, so the balance row closes at -1200.5. The seeded opening
    // 100 is absent because opening balances were never booked here.
    EXPECT_DOUBLE_EQ(rows[0].closing, -1200.5);
    EXPECT_EQ(rows[1].billNo, "SK2026121200010001");
    EXPECT_DOUBLE_EQ(rows[1].credit, 1200.5);
    EXPECT_EQ(rows[1].postDate, "20261212");

    dialogs.clear();
    // On a posted bill, edit, delete and post are each refused with a message and no delete
    // question, and the ledger keeps its two rows.
    c->edit();
    c->remove();
    c->post();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"该单据已记帐，不能修改！", "该单据已记帐，不得删除！", "此单据已经记帐!"}));
    EXPECT_EQ(ledger("YingShouZKMXZ", "K001").size(), 2);
}

TEST_P(MoneyBillTest, PaymentsBookThePayablesLaterOnesByTheBillsDate) {
    // Payments are booked in the payables ledger YingFuZKMXZ, and the receivables ledger for S001
    // stays empty.
    auto c = controller(paymentBillType());
    const QString first = enterBill(*c, "GongYing", "S001", "300");
    dialogs.answer(true);
    c->post();

    setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    // Moving the clock to the 15th and reloading starts a new day's list, so the second bill's
    // number ends in 0001 again.
    c->loadDay(currentDate());
    const QString second = enterBill(*c, "GongYing", "S001", "50.5");
    EXPECT_EQ(second, "FK2026121500010001");
    setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    dialogs.answer(true);
    c->post();

    const auto rows = ledger("YingFuZKMXZ", "S001");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].postDate, "20261212"); // created the balance row: today
    EXPECT_EQ(rows[2].postDate, "20261215"); // later: the bill's own date
    // After the first payment the opening is -300; minus 50.5 gives -350.5, and the balance row
    // carries the same closing.
    EXPECT_DOUBLE_EQ(rows[2].opening, -300);
    EXPECT_DOUBLE_EQ(rows[2].closing, -350.5);
    EXPECT_DOUBLE_EQ(rows[0].closing, -350.5);
    EXPECT_TRUE(ledger("YingShouZKMXZ", "S001").isEmpty());
}

// Window B edits a receipt that another workstation posts meanwhile: B's save
// is refused and the posted figures stay; a save before the posting is what
// gets posted.
TEST_P(MoneyBillTest, AReceiptPostedElsewhereWhileEditedIsNotChanged) {
    auto a = controller(receiptBillType());
    const QString billNo = enterBill(*a, "Cust", "K001", "100");
    auto b = controller(receiptBillType());
    b->edit();
    ASSERT_TRUE(b->setAmountText("999"));
    // Posting straight through PostingService plays the other workstation, while window b holds an
    // unsaved 999.
    PostingService(db()).postMoneyBill(billNo, "李四");
    dialogs.clear();
    b->save();
    EXPECT_EQ(dialogs.texts(), QStringList{"该单据已记帐，不能修改！"});
    EXPECT_FALSE(b->isEditing());
    EXPECT_EQ(b->text("PostFlag"), "已记帐");
    // The refused save leaves the stored amount at 100 rather than the 999 typed in b.
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Amt FROM ShouFuKBill").toDouble(), 100);
    EXPECT_DOUBLE_EQ(ledger("YingShouZKMXZ", "K001").last().credit, 100);

    const QString second = enterBill(*a, "Cust", "K002", "10");
    // b loads the second bill by number and changes it from 10 to 20 before it is posted.
    b->loadBill(second);
    b->edit();
    ASSERT_TRUE(b->setAmountText("20"));
    b->save();
    PostingService(db()).postMoneyBill(second, "李四");
    EXPECT_DOUBLE_EQ(ledger("YingShouZKMXZ", "K002").last().credit, 20);
}

TEST_P(MoneyBillTest, AmountsAreTypedAsEveryNumberIs) {
    auto c = controller(receiptBillType());
    c->add();
    struct Case {
        const char* typed;
        const char* message; // empty: accepted
        double amount;
    };
    // Full-width digits, comma and full stop are read as 1,200.50. 1e308 fails the number format,
    // a 16-digit integer part exceeds the 15-digit limit, and 14 integer digits with two decimals
    // fit.
    const Case cases[] = {
        {"１，２００。５０", "", 1200.5},
        {"1e308", "金额必须是数字，最多两位小数！", 0},
        {"1000000000000000", "“金额”的数值太大：金额最多15位整数！", 0},
        {"99999999999999.99", "", 99999999999999.99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        dialogs.clear();
        // An empty message marks an accepted amount, so the result must then be true and no dialog
        // text may appear.
        EXPECT_EQ(c->setAmountText(QString::fromUtf8(k.typed)), QString::fromUtf8(k.message).isEmpty());
        EXPECT_EQ(dialogs.texts().join('|'), QString::fromUtf8(k.message));
        if (QString::fromUtf8(k.message).isEmpty()) {
            EXPECT_DOUBLE_EQ(c->value("Amt").toDouble(), k.amount);
        }
    }
}

TEST_P(MoneyBillTest, EmptyListAndMissingRight) {
    // With no posting right and an empty day, edit and post each report that there is no bill,
    // while remove shows nothing.
    auto c = controller(receiptBillType(), false);
    c->edit();
    c->post();
    c->remove();
    EXPECT_EQ(dialogs.texts(), (QStringList{"没有单据可以修改！", "没有单据可以记帐！"}));
    EXPECT_FALSE(c->enabling().post);
    EXPECT_TRUE(c->enabling().add);
    c->add();
    EXPECT_FALSE(c->enabling().add);
    EXPECT_TRUE(c->enabling().save);
    EXPECT_TRUE(c->enabling().design);
}

TEST_P(MoneyBillTest, DeleteAsksAndChangingTheDateDuringAnEditAsksFirst) {
    auto c = controller(receiptBillType());
    const QString billNo = enterBill(*c, "Cust", "K001", "10");
    // Declining the delete question keeps the bill; the question names its number.
    dialogs.answer(false);
    c->remove();
    EXPECT_EQ(c->count(), 1);
    EXPECT_EQ(dialogs.texts().last(), "是否删除单据号为" + billNo + "的单据");

    c->edit();
    ASSERT_TRUE(c->setAmountText("20"));
    dialogs.answer(false);
    // Changing the list date during an edit asks first. Declined, the edit goes on; accepted, the
    // edit is dropped, the stored amount stays 10 and the 1st of December lists no bills.
    EXPECT_FALSE(c->changeListDate(QDate(2026, 12, 1)));
    EXPECT_TRUE(c->isEditing());
    dialogs.answer(true);
    EXPECT_TRUE(c->changeListDate(QDate(2026, 12, 1)));
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(c->count(), 0);
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Amt FROM ShouFuKBill").toDouble(), 10);

    c->loadDay(QDate(2026, 12, 12));
    dialogs.answer(true);
    c->remove();
    EXPECT_EQ(c->count(), 0);
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM ShouFuKBill").toInt(), 0);
}

TEST_P(MoneyBillTest, AnEmptyPickUndoesTheEditsButKeepsEditing) {
    auto c = controller(receiptBillType());
    c->add();
    ui.ok(row(db(), "Cust", "Cust_No", "K001"));
    c->pickPartner();
    // okWithoutRow confirms the method pick with no row; the customer picked before is cleared,
    // while the bill number and the editing state stay.
    ui.okWithoutRow();
    c->pickMethod();
    EXPECT_TRUE(c->isEditing());
    EXPECT_EQ(c->text("Cust_No"), "");
    EXPECT_EQ(c->text("BillNo"), "SK2026121200010001");
}

TEST_P(MoneyBillTest, QueryListShowsOneBillByNumber) {
    auto c = controller(receiptBillType());
    const QString billNo = enterBill(*c, "Cust", "K001", "10");
    enterBill(*c, "Cust", "K002", "20");
    // A second controller without the posting right, loaded by number, shows only that bill of the
    // day's two.
    auto query =
        std::make_unique<MoneyBillController>(*context, receiptBillType(), db(), false, *picks, *filters);
    query->loadBill(billNo);
    EXPECT_EQ(query->count(), 1);
    EXPECT_EQ(query->partnerName(), "东方商行");
}

// Closed up to today: the receipt of today is neither changed, deleted nor
// posted, no new one is started, and the opening balances are not booked.
TEST_P(MoneyBillTest, TheClosedPeriodStopsReceiptsAndOpeningBalances) {
    auto c = controller(receiptBillType());
    const QString billNo = enterBill(*c, "Cust", "K001", "100");
    // Closing the books up to the fixed day puts the day's receipt inside the closed period.
    runSql(db(), "UPDATE DanWei SET CloseDate = '20261212'");
    const QString closed = "单据日期在关帐日期（2026-12-12）之前，不能修改！";
    // Each command is called through a member pointer. Each must give exactly the closed message
    // and leave the controller out of editing, and add is refused like the others.
    const std::pair<const char*, void (MoneyBillController::*)()> commands[] = {
        {"edit", &MoneyBillController::edit},
        {"remove", &MoneyBillController::remove},
        {"post", &MoneyBillController::post},
        {"add", &MoneyBillController::add}};
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        dialogs.clear();
        (c.get()->*command)();
        EXPECT_EQ(dialogs.texts(), QStringList{closed});
        EXPECT_FALSE(c->isEditing());
    }
    EXPECT_EQ(
        sqlScalar(db(), "SELECT PostFlag FROM ShouFuKBill WHERE BillNo = :b", {{"b", billNo}}).toString(),
        "未记帐");

    OpeningBalanceController opening(*context, PartnerLedger::Receivable);
    opening.reload();
    dialogs.clear();
    dialogs.answer(true);
    opening.post();
    // The posting question is shown first and the closed message follows it; K001 gets no ledger
    // rows.
    EXPECT_EQ(dialogs.texts(), (QStringList{"记帐后不能修改了!,现在把应收帐款余额记帐吗？", closed}));
    EXPECT_TRUE(ledger("YingShouZKMXZ", "K001").isEmpty());

    // An opening amount of today is refused by the engine at 保存.
    opening.edit();
    ASSERT_TRUE(opening.setAmountText("120"));
    dialogs.clear();
    EXPECT_FALSE(opening.save());
    EXPECT_EQ(dialogs.texts(), QStringList{closed});
    // The refused save keeps K001's stored opening amount at the seeded 100.
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT QichuAmt FROM Cust WHERE Cust_No = 'K001'").toDouble(), 100);

    // Closed at another workstation while a new receipt was entered: the
    // engine refuses it at 保存 and nothing is stored.
    runSql(db(), "UPDATE DanWei SET CloseDate = NULL");
    c->add();
    ui.ok(row(db(), "Cust", "Cust_No", "K002"));
    c->pickPartner();
    ui.ok(row(db(), "SFkCode", "ShouFu_No", "0001"));
    c->pickMethod();
    ASSERT_TRUE(c->setAmountText("30"));
    // The close date is set only after the bill is filled in, so the refusal comes from the save
    // itself and the table still holds only the first receipt.
    runSql(db(), "UPDATE DanWei SET CloseDate = '20261212'");
    dialogs.clear();
    c->save();
    EXPECT_EQ(dialogs.texts(), QStringList{closed});
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM ShouFuKBill").toInt(), 1);
}

TEST_P(MoneyBillTest, OpeningBalancesAreBookedOnce) {
    // K004 already has a ledger from an earlier posting: it keeps no opening balance.
    runSql(db(), "INSERT INTO YingShouZKMXZ (PostDate, BillNo, Cust_No, 期初余额, 期末余额) "
                 "VALUES ('20261201', '当前余额', 'K004', 500, 500)");
    // All four customers are listed, K004 included, although K004 is not booked.
    OpeningBalanceController c(*context, PartnerLedger::Receivable);
    c.reload();
    ASSERT_EQ(c.rows().size(), 4);
    EXPECT_EQ(c.columnCaptions().first(), "客户编码");

    // Index 1 is K002; the entry x1 is refused and 0 is saved.
    c.setCurrentIndex(1); // K002, 0 so far
    c.edit();
    EXPECT_FALSE(c.setAmountText("x1"));
    ASSERT_TRUE(c.setAmountText("0"));
    EXPECT_TRUE(c.save());

    dialogs.clear();
    dialogs.answer(true);
    c.post();
    EXPECT_EQ(dialogs.texts(), (QStringList{"记帐后不能修改了!,现在把应收帐款余额记帐吗？", "初始化完毕!"}));
    // A second confirmed post adds nothing; the ledger sizes below are those of a single booking.
    dialogs.answer(true);
    c.post();

    const auto k1 = ledger("YingShouZKMXZ", "K001");
    ASSERT_EQ(k1.size(), 2);
    // K001's 100 is booked as a debit under CS202612120001 and its balance row closes at 100. K002
    // with 0 gets no rows, K003's -50.25 is booked as it is, and K004 keeps only its earlier row.
    EXPECT_EQ(k1[1].billNo, "CS202612120001");
    EXPECT_DOUBLE_EQ(k1[1].debit, 100);
    EXPECT_DOUBLE_EQ(k1[0].closing, 100);
    EXPECT_TRUE(ledger("YingShouZKMXZ", "K002").isEmpty());
    const auto k3 = ledger("YingShouZKMXZ", "K003");
    ASSERT_EQ(k3.size(), 2);
    EXPECT_DOUBLE_EQ(k3[1].debit, -50.25);
    EXPECT_EQ(ledger("YingShouZKMXZ", "K004").size(), 1);

    OpeningBalanceController payables(*context, PartnerLedger::Payable);
    payables.reload();
    dialogs.answer(true);
    payables.post();
    EXPECT_DOUBLE_EQ(ledger("YingFuZKMXZ", "S001")[0].closing, 300);
}

// More receipts than one page of the list: the navigator reaches the last
// ones, tells the window only of real moves, and a saved bill stays shown.
TEST_P(MoneyBillTest, ADayOfManyReceiptsIsBrowsedAPageAtATime) {
    // Numbers 1 to 70 of the same day with a four-digit zero-padded serial: i = 7 gives
    // SK2026121200010007, seeded with amount 7.
    const auto number = [](int i) { return QStringLiteral("SK202612120001%1").arg(i, 4, 10, QChar('0')); };
    for (int i = 1; i <= 70; ++i)
        seedMoneyBill(db(), {number(i), "K001", double(i)});
    auto c = controller(receiptBillType());
    int shown = 0;
    QObject::connect(c.get(), &MoneyBillController::changed, [&] { ++shown; });
    ASSERT_EQ(c->count(), 70);
    EXPECT_EQ(c->text("BillNo"), number(1));

    c->last();
    EXPECT_EQ(c->text("BillNo"), number(70));
    // next on the last bill and a second last are not moves, so only the first last is counted.
    c->next();
    c->last();
    EXPECT_EQ(shown, 1) << "no move, no signal";
    c->prior();
    EXPECT_EQ(c->text("BillNo"), number(69));

    c->edit();
    c->setRemark("改过");
    c->save();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // After the save the edited 69th bill stays current, at zero-based index 68.
    EXPECT_EQ(c->currentIndex(), 68);
    EXPECT_EQ(c->text("Remark"), "改过");

    dialogs.answer(true);
    c->remove();
    EXPECT_EQ(c->count(), 69);
    EXPECT_EQ(c->currentIndex(), 0) << "after a deletion the list starts at its first bill";
}

// Instantiates each TEST_P above for the engines the macro supplies.
QV_INSTANTIATE_FOR_ENGINES(MoneyBillTest);

} // namespace
} // namespace qv::test
