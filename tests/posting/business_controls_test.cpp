#include "core/billguard.h"
#include "core/businesscontrols.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/sql.h"
#include "goodsbills/billstore.h"
#include "import/importcheck.h"
#include "import/importwriter.h"
#include "maintenance/failedposting.h"
#include "posting/billnumbers.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "support/recording_dialogs.h"

#include <atomic>
#include <thread>

namespace qv::test {
namespace {

class BusinessControlsTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addStock("W1");
        addStock("W2");
        addCustomer("K1");
        addSupplier("S1");
    }

    void setControls(ControlLevel stock, ControlLevel credit, const QString& closingDay = {}) {
        runSql(db(), "UPDATE DanWei SET NegStockCtl = :stock, CreditCtl = :credit, CloseDate = :closing",
               {{"stock", levelText(stock, false)},
                {"credit", levelText(credit, true)},
                {"closing", closingDay.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : closingDay}});
    }

    // What a posting left: the message of its refusal or question, empty when it posted.
    struct Outcome {
        QString refused;
        QString asked;
    };
    Outcome post(const QString& billNo, const PostingConsent& consent) { return run(billNo, false, consent); }
    Outcome run(const QString& billNo, bool unposting, const PostingConsent& consent) {
        Outcome outcome;
        try {
            if (unposting)
                PostingService(db()).unpostGoodsBill(billNo, "张三", kToday, consent);
            else
                PostingService(db()).postGoodsBill(billNo, "张三", kToday, consent);
        } catch (const PostingQuestion& question) {
            outcome.asked = question.message();
        } catch (const PostingError& refused) {
            outcome.refused = refused.message();
        }
        return outcome;
    }

    // Everything a posting writes, to show that a refusal wrote nothing.
    QString ledgerState() {
        QStringList parts;
        QSqlQuery q = runSql(db(), "SELECT Goods_no, Stock_no, BillNo, QiMoQty FROM CKMXZ"
                                   " ORDER BY Goods_no, Stock_no, BillNo");
        while (q.next())
            parts << QStringLiteral("%1/%2/%3/%4")
                         .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString());
        QSqlQuery g = runSql(db(), "SELECT Goods_no, StockSum FROM goods ORDER BY Goods_no");
        while (g.next())
            parts << g.value(0).toString() + "=" + g.value(1).toString();
        QSqlQuery p = runSql(db(), "SELECT BillNo, 期末余额 FROM YingShouZKMXZ ORDER BY BillNo");
        while (p.next())
            parts << p.value(0).toString() + ":" + p.value(1).toString();
        QSqlQuery m = runSql(db(), "SELECT BillNo, PostFlag FROM CRBillM ORDER BY BillNo");
        while (m.next())
            parts << m.value(0).toString() + " " + m.value(1).toString();
        return parts.join(u',');
    }

    // The bill under test of a control case, and what the control finds
    // (empty: it never stops this bill).
    struct ControlCase {
        const char* name;
        QString billNo;
        bool unposting;
        QString finding;
    };
    // 禁止 refuses the case (a tool too) and 提醒 asks, both writing nothing,
    // and the yes posts or unposts it; a case without a finding goes through
    // under 禁止. The other control stays at 允许.
    void expectControl(const ControlCase& c, bool stockControl) {
        SCOPED_TRACE(c.name);
        const auto setLevel = [&](ControlLevel level) {
            setControls(stockControl ? level : ControlLevel::Allow,
                        stockControl ? ControlLevel::Allow : level);
        };
        const QString refusal = c.finding + (c.unposting ? "\n不能取消记帐！" : "\n不能记帐！");
        const QString question = c.finding + (c.unposting ? "\n仍然取消记帐吗？" : "\n仍然记帐吗？");
        setLevel(ControlLevel::Forbid);
        if (!c.finding.isEmpty()) {
            const QString before = ledgerState();
            EXPECT_EQ(run(c.billNo, c.unposting, {true, {}}).refused, refusal);
            EXPECT_EQ(run(c.billNo, c.unposting, {}).refused, refusal) << "a tool is refused too";
            EXPECT_EQ(ledgerState(), before);
            setLevel(ControlLevel::Warn);
            const Outcome asked = run(c.billNo, c.unposting, {true, {}});
            EXPECT_EQ(asked.asked, question);
            EXPECT_EQ(asked.refused, "");
            EXPECT_EQ(ledgerState(), before);
        }
        const Outcome done = run(c.billNo, c.unposting, {true, {question}});
        EXPECT_EQ(done.asked + done.refused, "");
        EXPECT_EQ(postFlag(c.billNo), c.unposting ? "未记帐" : "已记帐");
    }

    // Bills the cases start from, posted with both controls at 允许.
    void postBefore(const QStringList& billNos) {
        setControls(ControlLevel::Allow, ControlLevel::Allow);
        for (const QString& billNo : billNos)
            PostingService(db()).postGoodsBill(billNo, "张三", kToday);
    }

    // Every row the closed-period writers could write.
    QString everyRow() {
        QStringList parts = {ledgerState()};
        for (const char* sql :
             {"SELECT BillNo || ' ' || COALESCE(Remark, '') FROM CRBillM ORDER BY BillNo",
              "SELECT BillNo || ' ' || Goods_no FROM CRBillD ORDER BY BillNo, Goods_no",
              "SELECT BillNo || ' ' || PostFlag || ' ' || CAST(Amt AS VARCHAR(30)) FROM ShouFuKBill ORDER BY "
              "BillNo",
              "SELECT Cust_No || ' ' || CAST(QichuAmt AS VARCHAR(30)) FROM Cust ORDER BY Cust_No"}) {
            QSqlQuery q = runSql(db(), sql);
            while (q.next())
                parts << q.value(0).toString();
        }
        return parts.join(u'|');
    }
};

