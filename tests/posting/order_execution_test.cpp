/*
 * Tests how orders are executed: sales (XD) and purchase (CD) orders are approved by posting them,
 * and deliveries (FH) and receipts (CG) whose lines carry an OrderLine_ID add their quantity to
 * that order line's ExecQty when posted and take it back when unposted. SetUp seeds one stock, two
 * customers, one supplier and two goods with 100 of each. reference() links bill lines to order
 * lines by goods, and linesOffTheirPostedSum() recomputes every order line's posted sum, so each
 * test can check that ExecQty still equals it. Further tests cover refusals, locks on executed
 * orders, open lines, concurrent posting, replenishment, the repair check and the execution
 * report.
 */
#include "core/billguard.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/sql.h"
#include "goodsbills/billstore.h"
#include "goodsbills/orders.h"
#include "goodsbills/replenishment.h"
#include "maintenance/ordercheck.h"
#include "picks/pickqueries.h"
#include "posting/orderexecution.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "reports/orderdefs.h"

#include <thread>

namespace qv::test {
namespace {

// Orders and the receipts and deliveries that execute them, through the
// posting service as the bill windows call it.
class OrderExecutionTest : public PostingTest {
protected:
    // Every test starts from these rows, so both goods begin with 100 in W1 and no order exists.
    void SetUp() override {
        PostingTest::SetUp();
        addStock("W1");
        addCustomer("K1");
        addCustomer("K2");
        addSupplier("S1");
        addGoods("G1");
        addGoods("G2");
        addBalance("G1", "W1", 100);
        addBalance("G2", "W1", 100);
    }

    // Every line of the bill executes the line of the order with its goods.
    void reference(const QString& billNo, const QString& orderNo) {
        // The correlated subquery picks the order line with the same goods number. A bill line
        // whose goods the order lacks gets NULL. The orders in these tests hold each goods once,
        // so each match is a single line.
        runSql(db(),
               "UPDATE CRBillD SET OrderLine_ID = (SELECT o.Line_ID FROM CRBillD o WHERE o.BillNo = :order"
               " AND o.Goods_no = CRBillD.Goods_no) WHERE BillNo = :bill",
               {{"order", orderNo}, {"bill", billNo}});
    }

    double executed(const QString& orderNo, const QString& goodsNo) {
        return sqlScalar(db(), "SELECT ExecQty FROM CRBillD WHERE BillNo = :o AND Goods_no = :g",
                         {{"o", orderNo}, {"g", goodsNo}})
            .toDouble();
    }

    // What the executed quantities must be: the posted lines that reference
    // each order line, summed. Returns the order lines that differ.
    int linesOffTheirPostedSum() {
        // Only bills numbered CD or XD are treated as orders. COALESCE makes a NULL ExecQty and an
        // order line with no posted references both count as 0. The 1e-9 tolerance absorbs
        // floating rounding in the sums, so the count is 0 exactly when every order line agrees
        // with its posted lines.
        return sqlScalar(db(),
                         "SELECT count(*) FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo"
                         " WHERE substr(m.BillNo,1,2) IN ('CD','XD') AND abs(COALESCE(o.ExecQty,0) -"
                         " COALESCE((SELECT sum(d.Qty) FROM CRBillD d JOIN CRBillM b ON b.BillNo = d.BillNo"
                         " WHERE d.OrderLine_ID = o.Line_ID AND b.PostFlag = '已记帐'), 0)) > 1e-9")
            .toInt();
    }

