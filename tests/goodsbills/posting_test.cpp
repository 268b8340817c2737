/*
 * Drives goods-bill windows through posting and unposting and checks what each step leaves in
 * stock balances, partner balances and the bill's post flag. BillPostingTest adds helpers on top
 * of the fixture: enterLine creates, fills and saves a one-line bill, while post and unpost answer
 * Yes to the confirmation and expect exactly the question and the completion message. The table
 * test rebuilds the fixture before every case, so each bill type starts from the same stock of
 * G04. The other tests cover refusals: a No answer, negative-stock control, a period closed
 * meanwhile, a bill partly in the ledger, a deleted goods item and a bill posted in another
 * window.
 */
#include "core/sql.h"
#include "goodsbill_fixture.h"

#include <functional>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

class BillPostingTest : public GoodsBillTest {
protected:
    // Enters one line of goods with the given cells and saves the bill.
    QString enterLine(GoodsBillController& bill, const QString& goods,
                      const QList<QPair<QString, QString>>& cells, bool cashSale = false) {
        // The bill is first entered and saved by enterBill, then reopened with editBill so the
        // given cells are typed over the defaults; the cash-sale flag is set before the lines
        // exist.
        bill.addBill();
        if (cashSale)
            bill.setCashSale(true);
        const QString number = enterBill(bill, {goods});
        bill.editBill();
        for (const auto& [field, text] : cells)
            type(bill, field, text);
        bill.saveBill();
        // A save that is refused leaves the window editing, so this catches cells the bill would
        // not accept.
        EXPECT_FALSE(bill.isEditing());
        return number;
    }
    void post(GoodsBillController& bill) {
        // Clearing first makes texts() hold only this posting's dialogs; the queued Yes answers
        // the confirmation question, which is the first of the two expected texts.
        dialogs.clear();
        dialogs.answer(true);
        bill.postBill();
        EXPECT_EQ(dialogs.texts(), QStringList({"单据记帐后不能修改了!,现在把此单据记帐吗？", "记帐完毕!"}));
    }
    void unpost(GoodsBillController& bill) {
        dialogs.clear();
        dialogs.answer(true);
        bill.unpostBill();
        EXPECT_EQ(dialogs.texts(), QStringList({"现在把此单据取消记帐吗？", "取消记帐完毕!"}));
    }
};