// Every kind of bill that issues stock, under each setting: 禁止 refuses,
// 提醒 asks a bill window and posts once the very question was answered yes,
// 允许 posts; a caller that does not ask (a tool) posts at 提醒 as before.
TEST_P(BusinessControlsTest, StockBelowZeroInItsWarehousePerSetting) {
    struct Case {
        const char* name;
        QString billNo;
        QString custNo; // the receiving warehouse of a transfer
        QList<TestLine> lines;
        QString finding; // empty: no shortage
    };
    // Each case has goods of its own. G1 2 in W1; G2 5 in W1; G3 never
    // posted; G4 1 in W1 and 9 in W2; G5 1 in W1 and booked 4 by the count;
    // G6 0.3 in W1; G7 already -1 in W1.
    addGoods("G1", 2, 1);
    addBalance("G1", "W1", 2);
    addGoods("G2", 5, 1);
    addBalance("G2", "W1", 5);
    addGoods("G3");
    addGoods("G4", 10, 1);
    addBalance("G4", "W1", 1);
    addBalance("G4", "W2", 9);
    addGoods("G5", 1, 1);
    addBalance("G5", "W1", 1);
    addGoods("G6", 0.3, 1);
    addBalance("G6", "W1", 0.3);
    addGoods("G7", -1, 1);
    addBalance("G7", "W1", -1);
    const QList<Case> cases = {
        {"PurchaseReturn", "CT2026031000010001", "S1", {{"G1", 5, 1}}, "G1 货品G1 仓库W1 现有 2 需要 5"},
        // Two lines of one goods count together.
        {"Delivery",
         "FH2026031000010001",
         "K1",
         {{"G2", 3, 1}, {"G2", 4, 1}},
         "G2 货品G2 仓库W1 现有 5 需要 7"},
        {"RequisitionOfGoodsNeverPosted",
         "LL2026031000010001",
         "",
         {{"G3", 1, 0, 1}},
         "G3 货品G3 仓库W1 现有 0 需要 1"},
        // Only the issuing warehouse is short, whatever the other one holds.
        {"TransferOut", "DB2026031000010001", "W2", {{"G4", 3, 0, 1}}, "G4 货品G4 仓库W1 现有 1 需要 3"},
        // Counted 1 against a book of 4, while the ledger holds 1.
        {"StockTakingBelowZero",
         "PD2026031000010001",
         "",
         {{"G5", 0, 0, 1, 1, 1, 4}},
         "G5 货品G5 仓库W1 现有 1 需要 3"},
        // Exactly what there is, in tenths that do not add up exactly in binary.
        {"ExactlyTheStock", "LL2026031000010002", "", {{"G6", 0.1, 0, 1}, {"G6", 0.2, 0, 1}}, ""},
        {"AlreadyBelowZero", "LL2026031000010003", "", {{"G7", 1, 0, 1}}, "G7 货品G7 仓库W1 现有 -1 需要 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addGoodsBill(c.billNo, "W1", c.custNo, c.lines);
        const QString finding = c.finding.isEmpty() ? QString() : "以下货品库存不足：" + c.finding;
        const QString before = ledgerState();

        setControls(ControlLevel::Forbid, ControlLevel::Allow);
        if (!finding.isEmpty()) {
            EXPECT_EQ(post(c.billNo, {true, {}}).refused, finding + "\n不能记帐！");
            EXPECT_EQ(post(c.billNo, {}).refused, finding + "\n不能记帐！") << "a tool is refused too";
            EXPECT_EQ(ledgerState(), before);

            setControls(ControlLevel::Warn, ControlLevel::Allow);
            const Outcome asked = post(c.billNo, {true, {}});
            EXPECT_EQ(asked.asked, finding + "\n仍然记帐吗？");
            EXPECT_EQ(asked.refused, "");
            EXPECT_EQ(ledgerState(), before);
            EXPECT_EQ(post(c.billNo, {true, {"以下货品库存不足：something else\n仍然记帐吗？"}}).asked,
                      asked.asked)
                << "a yes to another question is no yes to this one";
            EXPECT_EQ(ledgerState(), before);
            const Outcome confirmed = post(c.billNo, {true, {asked.asked}});
            EXPECT_EQ(confirmed.asked + confirmed.refused, "");
        } else {
            const Outcome posted = post(c.billNo, {true, {}});
            EXPECT_EQ(posted.asked + posted.refused, "");
        }
        EXPECT_EQ(postFlag(c.billNo), "已记帐");
    }
}

TEST_P(BusinessControlsTest, AllowAndAToolAtWarnPostWithoutAsking) {
    addGoods("G1");
    addGoodsBill("FH2026031000010001", "W1", "K1", {{"G1", 5, 2}});
    addGoodsBill("FH2026031000010002", "W1", "K1", {{"G1", 1, 2}});
    setControls(ControlLevel::Allow, ControlLevel::Warn);
    EXPECT_EQ(post("FH2026031000010001", {true, {}}).asked, "");
    setControls(ControlLevel::Warn, ControlLevel::Warn);
    EXPECT_EQ(post("FH2026031000010002", {}).asked, "") << "a caller that does not ask posts as before";
    EXPECT_EQ(balance("G1", "W1")->closing, -6);
    EXPECT_EQ(goods("G1").stockSum, -6);
}

// Posting reads the controls with the bill's header: those of the company's
// first record hold, and a company without a record posts under the
// defaults (提醒), as every other write reads them.
TEST_P(BusinessControlsTest, TheFirstCompanyRecordsControlsHoldAndWithoutOneTheDefaults) {
    addGoods("G1");
    addGoodsBill("FH2026031000010001", "W1", "K1", {{"G1", 1, 2}});
    const QString finding = "以下货品库存不足：G1 货品G1 仓库W1 现有 0 需要 1";
    setControls(ControlLevel::Forbid, ControlLevel::Allow, "20260301");
    // A later record that would let the bill through, or close its day.
    runSql(db(), "INSERT INTO DanWei (单位编码, NegStockCtl, CreditCtl, CloseDate)"
                 " VALUES ('0002', '允许', '不控制', '20260320')");
    EXPECT_EQ(post("FH2026031000010001", {}).refused, finding + "\n不能记帐！");

    runSql(db(), "DELETE FROM DanWei");
    EXPECT_EQ(post("FH2026031000010001", {true, {}}).asked, finding + "\n仍然记帐吗？");
    EXPECT_EQ(post("FH2026031000019999", {}).refused, "单据“FH2026031000019999”不存在！");
    EXPECT_EQ(post("FH2026031000010001", {}).refused, "") << "a tool posts at 提醒";
    EXPECT_EQ(postFlag("FH2026031000010001"), "已记帐");
    EXPECT_EQ(run("FH2026031000010001", true, {}).refused, "");
    EXPECT_EQ(postFlag("FH2026031000010001"), "未记帐");
}

// Two workstations post the last units at once under 禁止: one posts, the
// other is refused and writes nothing, round after round.
TEST_P(BusinessControlsTest, TwoWorkstationsPostingTheLastUnitsUnderForbidOneSucceeds) {
    setControls(ControlLevel::Forbid, ControlLevel::Allow);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const QString goodsNo = QStringLiteral("R%1").arg(round);
        addGoods(goodsNo, 5, 1);
        addBalance(goodsNo, "W1", 5);
        for (int w = 1; w <= 2; ++w)
            addGoodsBill(QStringLiteral("FH20260310000%1%2").arg(w).arg(round, 4, 10, QLatin1Char('0')), "W1",
                         "K1", {{goodsNo, 3, 1}});
    }
    const DataLink link = database().link();
    std::atomic<int> ready{0};
    QStringList outcomes[2];
    const auto workstation = [&](int w) {
        const QString name = QStringLiteral("controls-%1").arg(w);
        {
            PostingService service(openConnection(link, name));
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                const QString billNo =
                    QStringLiteral("FH20260310000%1%2").arg(w).arg(round, 4, 10, QLatin1Char('0'));
                try {
                    service.postGoodsBill(billNo, "工作站", kToday, {true, {}});
                    outcomes[w - 1] << "posted";
                } catch (const PostingError& e) {
                    outcomes[w - 1] << e.message();
                } catch (const std::exception& e) {
                    outcomes[w - 1] << "error " + errorText(e);
                }
            }
        }
        closeConnection(name);
    };
    std::thread first(workstation, 1);
    std::thread second(workstation, 2);
    first.join();
    second.join();

    ASSERT_EQ(outcomes[0].size(), kRounds);
    ASSERT_EQ(outcomes[1].size(), kRounds);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString goodsNo = QStringLiteral("R%1").arg(round);
        const QString refusal =
            QStringLiteral("以下货品库存不足：%1 货品%1 仓库W1 现有 2 需要 3\n不能记帐！").arg(goodsNo);
        const QStringList both = {outcomes[0].at(round), outcomes[1].at(round)};
        EXPECT_EQ(both.count("posted"), 1) << both.join(" | ").toStdString();
        EXPECT_EQ(both.count(refusal), 1) << both.join(" | ").toStdString();
        EXPECT_EQ(balance(goodsNo, "W1")->closing, 2);
        EXPECT_EQ(goods(goodsNo).stockSum, 2);
        EXPECT_EQ(movements(goodsNo, "W1").size(), 1);
    }
    EXPECT_EQ(partnerBalance(true, "K1")->closing, 3 * kRounds);
}

