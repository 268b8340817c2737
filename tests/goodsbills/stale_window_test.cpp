// Two workstations on one bill: a window that began editing before the bill
// was posted elsewhere must not change it afterwards, and typed numbers that
// would not fit the ledgers never reach them.

#include "core/connection.h"
#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "goodsbills/billstore.h"
#include "posting/postingerror.h"
#include "posting/postingservice.h"

#include <QElapsedTimer>
#include <future>
#include <thread>

namespace qv::test {
namespace {

const QString kRefused = QStringLiteral("该单据已记帐，不能修改！");

class StaleWindowTest : public GoodsBillTest {
protected:
    void SetUp() override {
        GoodsBillTest::SetUp();
        // The deliveries here take goods never received; the stock control
        // would only add its question.
        if (!IsSkipped())
            runSql(db(), "UPDATE DanWei SET NegStockCtl = '允许'");
    }

    // Window A enters a sales delivery of one G01 (10.00) to K01; window B,
    // on a connection of its own, shows it and starts editing; then A posts.
    struct TwoWindows {
        Window a, b;
        QString billNo;
    };
    TwoWindows editThenPostElsewhere() {
        TwoWindows w{open("FH"), {}, {}};
        w.billNo = enterBill(*w.a, {"G01"});
        w.b = open("FH");
        EXPECT_EQ(w.b->billNo(), w.billNo);
        w.b->editBill();
        EXPECT_TRUE(w.b->isEditing());
        dialogs.clear();
        dialogs.answer(true);
        w.a->postBill();
        EXPECT_EQ(postFlag(w.billNo), "已记帐");
        dialogs.clear();
        return w;
    }

    // What the refusal must leave: the message, B out of editing showing the
    // bill as stored, the lines and ledgers as A posted them.
    void expectRefusedAndUnchanged(TwoWindows& w) {
        EXPECT_TRUE(dialogs.texts().contains(kRefused)) << dialogs.texts().join('|').toStdString();
        EXPECT_FALSE(w.b->isEditing());
        EXPECT_TRUE(w.b->isPosted());
        const QList<StoredLine> lines = storedLines(w.billNo);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].goodsNo, "G01");
        EXPECT_DOUBLE_EQ(lines[0].qty.toDouble(), 1);
        ASSERT_EQ(w.b->lineCount(), 1);
        EXPECT_DOUBLE_EQ(w.b->line(0).value("Qty").toDouble(), 1) << "B shows what is stored";
        EXPECT_EQ(sqlScalar(db(), "SELECT Stock_no FROM CRBillM").toString(), "01");
        EXPECT_EQ(sqlScalar(db(), "SELECT Cust_No FROM CRBillM").toString(), "K01");
        EXPECT_EQ(partnerBalance(true, "K01"), 10.0);
    }
};

TEST_P(StaleWindowTest, AQuantityChangedAfterThePostingIsRefusedAndUnpostingBalances) {
    TwoWindows w = editThenPostElsewhere();
    type(*w.b, "Qty", "7");
    w.b->saveBill();
    expectRefusedAndUnchanged(w);

    // Unposting takes back exactly what was posted.
    dialogs.answer(true);
    w.a->unpostBill();
    EXPECT_EQ(partnerBalance(true, "K01"), 0.0);
    EXPECT_EQ(postFlag(w.billNo), "未记帐");
}