// Every type through its window: what posting books, and what unposting
// takes back. Start: G04 10 pieces in warehouse 01 at 3.00.
TEST_P(BillPostingTest, EveryTypePostsAndTheUnpostableOnesUnpost) {
    // One bill type per case: the cells to type, and checks run after posting and after unposting.
    // The table test also requires the window's unpost control to be enabled exactly when
    // afterUnpost is set.
    struct Case {
        const char* prefix;
        const char* goods;
        QList<QPair<QString, QString>> cells;
        bool cashSale;
        std::function<void()> afterPost;
        std::function<void()> afterUnpost; // empty: the type cannot be unposted
    };
    // Comparing against an optional means a missing balance row fails even where the expected
    // quantity is 0.
    const auto stockIs = [this](const char* goods, const char* stock, double qty) {
        EXPECT_EQ(balance(goods, stock), std::optional<double>(qty)) << goods << "@" << stock;
    };
    // Payable is read for supplier S01 and receivable for customer K01; std::nullopt expects no
    // balance row at all.
    const auto payableIs = [this](std::optional<double> amount) {
        EXPECT_EQ(partnerBalance(false, "S01"), amount);
    };
    const auto receivableIs = [this](std::optional<double> amount) {
        EXPECT_EQ(partnerBalance(true, "K01"), amount);
    };
    const Case cases[] = {
        {"CG",
         "G01",
         {{"Qty", "10"}, {"Price", "2.5"}},
         false,
         [&] {
             // Receipt of 10 at 2.5: stock 0 + 10 = 10, and payable 10 × 2.5 = 25.
             stockIs("G01", "01", 10);
             EXPECT_DOUBLE_EQ(goodsAvgPrice("G01"), 2.5);
             payableIs(25.0);
         },
         [&] {
             stockIs("G01", "01", 0);
             payableIs(0.0);
         }},
        {"CT",
         "G04",
         {{"Qty", "4"}},
         false,
         [&] {
             stockIs("G04", "01", 6);
             payableIs(-20.0);
         },
         {}},
        {"FH",
         "G04",
         {{"Qty", "3"}, {"Price", "10"}, {"ZheKou", "0.85"}},
         false,
         [&] {
             // Sale of 3 at 10 with discount 0.85: stock 10 − 3 = 7, receivable 3 × 10 × 0.85 =
             // 25.5.
             stockIs("G04", "01", 7);
             receivableIs(25.5);
         },
         [&] {
             stockIs("G04", "01", 10);
             receivableIs(0.0);
         }},
        {"FH",
         "G04",
         {{"Qty", "3"}},
         true,
         [&] {
             // A cash sale takes the stock but books no receivable at all, before and after
             // unposting.
             stockIs("G04", "01", 7);
             receivableIs(std::nullopt);
         },
         [&] {
             stockIs("G04", "01", 10);
             receivableIs(std::nullopt);
         }},
        {"XT",
         "G04",
         {{"Qty", "2"}},
         false,
         [&] {
             stockIs("G04", "01", 12);
             receivableIs(-10.0);
         },
         {}},
        {"LL",
         "G04",
         {{"Qty", "4"}},
         false,
         [&] { stockIs("G04", "01", 6); },
         [&] { stockIs("G04", "01", 10); }},
        {"TL",
         "G04",
         {{"Qty", "2"}},
         false,
         [&] { stockIs("G04", "01", 12); },
         [&] { stockIs("G04", "01", 10); }},
        {"RK",
         "G05",
         {{"Qty", "5"}, {"AvgPrice", "4.4"}},
         false,
         [&] {
             stockIs("G05", "01", 5);
             EXPECT_DOUBLE_EQ(goodsAvgPrice("G05"), 4.4);
         },
         [&] { stockIs("G05", "01", 0); }},
        {"DB",
         "G04",
         {{"Qty", "5"}},
         false,
         [&] {
             // A transfer of 5 moves stock from 01 to 02; the goods total stays 10.
             stockIs("G04", "01", 5);
             stockIs("G04", "02", 5);
             EXPECT_DOUBLE_EQ(goodsStock("G04"), 10);
         },
         [&] {
             stockIs("G04", "01", 10);
             stockIs("G04", "02", 0);
         }},
        {"PD",
         "G04",
         {{"ShiJiQty", "7"}},
         false,
         [&] {
             // Stock-taking sets the counted quantity 7 as the new balance instead of adding to
             // it.
             stockIs("G04", "01", 7);
             EXPECT_DOUBLE_EQ(goodsStock("G04"), 7);
         },
         {}},
        {"TJ",
         "G04",
         {{"Qty", "8.5"}},
         false,
         [&] {
             // For this type the Qty cell carries the new average price 8.5; the stock of 10 is
             // untouched.
             EXPECT_DOUBLE_EQ(goodsAvgPrice("G04"), 8.5);
             EXPECT_DOUBLE_EQ(goodsStock("G04"), 10);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + (c.cashSale ? " cash" : ""));
        // TearDown and SetUp rebuild the database, so one case's bookings cannot shift the next
        // case's expected balances.
        TearDown();
        SetUp();
        Window bill = open(c.prefix);
        const QString number = enterLine(*bill, c.goods, c.cells, c.cashSale);
        post(*bill);
        EXPECT_EQ(postFlag(number), "已记帐");
        EXPECT_EQ(bill->header().value("PostFlag").toString(), "已记帐") << "the window shows it";
        EXPECT_EQ(bill->header().value("PostMan").toString(), "张三");
        EXPECT_EQ(bill->header().value("PostDate").toDate(), kToday);
        c.afterPost();
        // The unpost control must be enabled exactly for the types whose case has afterUnpost.
        EXPECT_EQ(bill->controlStates().unpost, static_cast<bool>(c.afterUnpost));
        if (!c.afterUnpost)
            continue;
        unpost(*bill);
        EXPECT_EQ(postFlag(number), "未记帐");
        c.afterUnpost();
        // An unposted bill can be edited, deleted and posted again.
        bill->editBill();
        EXPECT_TRUE(bill->isEditing());
        bill->saveBill();
        post(*bill);
        c.afterPost();
    }
}

// Each No must leave the flag as it was; unposting an unposted bill shows only its refusal and
// asks nothing.
TEST_P(BillPostingTest, NoAnswersStopPostingAndUnposting) {
    Window bill = open("CG");
    const QString number = enterLine(*bill, "G01", {{"Qty", "1"}});
    dialogs.answer(false);
    bill->postBill();
    EXPECT_EQ(postFlag(number), "未记帐");
    dialogs.clear();
    bill->unpostBill();
    EXPECT_EQ(dialogs.texts(), QStringList{"此单据还未记帐，不能取消记帐!"});
    post(*bill);
    dialogs.clear();
    dialogs.answer(false);
    bill->unpostBill();
    EXPECT_EQ(postFlag(number), "已记帐");
}

// Unposting a receipt whose goods were issued since would take the stock
// below zero: after its own question the window asks at 提醒 (No leaves the
// bill posted) and shows the refusal at 禁止.
TEST_P(BillPostingTest, UnpostingAReceiptOfIssuedGoodsAsksOrIsRefused) {
    Window receipt = open("CG");
    const QString number = enterLine(*receipt, "G04", {{"Qty", "5"}});
    post(*receipt);
    Window delivery = open("FH");
    enterLine(*delivery, "G04", {{"Qty", "12"}});
    post(*delivery);
    // Receipt of 5, then a delivery of 12: 10 + 5 − 12 = 3 left, fewer than the 5 the receipt
    // brought.
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(3));

    const QString ask = "现在把此单据取消记帐吗？";
    const QString shortage = "以下货品库存不足：G04 灯泡 总仓 现有 3 需要 5";
    // The answers are queued in order: the first answers the unpost question, the second the
    // shortage question, which only 提醒 asks.
    const auto unpostAnswering = [&](QList<bool> answers) {
        dialogs.clear();
        for (bool yes : answers)
            dialogs.answer(yes);
        receipt->unpostBill();
        return dialogs.texts();
    };
    runSql(db(), "UPDATE DanWei SET NegStockCtl = '提醒'");
    EXPECT_EQ(unpostAnswering({true, false}), QStringList({ask, shortage + "\n仍然取消记帐吗？"}));
    EXPECT_EQ(postFlag(number), "已记帐");
    runSql(db(), "UPDATE DanWei SET NegStockCtl = '禁止'");
    EXPECT_EQ(unpostAnswering({true}), QStringList({ask, shortage + "\n不能取消记帐！"}));
    EXPECT_EQ(postFlag(number), "已记帐");
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(3));
    runSql(db(), "UPDATE DanWei SET NegStockCtl = '提醒'");
    EXPECT_EQ(unpostAnswering({true, true}),
              QStringList({ask, shortage + "\n仍然取消记帐吗？", "取消记帐完毕!"}));
    EXPECT_EQ(postFlag(number), "未记帐");
    // The accepted unpost takes back the 5: 3 − 5 = −2.
    EXPECT_EQ(balance("G04", "01"), std::optional<double>(-2));
}