// A delivery on credit against the customer's limit; the balance is 800.
TEST_P(BusinessControlsTest, CreditLimitPerSetting) {
    addGoods("G1", 100, 1);
    addBalance("G1", "W1", 100);
    runSql(db(), "UPDATE Cust SET CreditLimit = 1000 WHERE Cust_No = 'K1'");
    addCustomer("K2");
    PostingService(db()).bookOpeningBalance(PartnerLedger::Receivable, "K1", 800, kToday);
    PostingService(db()).bookOpeningBalance(PartnerLedger::Receivable, "K2", 800, kToday);
    const QString finding = "客户“K1 客户K1”的应收款余额 800.00 加本单金额 300.50 将超过信用额度 1,000.00！";

    struct Case {
        const char* name;
        QString custNo;
        double amount;
        bool cashSale;
        ControlLevel level;
        QString refused, asked;
    };
    const QList<Case> cases = {
        {"Forbid", "K1", 300.5, false, ControlLevel::Forbid, finding + "\n不能记帐！", ""},
        {"Warn", "K1", 300.5, false, ControlLevel::Warn, "", finding + "\n仍然记帐吗？"},
        {"Allow", "K1", 300.5, false, ControlLevel::Allow, "", ""},
        {"UpToTheLimit", "K1", 200, false, ControlLevel::Forbid, "", ""},
        {"CashSale", "K1", 300.5, true, ControlLevel::Forbid, "", ""},
        {"NoLimit", "K2", 5000, false, ControlLevel::Forbid, "", ""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same balance: the one posted is taken back.
        const QString billNo = QStringLiteral("FH202603100001%1").arg(++serial, 4, 10, QLatin1Char('0'));
        addGoodsBill(billNo, "W1", c.custNo, {{"G1", 1, c.amount}}, c.cashSale);
        setControls(ControlLevel::Forbid, c.level);
        const QString before = ledgerState();
        const Outcome outcome = post(billNo, {true, {}});
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(outcome.asked, c.asked);
        if (!outcome.refused.isEmpty() || !outcome.asked.isEmpty()) {
            EXPECT_EQ(ledgerState(), before);
            continue;
        }
        EXPECT_EQ(postFlag(billNo), "已记帐");
        PostingService(db()).unpostGoodsBill(billNo, "张三", kToday);
    }
    // The question answered yes: the delivery of the 提醒 case posts.
    setControls(ControlLevel::Forbid, ControlLevel::Warn);
    const Outcome confirmed = post("FH2026031000010002", {true, {finding + "\n仍然记帐吗？"}});
    EXPECT_EQ(confirmed.asked + confirmed.refused, "");
    EXPECT_EQ(postFlag("FH2026031000010002"), "已记帐");
    EXPECT_DOUBLE_EQ(partnerBalance(true, "K1")->closing, 1100.5);
}

// Closed up to 2026-03-10: nothing of that day or before is written, posted or
// unposted, goods bills, money bills, opening balances and the repair tool alike;
// the day after is open.
TEST_P(BusinessControlsTest, TheClosedPeriodRefusesEveryWrite) {
    addGoods("G1", 10, 1);
    addBalance("G1", "W1", 10);
    const QString closed = "FH2026031000010001";
    const QString open = "FH2026031100010001";
    const QString postedBefore = "FH2026030100010001";
    for (const QString& no : {closed, open, postedBefore})
        addGoodsBill(no, "W1", "K1", {{"G1", 1, 2}});
    addMoneyBill("SK2026031000010001", "K1", 5);
    PostingService(db()).postGoodsBill(postedBefore, "张三", kToday);
    setControls(ControlLevel::Warn, ControlLevel::Warn, "20260310");
    const QString text = "单据日期在关帐日期（2026-03-10）之前，不能修改！";
    const QString before = ledgerState();

    const auto refusal = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    PostingService service(db());
    EXPECT_EQ(refusal([&] { service.postGoodsBill(closed, "张三", kToday); }), text);
    EXPECT_EQ(refusal([&] { service.unpostGoodsBill(postedBefore, "张三", kToday); }), text);
    EXPECT_EQ(refusal([&] { service.postMoneyBill("SK2026031000010001", "张三", kToday); }), text);
    EXPECT_EQ(refusal([&] { billstore::deleteUnpostedBill(db(), closed); }), text);
    const QSqlRecord line = billstore::readLines(db(), closed).first();
    EXPECT_EQ(refusal([&] { billstore::updateLine(db(), line); }), text);
    EXPECT_EQ(refusal([&] { billstore::insertLine(db(), line); }), text);
    try {
        billstore::updateHeader(db(), *billstore::readHeader(db(), closed));
        ADD_FAILURE() << "the header was written";
    } catch (const BillWriteRefused& refused) {
        EXPECT_EQ(refused.reason(), BillWriteRefused::Reason::Closed);
    }
    RecordingDialogs dialogs;
    dialogs.answer(true);
    EXPECT_FALSE(FailedPostingTool(db(), dialogs, "张三").removeLedgerEntries(postedBefore));
    EXPECT_EQ(dialogs.texts().last(), text);
    EXPECT_EQ(ledgerState(), before);
    EXPECT_EQ(billstore::readLines(db(), closed).size(), 1);

    // Opening balances are booked today: refused while today is closed.
    addCustomer("K3", 50);
    setControls(ControlLevel::Warn, ControlLevel::Warn, "20260315");
    EXPECT_EQ(refusal([&] { service.bookOpeningBalances(PartnerLedger::Receivable, kToday); }),
              "单据日期在关帐日期（2026-03-15）之前，不能修改！");
    EXPECT_FALSE(partnerBalance(true, "K3"));

    setControls(ControlLevel::Warn, ControlLevel::Warn, "20260310");
    EXPECT_EQ(refusal([&] { service.postGoodsBill(open, "张三", kToday); }), "");
    EXPECT_EQ(refusal([&] { service.unpostGoodsBill(open, "张三", kToday); }), "");
    EXPECT_EQ(service.bookOpeningBalances(PartnerLedger::Receivable, kToday), 1);
}

// A bill window hands the posting its confirmation: the refusals the operator
// cannot answer come first and are never preceded by it, the controls'
// questions come after it, and a refusal about one goods item names the item.
TEST_P(BusinessControlsTest, TheWindowsConfirmationIsAskedBetweenTheRefusalsAndTheControls) {
    const QString confirm = "现在把此单据记帐吗？";
    addGoods("G1");
    addGoodsBill("FH2026031000010001", "W1", "K1", {{"G1", 5, 2}});
    addGoodsBill("FH2026031000010002", "W1", "K1", {{"G1", 1, 2}, {"G9", 1, 2}});
    addGoodsBill("CG2026031000010003", "W1", "S1", {{"G1", 1, 2}});
    addMovement("G1", "W1", "CG2026031000010003", 1, 0);
    setControls(ControlLevel::Warn, ControlLevel::Allow);
    const QString before = ledgerState();

    try {
        PostingService(db()).postGoodsBill("FH2026031000010002", "张三", kToday, {true, {}, confirm});
        ADD_FAILURE() << "a bill with a missing goods item posted";
    } catch (const PostingQuestion& question) {
        ADD_FAILURE() << "asked " << question.message().toStdString();
    } catch (const PostingError& refused) {
        EXPECT_EQ(refused.message(), "该G9编码不存在，请重新修改单据！");
        EXPECT_EQ(refused.goodsNo(), "G9");
    }
    EXPECT_EQ(
        post("CG2026031000010003", {true, {}, confirm}).refused,
        "该CG2026031000010003单据上次记帐失败，有部分品种已经记帐，请重新核对本单据的所有品种的明细帐！");
    EXPECT_EQ(ledgerState(), before);

    EXPECT_EQ(post("FH2026031000010001", {true, {}, confirm}).asked, confirm);
    EXPECT_EQ(ledgerState(), before);
    const QString stockQuestion = post("FH2026031000010001", {true, {confirm}, confirm}).asked;
    EXPECT_EQ(stockQuestion, "以下货品库存不足：G1 货品G1 仓库W1 现有 0 需要 5\n仍然记帐吗？");
    EXPECT_EQ(ledgerState(), before);
    const Outcome posted = post("FH2026031000010001", {true, {confirm, stockQuestion}, confirm});
    EXPECT_EQ(posted.asked + posted.refused, "");
    EXPECT_EQ(postFlag("FH2026031000010001"), "已记帐");
    EXPECT_EQ(post("FH2026031000010001", {true, {}, confirm}).refused, "此单据已经记帐!");
}

// The credit limit looks at the receivable after the bill, whatever the bill
// type, the sign of its quantities and the direction: each customer has a
// limit of 1,000.00 and its own opening balance; lines are at 10.00.
TEST_P(BusinessControlsTest, TheCreditLimitHoldsWhicheverWayABillRaisesTheReceivable) {
    addGoods("G1", 1000, 1);
    addBalance("G1", "W1", 1000);
    struct Case {
        const char* name;
        QString type;
        double qty;
        bool unposting;
        double opening;
        QString finding;
    };
    const QString past = "客户“C%1 客户C%1”的应收款余额 %2 加本单金额 500.00 将超过信用额度 1,000.00！";
    const QList<Case> cases = {
        {"DeliveryPastTheLimit", "FH", 50, false, 900, past.arg(1).arg("900.00")},
        {"DeliveryOfNegativeQuantitiesLowersIt", "FH", -50, false, 900, ""},
        {"ReturnOfNegativeQuantitiesRaisesIt", "XT", -50, false, 900, past.arg(3).arg("900.00")},
        {"ReturnLowersItEvenAboveTheLimit", "XT", 50, false, 1100, ""},
        {"ReturnOfNegativeQuantitiesUpToTheLimit", "XT", -10, false, 900, ""},
        // Posted from 1,100.00 down to 600.00; taken back, it would owe 1,100.00.
        {"UnpostingADeliveryOfNegativeQuantities", "FH", -50, true, 1100,
         "客户“C6 客户C6”的应收款余额 600.00 取消本单记帐后增加 500.00，将超过信用额度 1,000.00！"},
        {"UnpostingADeliveryLowersIt", "FH", 50, true, 900, ""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const QString custNo = QStringLiteral("C%1").arg(++serial);
        addCustomer(custNo);
        runSql(db(), "UPDATE Cust SET CreditLimit = 1000 WHERE Cust_No = :c", {{"c", custNo}});
        PostingService(db()).bookOpeningBalance(PartnerLedger::Receivable, custNo, c.opening, kToday);
        const QString billNo = c.type + QStringLiteral("202603100001%1").arg(serial, 4, 10, QLatin1Char('0'));
        addGoodsBill(billNo, "W1", custNo, {{"G1", c.qty, 10}});
        if (c.unposting)
            postBefore({billNo});
        expectControl({c.name, billNo, c.unposting, c.finding}, false);
        const double raise = (c.type == "FH" ? 10 : -10) * c.qty;
        EXPECT_EQ(partnerBalance(true, custNo)->closing, c.unposting ? c.opening : c.opening + raise)
            << c.name;
    }
}

// Stock taken below zero in a warehouse, by posting or by unposting: each
// case has goods of its own and the bills before it posted.
TEST_P(BusinessControlsTest, NegativeStockHoldsForPostingAndUnposting) {
    addGoods("N1", 5, 1);
    addBalance("N1", "W1", 5);
    addGoodsBill("XT2026031000010001", "W1", "K1", {{"N1", -8, 10}});
    addGoods("N2", 5, 1);
    addBalance("N2", "W1", 5);
    addGoodsBill("CG2026031000010002", "W1", "S1", {{"N2", -8, 10}});
    addGoods("N3");
    addGoodsBill("CG2026031000010003", "W1", "S1", {{"N3", 10, 2}});
    addGoodsBill("LL2026031000010003", "W1", "", {{"N3", 8, 0, 2}});
    addGoods("N4", 5, 1);
    addBalance("N4", "W1", 5);
    addGoodsBill("DB2026031000010004", "W1", "W2", {{"N4", 5, 0, 1}});
    addGoodsBill("LL2026031000010004", "W2", "", {{"N4", 5, 0, 1}});
    addGoods("N5", 3, 1);
    addBalance("N5", "W1", 3);
    addGoodsBill("FH2026031000010005", "W1", "K1", {{"N5", 8, 10}});
    addGoods("N6");
    addGoodsBill("CG2026031000010006", "W1", "S1", {{"N6", 0.1, 4}});
    addGoodsBill("CG2026031000010007", "W1", "S1", {{"N6", 0.2, 7}});
    addGoodsBill("LL2026031000010006", "W1", "", {{"N6", 0.1, 0, 6}});
    postBefore({"CG2026031000010003", "LL2026031000010003", "DB2026031000010004", "LL2026031000010004",
                "FH2026031000010005", "CG2026031000010006", "CG2026031000010007", "LL2026031000010006"});

    const QString shortage = "以下货品库存不足：";
    const QList<ControlCase> cases = {
        {"ReturnOfNegativeQuantities", "XT2026031000010001", false,
         shortage + "N1 货品N1 仓库W1 现有 5 需要 8"},
        {"ReceiptOfNegativeQuantities", "CG2026031000010002", false,
         shortage + "N2 货品N2 仓库W1 现有 5 需要 8"},
        // Received 10, 8 issued since.
        {"UnpostingAReceipt", "CG2026031000010003", true, shortage + "N3 货品N3 仓库W1 现有 2 需要 10"},
        // The receiving warehouse has issued what the transfer brought.
        {"UnpostingATransfer", "DB2026031000010004", true, shortage + "N4 货品N4 仓库W2 现有 0 需要 5"},
        {"UnpostingADeliveryRaisesTheStock", "FH2026031000010005", true, ""},
        // 0.1 + 0.2 - 0.1 - 0.2 is zero, no shortage.
        {"UnpostingAReceiptOfTenths", "CG2026031000010007", true, ""},
    };
    for (const ControlCase& c : cases)
        expectControl(c, true);
    EXPECT_EQ(balance("N3", "W1")->closing, -8);
    EXPECT_EQ(balance("N4", "W1")->closing, 5);
    EXPECT_EQ(balance("N4", "W2")->closing, -5);
    EXPECT_EQ(balance("N6", "W1")->closing, 0);
    EXPECT_EQ(goods("N6").stockSum, 0);
}

// Every write of the closed period is refused by the engine, whichever
// window or tool makes it: with the closing date on the writer's date and
// after it, nothing is written and the message says why; the day before
// the writer's date, it goes through. New bills and opening amounts not
// booked yet carry today's date, an opening amount that was booked the day
// of its booking.
TEST_P(BusinessControlsTest, EveryWriterRefusesTheClosedPeriodInTheEngine) {
    const QDate billDay(2026, 3, 10);
    addGoods("G1", 10, 1);
    addBalance("G1", "W1", 10);
    addGoodsBill("FH2026031000010001", "W1", "K1", {{"G1", 1, 2}});
    addGoodsBill("CG2026031000010002", "W1", "S1", {{"G1", 1, 2}});
    addMoneyBill("SK2026031000010003", "K1", 5);
    addCustomer("K2");
    addCustomer("K3");
    PostingService service(db());
    service.postGoodsBill("CG2026031000010002", "张三", kToday);
    service.bookOpeningBalance(PartnerLedger::Receivable, "K2", 30, billDay);
    import::Sheet sheet{{"仓库", "货品编码", "数量", "成本价"}, 1, { { 2, { "W1", "G1", "4", "1.5" }, {}, {} } }};
    const import::ImportPlan openingStock =
        import::checkSheet(db(), import::ImportKind::OpeningStock, sheet, {});
    ASSERT_TRUE(openingStock.canImport());

    struct Writer {
        const char* name;
        QDate day;
        std::function<void()> write;
    };
    const QList<Writer> writers = {
        {"NewGoodsBill", kToday,
         [&] {
             insertBillHeaderWithFreshNumber(db(), "CRBillM", "FH", "0001", "张三", {{"Stock_no", "W1"}},
                                             kToday);
         }},
        {"GoodsBillChanged", billDay,
         [&] {
             QSqlRecord header = *billstore::readHeader(db(), "FH2026031000010001");
             header.setValue("Remark", "改过");
             billstore::updateHeader(db(), header);
         }},
        {"GoodsBillPosted", billDay, [&] { service.postGoodsBill("FH2026031000010001", "张三", kToday); }},
        {"GoodsBillUnposted", billDay,
         [&] { service.unpostGoodsBill("CG2026031000010002", "张三", kToday); }},
        {"NewMoneyBill", kToday,
         [&] {
             insertBillHeaderWithFreshNumber(db(), "ShouFuKBill", "SK", "0001", "张三",
                                             {{"Cust_No", "K1"}, {"Amt", 5.0}}, kToday);
         }},
        {"MoneyBillChanged", billDay,
         [&] {
             writeUnpostedBill(db(), "ShouFuKBill", "SK2026031000010003", [&] {
                 runSql(db(), "UPDATE ShouFuKBill SET Amt = 6 WHERE BillNo = 'SK2026031000010003'");
             });
         }},
        {"MoneyBillPosted", billDay, [&] { service.postMoneyBill("SK2026031000010003", "张三", kToday); }},
        {"OpeningAmountBookedThen", billDay,
         [&] { service.setOpeningAmount(PartnerLedger::Receivable, "K2", 40, kToday); }},
        {"OpeningAmountNotBookedYet", kToday,
         [&] { service.setOpeningAmount(PartnerLedger::Receivable, "K3", 70, kToday); }},
        {"OpeningStockImport", kToday,
         [&] { import::writePlan(data(), openingStock, "0001", "张三", {}, kToday); }},
    };
    const auto refusal = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    const auto closeOn = [&](const QDate& day) {
        setControls(ControlLevel::Warn, ControlLevel::Warn, day.toString("yyyyMMdd"));
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        for (const QDate& closing : {w.day, w.day.addDays(1)}) {
            closeOn(closing);
            const QString before = everyRow();
            EXPECT_EQ(refusal(w.write), closedPeriodText(closing));
            EXPECT_EQ(everyRow(), before);
        }
        closeOn(w.day.addDays(-1));
        const QString before = everyRow();
        EXPECT_EQ(refusal(w.write), "");
        EXPECT_NE(everyRow(), before) << "written once the period is open";
    }
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT QichuAmt FROM Cust WHERE Cust_No = 'K3'").toDouble(), 70);
    EXPECT_EQ(postFlag("SK2026031000010003", "ShouFuKBill"), "已记帐");
}

QV_INSTANTIATE_FOR_ENGINES(BusinessControlsTest);

} // namespace
} // namespace qv::test