    // Builds a fresh PostingService on the fixture connection for each call. The empty default
    // consent means any question the service raises is not answered.
    void post(const QString& billNo, const PostingConsent& consent = {}) {
        PostingService(db()).postGoodsBill(billNo, "测试员", kToday, consent);
    }
    void unpost(const QString& billNo) { PostingService(db()).unpostGoodsBill(billNo, "测试员", kToday); }
};

// Posting an order only approves it: it is flagged posted, but it gets no ledger rows, the stock
// stays at 100 and no receivable row appears. Unposting returns the order to not approved.
TEST_P(OrderExecutionTest, ApprovingAnOrderMovesNoStockAndNoMoney) {
    addGoodsBill("XD202603010001", "W1", "K1", {{"G1", 10, 5}});
    post("XD202603010001");
    EXPECT_EQ(postFlag("XD202603010001"), kPostedFlag);
    EXPECT_EQ(ledgerRowsOfBill("XD202603010001"), 0);
    EXPECT_DOUBLE_EQ(balance("G1", "W1")->closing, 100);
    EXPECT_FALSE(partnerBalance(true, "K1"));
    EXPECT_EQ(orders::state(db(), "XD202603010001"), orders::kNotExecuted);
    unpost("XD202603010001");
    EXPECT_EQ(orders::state(db(), "XD202603010001"), orders::kNotApproved);
}

// A sales order of two goods, delivered in parts; after every step the
// executed quantities equal the posted deliveries that reference them.
TEST_P(OrderExecutionTest, PartialDeliveriesFollowTheOrder) {
    addGoodsBill("XD202603010001", "W1", "K1", {{"G1", 10, 5}, {"G2", 5, 8}});
    post("XD202603010001");
    addGoodsBill("FH202603020001", "W1", "K1", {{"G1", 4, 5}});
    addGoodsBill("FH202603020002", "W1", "K1", {{"G1", 6, 5}, {"G2", 2, 8}});
    addGoodsBill("FH202603020003", "W1", "K1", {{"G2", 5, 8}});
    for (const QString bill : {"FH202603020001", "FH202603020002", "FH202603020003"})
        reference(bill, "XD202603010001");

    // PostAsked posts with consent that answers nothing, so it expects a PostingQuestion.
    // PostAccepted repeats the post with the over-execution text accepted.
    enum class Act { Post, Unpost, PostAsked, PostAccepted };
    struct Step {
        Act act;
        const char* bill;
        double g1, g2;
        QString state;
    };
    const QString over = ordertext::overExecuted();
    // Trace of the G2 line (ordered 5): FH2 executes 2, which leaves 3 open. FH3 brings 5, so the
    // service asks, and after acceptance G2 becomes 2 + 5 = 7. Reposting FH1 then gives G1 6 + 4 =
    // 10, and with both lines at or above the order the state is completed. The three unposts take
    // back 6, 4 and 5 in turn, ending at 0 and 0, which is not executed.
    const Step steps[] = {
        {Act::Post, "FH202603020001", 4, 0, orders::kPartlyExecuted},
        {Act::Post, "FH202603020002", 10, 2, orders::kPartlyExecuted},
        {Act::Unpost, "FH202603020001", 6, 2, orders::kPartlyExecuted},
        // 5 of G2 where 3 are open: asked, and nothing written when not answered.
        {Act::PostAsked, "FH202603020003", 6, 2, orders::kPartlyExecuted},
        {Act::PostAccepted, "FH202603020003", 6, 7, orders::kPartlyExecuted},
        {Act::Post, "FH202603020001", 10, 7, orders::kCompleted},
        {Act::Unpost, "FH202603020002", 4, 5, orders::kPartlyExecuted},
        {Act::Unpost, "FH202603020001", 0, 5, orders::kPartlyExecuted},
        {Act::Unpost, "FH202603020003", 0, 0, orders::kNotExecuted},
    };
    for (const Step& s : steps) {
        // Labels any failure with the bill and the act's enum value (Post is 0, PostAccepted is
        // 3).
        SCOPED_TRACE(std::string(s.bill) + " step " + std::to_string(static_cast<int>(s.act)));
        switch (s.act) {
        case Act::Post:
            post(s.bill);
            break;
        case Act::Unpost:
            unpost(s.bill);
            break;
        case Act::PostAsked:
            try {
                // When the service refuses to post without an answer, the checks after the catch
                // confirm that the bill stayed unposted and wrote no ledger rows.
                post(s.bill, PostingConsent{true, {}});
                ADD_FAILURE() << "posted without asking";
            } catch (const PostingQuestion& question) {
                EXPECT_EQ(question.message(), over);
            }
            EXPECT_EQ(postFlag(s.bill), kNotPostedFlag);
            EXPECT_EQ(ledgerRowsOfBill(s.bill), 0);
            break;
        case Act::PostAccepted:
            post(s.bill, PostingConsent{true, {over}});
            break;
        }
        // These run after every step, including the asked one, so a question that left partial
        // writes would show up here.
        EXPECT_DOUBLE_EQ(executed("XD202603010001", "G1"), s.g1);
        EXPECT_DOUBLE_EQ(executed("XD202603010001", "G2"), s.g2);
        EXPECT_EQ(orders::state(db(), "XD202603010001"), s.state);
        EXPECT_EQ(linesOffTheirPostedSum(), 0);
    }
}

// What cannot be executed is refused with nothing written.
TEST_P(OrderExecutionTest, RefusesToExecuteWhatCannotBeExecuted) {
    // Four orders: one approved with two goods, one left unposted, one approved then closed, and a
    // purchase order from S1 approved.
    addGoodsBill("XD202603010001", "W1", "K1", {{"G1", 10, 5}, {"G2", 10, 5}}); // approved
    addGoodsBill("XD202603010002", "W1", "K1", {{"G1", 10, 5}});                // not approved
    addGoodsBill("XD202603010003", "W1", "K1", {{"G1", 10, 5}});                // closed
    addGoodsBill("CD202603010001", "W1", "S1", {{"G1", 10, 5}});                // a purchase order
    for (const QString order : {"XD202603010001", "XD202603010003", "CD202603010001"})
        post(order);
    // orders::close returns an empty string on success and the refusal text otherwise.
    ASSERT_EQ(orders::close(db(), "XD202603010003", "测试员", kToday), QString());

    struct Case {
        const char* name;
        QString custNo;
        QString order;
        QString expected;
    };
    // Each case posts a fresh one-line delivery of G1 that references the given order. The
    // expected text is the refusal the posting must throw.
    const Case cases[] = {
        {"not approved", "K1", "XD202603010002", "订单“XD202603010002”未审核，不能执行！"},
        {"closed", "K1", "XD202603010003", "订单“XD202603010003”已关闭，不能再执行！"},
        {"other customer", "K2", "XD202603010001", "订单“XD202603010001”的往来单位与本单不同，不能执行！"},
        {"a purchase order", "K1", "CD202603010001",
         "货品“G1”所引用的订单已不存在，请删除此行后重新引用订单！"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The serial is the case counter padded to four digits, so the first case gets
        // FH202603020001.
        const QString bill = QStringLiteral("FH20260302%1").arg(++n, 4, 10, QLatin1Char('0'));
        addGoodsBill(bill, "W1", c.custNo, {{"G1", 1, 5}});
        reference(bill, c.order);
        try {
            post(bill);
            ADD_FAILURE() << "posted";
        } catch (const PostingError& refused) {
            EXPECT_EQ(refused.message(), c.expected);
        }
        EXPECT_EQ(postFlag(bill), kNotPostedFlag);
        EXPECT_EQ(ledgerRowsOfBill(bill), 0);
    }
    // A line whose goods were changed after it was brought in.
    addGoodsBill("FH202603020009", "W1", "K1", {{"G2", 1, 5}});
    // Links the G2 line to the order's G1 line, as if the goods had been changed after the line
    // was brought in. The refusal names G2 through goodsNo().
    runSql(db(),
           "UPDATE CRBillD SET OrderLine_ID = (SELECT Line_ID FROM CRBillD WHERE BillNo = 'XD202603010001'"
           " AND Goods_no = 'G1') WHERE BillNo = 'FH202603020009'");
    try {
        post("FH202603020009");
        ADD_FAILURE() << "posted";
    } catch (const PostingError& refused) {
        EXPECT_EQ(refused.message(), "货品“G2”与所引用的订单“XD202603010001”中的货品不同！");
        EXPECT_EQ(refused.goodsNo(), "G2");
    }
    // G1 on the order stays 0 because every refused posting above wrote nothing.
    EXPECT_DOUBLE_EQ(executed("XD202603010001", "G1"), 0);
    EXPECT_EQ(linesOffTheirPostedSum(), 0);
}

// An order some posted bill executed can neither be edited, nor deleted,
// nor have its approval withdrawn; closing it keeps what was executed.
TEST_P(OrderExecutionTest, AnExecutedOrderStaysAsItIs) {
    // A receipt of 4 against an order of 10 leaves ExecQty at 4. After that, withdrawing approval,
    // deleting the order and editing its line must all be refused.
    addGoodsBill("CD202603010001", "W1", "S1", {{"G1", 10, 5}});
    post("CD202603010001");
    addGoodsBill("CG202603020001", "W1", "S1", {{"G1", 4, 5}});
    reference("CG202603020001", "CD202603010001");
    post("CG202603020001");
    EXPECT_DOUBLE_EQ(executed("CD202603010001", "G1"), 4);

    try {
        unpost("CD202603010001");
        ADD_FAILURE() << "approval withdrawn";
    } catch (const PostingError& refused) {
        EXPECT_EQ(refused.message(), "此订单已有执行数量，不能取消审核！");
    }
    EXPECT_FALSE(billstore::deleteUnpostedBill(db(), "CD202603010001"));
    QSqlRecord line = billstore::readLines(db(), "CD202603010001").value(0);
    line.setValue("Qty", 3.0);
    EXPECT_THROW(billstore::updateLine(db(), line), BillWriteRefused);
    // Qty is still 10, so the refused updateLine left the stored line untouched.
    EXPECT_EQ(sqlScalar(db(), "SELECT Qty FROM CRBillD WHERE BillNo = 'CD202603010001'").toDouble(), 10);

    // Closing is allowed despite the execution. A second close returns the already-closed text,
    // and a closed order offers no open lines.
    EXPECT_EQ(orders::close(db(), "CD202603010001", "测试员", kToday), QString());
    EXPECT_EQ(orders::state(db(), "CD202603010001"), orders::kClosed);
    EXPECT_EQ(orders::close(db(), "CD202603010001", "测试员", kToday), "此订单已经关闭！");
    EXPECT_TRUE(orders::openLines(db(), "CD", "S1").isEmpty());
    // Taking the receipt back still gives back what it executed.
    unpost("CG202603020001");
    EXPECT_DOUBLE_EQ(executed("CD202603010001", "G1"), 0);
    EXPECT_EQ(linesOffTheirPostedSum(), 0);
}

// Receipt CG1 executes G2 fully (3 of 3) and G1 4 of 10, leaving only G1 with 10 − 4 = 6 open at
// price 5. CD2 is unapproved, so it is not listed. Asking for XD lines of a supplier yields
// nothing.
TEST_P(OrderExecutionTest, OpenLinesAreThoseOfTheApprovedOpenOrdersOfThePartner) {
    addGoodsBill("CD202603010001", "W1", "S1", {{"G1", 10, 5}, {"G2", 3, 2}});
    addGoodsBill("CD202603010002", "W1", "S1", {{"G1", 7, 5}}); // not approved
    post("CD202603010001");
    addGoodsBill("CG202603020001", "W1", "S1", {{"G2", 3, 2}, {"G1", 4, 5}});
    reference("CG202603020001", "CD202603010001");
    post("CG202603020001");
    const QList<orders::OpenLine> open = orders::openLines(db(), "CD", "S1");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].orderNo, "CD202603010001");
    EXPECT_EQ(open[0].goodsNo, "G1");
    EXPECT_DOUBLE_EQ(open[0].open(), 6);
    EXPECT_DOUBLE_EQ(open[0].price, 5);
    EXPECT_TRUE(orders::openLines(db(), "XD", "S1").isEmpty());
}

// Two workstations post receipts against one order line at once: the
// executed quantity is exactly what was posted.
TEST_P(OrderExecutionTest, TwoWorkstationsExecutingOneOrderLineAddUp) {
    // All 60 receipts are written in one committed transaction before the threads start, so both
    // connections see them.
    constexpr int kReceipts = 30;
    addGoodsBill("CD202603010001", "W1", "S1", {{"G1", 1000, 5}});
    post("CD202603010001");
    QStringList bills[2];
    {
        Transaction tx(db());
        for (int w = 0; w < 2; ++w)
            for (int i = 1; i <= kReceipts; ++i) {
                const QString no =
                    QStringLiteral("CG20260302%1%2").arg(w + 1).arg(i, 3, 10, QLatin1Char('0'));
                addGoodsBill(no, "W1", "S1", {{"G1", 1.5 + w, 5}});
                reference(no, "CD202603010001");
                bills[w] << no;
            }
        tx.commit();
    }
    QString failures[2];
    const DataLink link = database().link();
    // Each thread opens its own named connection from the shared link and records the first
    // exception as text. closeConnection runs after the try, once the service has gone out of
    // scope, so the connection is closed even after a failure.
    const auto run = [&link](int w, const QStringList& numbers, QString* failure) {
        const QString name = QStringLiteral("order-workstation-%1").arg(w);
        try {
            PostingService service(openConnection(link, name));
            for (const QString& no : numbers)
                service.postGoodsBill(no, "工作站");
        } catch (const std::exception& e) {
            *failure = errorText(e);
        }
        closeConnection(name);
    };
    std::thread first(run, 1, bills[0], &failures[0]);
    std::thread second(run, 2, bills[1], &failures[1]);
    first.join();
    second.join();
    ASSERT_EQ(failures[0], "");
    ASSERT_EQ(failures[1], "");
    // 30 receipts of 1.5 plus 30 of 2.5 give 45 + 75 = 120. A lost update between the two
    // connections would leave less.
    EXPECT_DOUBLE_EQ(executed("CD202603010001", "G1"), kReceipts * 1.5 + kReceipts * 2.5);
    EXPECT_EQ(linesOffTheirPostedSum(), 0);
}

// Stock plus open purchase orders less open sales orders, against the limits;
// the order made from the proposals is an unapproved purchase order.
TEST_P(OrderExecutionTest, ReplenishmentCountsOpenOrdersAndProposesAPurchaseOrder) {
    // G1: 100 in stock less 70 on the approved sales order is 30, which is below the minimum of
    // 50, so the proposal is 200 − 30 = 170. G2: 100 + 30 on order − 40 sold is 90, which is not
    // below 50. The unapproved order of 500 is ignored.
    addGoods("G3");
    runSql(db(), "UPDATE goods SET StockSum = 100, StockMin = 50, StockMax = 200, Price = 4 WHERE Goods_no "
                 "IN ('G1','G2')");
    addGoodsBill("XD202603010001", "W1", "K1", {{"G1", 70, 5}, {"G2", 40, 5}}); // G1: 100 - 70 = 30 < 50
    addGoodsBill("CD202603010001", "W1", "S1", {{"G2", 30, 5}});                // G2: 100 + 30 - 40 = 90
    addGoodsBill("XD202603010002", "W1", "K1", {{"G2", 500, 5}});               // not approved: not counted
    post("XD202603010001");
    post("CD202603010001");
    // An empty stock and W1 must give the same single proposal, because W1 holds all the stock.
    for (const QString stock : {"", "W1"}) {
        SCOPED_TRACE(stock.toStdString());
        const QList<replenishment::Proposal> list = replenishment::proposals(db(), stock);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].goodsNo, "G1");
        EXPECT_DOUBLE_EQ(list[0].reserved, 70);
        EXPECT_DOUBLE_EQ(list[0].proposed(), 170);
    }
    // W2 holds none of the goods, so both limited goods fall below their minimum there.
    EXPECT_TRUE(replenishment::proposals(db(), "W2").size() == 2) << "no stock in W2 for both limited goods";
    // The goods pick shows the same promise: stock less approved open sales orders only.
    for (const auto& [goods, available] : {std::pair{"G1", 30.0}, std::pair{"G2", 60.0}}) {
        // Available is stock less approved open sales orders only: G1 is 100 − 70 = 30, and G2 is
        // 100 − 40 = 60, with the purchase order of 30 not added.
        const SqlCondition pick = *goodsFilterQuery({}, QString::fromLatin1(goods));
        QSqlQuery q = runSql(db(), pick.text, pick.params);
        ASSERT_TRUE(q.next()) << goods;
        EXPECT_DOUBLE_EQ(q.value("KeYongQty").toDouble(), available) << goods;
    }
    // The order is built from the W1 proposals, so it holds the single G1 line of 170 and starts
    // unapproved.
    const QString number = replenishment::createPurchaseOrder(
        db(), "S1", "W1", replenishment::proposals(db(), "W1"), "0001", "测试员");
    EXPECT_TRUE(number.startsWith("CD"));
    EXPECT_EQ(orders::state(db(), number), orders::kNotApproved);
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT Qty FROM CRBillD WHERE BillNo = :b", {{"b", number}}).toDouble(),
                     170);
}