// The period closed at another workstation after 新增: the engine refuses
// the new bill's header, the window shows why, ends the entry and stores
// nothing.
TEST_P(BillPostingTest, ANewBillOfAPeriodClosedMeanwhileIsNotStored) {
    Window bill = open("FH");
    bill->addBill();
    ASSERT_TRUE(bill->isEditing());
    // The closing date is set to today after 新增, so the header is refused only when the first line
    // is appended; -1 means no line was added.
    runSql(db(), "UPDATE DanWei SET CloseDate = :day", {{"day", kToday.toString("yyyyMMdd")}});
    dialogs.clear();
    EXPECT_EQ(bill->appendLine(), -1);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"单据日期在关帐日期（" + kToday.toString("yyyy-MM-dd") + "）之前，不能修改！"});
    EXPECT_FALSE(bill->isEditing());
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillM").toInt(), 0);
}

// Only CG checks for ledger rows left by an earlier posting; CT posts regardless.
TEST_P(BillPostingTest, ABillPartlyInTheLedgerIsRefusedByTheTypesThatCheck) {
    for (const char* prefix : {"CG", "CT"}) {
        SCOPED_TRACE(prefix);
        Window bill = open(prefix);
        const QString number = enterLine(*bill, "G04", {{"Qty", "1"}});
        // A CKMXZ row under this bill's number makes the bill appear partly posted.
        runSql(db(),
               "INSERT INTO CKMXZ (PostDate, BillNo, Goods_no, Stock_no, RuKuQty, ChuKuQty) "
               "VALUES (:d, :b, 'G04', '01', 1, 0)",
               {{"d", kToday}, {"b", number}});
        dialogs.clear();
        if (QString(prefix) == "CG") {
            bill->postBill();
            EXPECT_EQ(
                dialogs.texts(),
                QStringList{"该" + number +
                            "单据上次记帐失败，有部分品种已经记帐，请重新核对本单据的所有品种的明细帐！"});
            EXPECT_EQ(postFlag(number), "未记帐");
        } else {
            post(*bill); // the return does not check
            EXPECT_EQ(postFlag(number), "已记帐");
        }
    }
}

TEST_P(BillPostingTest, AGoodsItemDeletedMeanwhileStopsPostingAtItsLine) {
    Window bill = open("LL");
    const QString number = enterBill(*bill, {"G01", "G03", "G05"});
    runSql(db(), "DELETE FROM goods WHERE Goods_no = 'G03'");
    // The cursor is put on the third line, but the refusal must move it to G03's line, index 1.
    bill->setCurrentLine(2);
    dialogs.clear();
    bill->postBill();
    EXPECT_EQ(dialogs.texts(), QStringList{"该G03编码不存在，请重新修改单据！"});
    EXPECT_EQ(bill->currentLine(), 1);
    EXPECT_EQ(postFlag(number), "未记帐");
}

TEST_P(BillPostingTest, ABillPostedInAnotherWindowIsSeenAsPosted) {
    Window first = open("RK");
    const QString number = enterBill(*first, {"G01"});
    Window second = open("RK");
    // The second window opens on the same bill, so it holds its own copy made before the posting.
    ASSERT_EQ(second->billNo(), number);
    post(*first);
    dialogs.clear();
    second->editBill();
    second->deleteBill();
    // Both writes are refused although the second window never saw the posting itself, and its
    // header is refreshed to the posted state.
    EXPECT_EQ(dialogs.texts(), QStringList({"该单据已记帐，不能修改！", "该单据已记帐，不得删除！"}));
    EXPECT_EQ(second->header().value("PostFlag").toString(), "已记帐");
}

QV_INSTANTIATE_FOR_ENGINES(BillPostingTest);

} // namespace
} // namespace qv::test