TEST_P(StaleWindowTest, EveryOtherWriteOfAStaleWindowIsRefusedToo) {
    using Change = std::function<void(GoodsBillController&)>;
    const QList<QPair<const char*, Change>> changes = {
        {"header: another warehouse and customer",
         [this](GoodsBillController& b) {
             choose("Stock_no", "02");
             b.pickWarehouse();
             b.saveBill();
         }},
        {"a line deleted", [](GoodsBillController& b) { b.deleteLine(); }},
        {"a line added by a scan", [](GoodsBillController& b) { b.scanBarcode("G05"); }},
        {"a line added by typing",
         [this](GoodsBillController& b) {
             b.appendLine();
             type(b, "Goods_no", "G05");
             b.setCurrentLine(0);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        runSql(db(), "DELETE FROM CRBillM");
        runSql(db(), "DELETE FROM CRBillD");
        runSql(db(), "DELETE FROM CKMXZ");
        runSql(db(), "DELETE FROM YingShouZKMXZ");
        TwoWindows w = editThenPostElsewhere();
        change(*w.b);
        expectRefusedAndUnchanged(w);
    }
}

TEST_P(StaleWindowTest, AChangeSavedBeforeThePostingIsWhatIsPosted) {
    Window a = open("FH");
    const QString billNo = enterBill(*a, {"G01"});
    Window b = open("FH");
    b->editBill();
    type(*b, "Qty", "7");
    b->saveBill();
    EXPECT_FALSE(b->isEditing());
    dialogs.clear();
    dialogs.answer(true);
    a->postBill(); // A still shows quantity 1: the posting reads what is stored
    EXPECT_EQ(dialogs.texts().last(), "记帐完毕!");
    EXPECT_EQ(partnerBalance(true, "K01"), 70.0);
    EXPECT_DOUBLE_EQ(a->line(0).value("Qty").toDouble(), 7);
}

TEST_P(StaleWindowTest, ABillDeletedElsewhereEndsEditingWithoutWritingALine) {
    Window a = open("FH");
    const QString billNo = enterBill(*a, {"G01"});
    Window b = open("FH");
    b->editBill();
    dialogs.answer(true);
    a->deleteBill();
    dialogs.clear();
    b->scanBarcode("G05");
    EXPECT_EQ(dialogs.texts(), QStringList{"单据“" + billNo + "”不存在！"});
    EXPECT_FALSE(b->isEditing());
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillD").toInt(), 0);
}

TEST_P(StaleWindowTest, NumbersThatWouldNotFitTheMoneyColumnsAreRefusedInTheCell) {
    Window bill = open("FH");
    enterBill(*bill, {"G01"}); // price 10.00
    bill->editBill();
    struct Case {
        const char* field;
        const char* text;
        const char* message; // empty: accepted
        double stored;
    };
    const Case cases[] = {
        {"Qty", "1e308", "“数量”只能输入数字，“1e308”不是数字！", 1},
        {"Qty", "inf", "“数量”只能输入数字，“inf”不是数字！", 1},
        {"Qty", "1234567890123456", "“数量”的数值太大：金额最多15位整数！", 1},
        // 15 digits fit a quantity, but times the price 10 the amount does not.
        {"Qty", "999999999999999", "“数量”的数值太大：金额最多15位整数！", 1},
        {"Qty", "９９，９９９.５", "", 99999.5},
        {"Qty", " 12 ", "", 12},
        {"Price", "99999999999999", "“单价”的数值太大：金额最多15位整数！", 10},
        {"Price", "0.0125", "", 0.0125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        dialogs.clear();
        const bool accepted = bill->setLineText(bill->currentLine(), c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(accepted, QString::fromUtf8(c.message).isEmpty());
        EXPECT_EQ(dialogs.texts().join('|'), QString::fromUtf8(c.message));
        EXPECT_DOUBLE_EQ(bill->line(bill->currentLine()).value(c.field).toDouble(), c.stored);
    }
}

// Whatever let a figure into a bill (another program, an older version), the
// posting refuses it with nothing written.
TEST_P(StaleWindowTest, ThePostingRefusesFiguresOutsideTheMoneyColumns) {
    Window bill = open("CG");
    const QString billNo = enterBill(*bill, {"G01"});
    const int ledgerRows = sqlScalar(db(), "SELECT count(*) FROM CKMXZ").toInt();
    for (const char* qty : {"1e308", "1e16"}) {
        SCOPED_TRACE(qty);
        runSql(db(), QStringLiteral("UPDATE CRBillD SET Qty = %1").arg(QString::fromLatin1(qty)));
        PostingService service(db());
        EXPECT_THROW(service.postGoodsBill(billNo, "张三"), PostingError);
        EXPECT_EQ(postFlag(billNo), "未记帐");
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CKMXZ").toInt(), ledgerRows);
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM YingFuZKMXZ").toInt(), 0);
    }
}

// A posting in progress at another workstation holds the bill: a write of
// the bill waits for it to end and then finds the bill posted.
TEST_P(StaleWindowTest, AWriteWaitsForAPostingInProgressAndIsThenRefused) {
    Window bill = open("FH");
    const QString billNo = enterBill(*bill, {"G01"});
    QSqlRecord line = billstore::readLines(bill->database(), billNo).first();
    line.setValue("Qty", 7.0);

    std::promise<void> locked;
    std::thread posting([&, link = database().link()] {
        {
            QSqlDatabase other = openConnection(link, "posting-workstation");
            Transaction tx(other);
            const QString lock = isPostgres() ? " FOR UPDATE" : "";
            runSql(other, "SELECT PostFlag FROM CRBillM WHERE BillNo = :b" + lock, {{"b", billNo}});
            runSql(other, "UPDATE CRBillM SET PostFlag = '已记帐' WHERE BillNo = :b", {{"b", billNo}});
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            tx.commit();
        }
        closeConnection("posting-workstation");
    });
    locked.get_future().wait();
    QElapsedTimer waited;
    waited.start();
    EXPECT_THROW(billstore::updateLine(bill->database(), line), BillWriteRefused);
    EXPECT_GE(waited.elapsed(), 300) << "the write waited for the posting";
    posting.join();
    EXPECT_DOUBLE_EQ(storedLines(billNo).first().qty.toDouble(), 1);
}

QV_INSTANTIATE_FOR_ENGINES(StaleWindowTest);

} // namespace
} // namespace qv::test