// Check 04 finds an executed quantity that is not what the posted bills say,
// and the repair sets it back to their sum.
TEST_P(OrderExecutionTest, TheCheckFindsAndRepairsExecutedQuantities) {
    // Only CG1 is posted, so the correct sums are 4 for G1 and 0 for G2, because CG2 is unposted.
    addGoodsBill("CD202603010001", "W1", "S1", {{"G1", 10, 5}, {"G2", 10, 5}});
    post("CD202603010001");
    addGoodsBill("CG202603020001", "W1", "S1", {{"G1", 4, 5}});
    addGoodsBill("CG202603020002", "W1", "S1", {{"G2", 3, 5}}); // not posted: does not count
    reference("CG202603020001", "CD202603010001");
    reference("CG202603020002", "CD202603010001");
    post("CG202603020001");
    EXPECT_TRUE(ordercheck::findings(db()).rows.isEmpty());
    // Setting both lines to 7 makes both differ from their sums, so there are two findings and
    // repair() reports 2 lines fixed.
    runSql(db(), "UPDATE CRBillD SET ExecQty = 7 WHERE BillNo = 'CD202603010001'");
    const CheckTable found = ordercheck::findings(db());
    ASSERT_EQ(found.rows.size(), 2);
    // Column 2 holds the goods and column 4 the value the posted bills give, which is 4 for G1.
    EXPECT_EQ(found.rows[0].value(2).toString(), "G1");
    EXPECT_DOUBLE_EQ(found.rows[0].value(4).toDouble(), 4);
    EXPECT_EQ(ordercheck::repair(db()), 2);
    EXPECT_TRUE(ordercheck::findings(db()).rows.isEmpty());
    EXPECT_DOUBLE_EQ(executed("CD202603010001", "G1"), 4);
    EXPECT_DOUBLE_EQ(executed("CD202603010001", "G2"), 0);
}

// The execution report's rows: every order line with its state; overdue only
// when open and past its due date.
TEST_P(OrderExecutionTest, ExecutionReportMarksOverdueOpenLines) {
    // G1 is ordered 10 and nothing is delivered, so it stays open and is past its due date of two
    // days ago, hence overdue. G2 is delivered 5 of 5, so it has 0 open and is not overdue. The
    // state is the order's, so both lines show it as partly executed.
    addGoodsBill("XD202603010001", "W1", "K1", {{"G1", 10, 5}, {"G2", 5, 5}});
    post("XD202603010001");
    runSql(db(), "UPDATE CRBillD SET DueDate = :d WHERE BillNo = 'XD202603010001'",
           {{"d", QDate::currentDate().addDays(-2)}});
    addGoodsBill("FH202603020001", "W1", "K1", {{"G2", 5, 5}});
    reference("FH202603020001", "XD202603010001");
    post("FH202603020001");
    // The report narrows the select to its bill type, as here.
    QSqlQuery q = runSql(db(), reportDef("TFrmXSDDZXQK")->select +
                                   " WHERE substr(BillNo,1,2) = 'XD' ORDER BY Goods_no");
    QStringList rows;
    while (q.next())
        rows << q.value("Goods_no").toString() + " " + q.value("OpenQty").toString() + " " +
                    q.value("OrderState").toString() + " " + q.value("Overdue").toString();
    // The empty last field for G2 means no overdue mark on a line with nothing open.
    EXPECT_EQ(rows, QStringList({"G1 10 部分执行 逾期", "G2 0 部分执行 "}));
}

// Runs every test above once per database engine the fixture supports.
QV_INSTANTIATE_FOR_ENGINES(OrderExecutionTest);

} // namespace
} // namespace qv::test
