/*
 * Exercises rebuildSystemData, the maintenance step that empties bills and ledgers but keeps the
 * master data its RebuildChoices select, once per database engine. The fixture seeds master data
 * and posts a purchase and a delivery. It also books receivable opening balances and inserts a
 * receipt bill. Each test queues answers in the recording dialogs and then calls the rebuild. It
 * then checks the questions and notices recorded, table row counts, and whether a safety backup
 * appeared in the automatic backup folder. On a server, another workstation's connection must
 * block both the rebuild and the total stock repair.
 */
#include "core/clock.h"
#include "core/sql.h"
#include "foreign_session.h"
#include "goodsbills/orders.h"
#include "maintenance/autobackup.h"
#include "maintenance/datacheck.h"
#include "maintenance/ordercheck.h"
#include "maintenance/rebuild.h"
#include "posting/postingservice.h"
#include "posting_fixture.h"
#include "support/recording_dialogs.h"

#include <QDir>
#include <QThread>

namespace qv::test {
namespace {

class RebuildTest : public PostingTest {
protected:
    // The seeding is skipped when the base fixture skips. The two posted goods bills leave CRBillM
    // with 2 rows, a count the later tests compare against.
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addStock("01");
        addGoods("G1", 0, 0);
        addCustomer("C1", 50);
        addSupplier("S1");
        runSql(db(), "INSERT INTO Area (Area_no, Area_name) VALUES ('01', '华东')");
        runSql(db(), "INSERT INTO AreaTree (Indirect_no, Direct_no, Self_no) VALUES ('01', '01', '01')");
        runSql(db(), "INSERT INTO GoodsType (GoodsType_no, GoodsType_name) VALUES ('01', '饮料')");
        runSql(db(), "INSERT INTO GoodsTypeTree (Indirect_no, Direct_no, Self_no) VALUES ('01', '01', '01')");
        runSql(db(), "UPDATE DanWei SET 单位名称 = '青禾贸易'");
        // Buying 5 and delivering 2 leaves a true stock of 3, the value the total stock repair
        // writes in the server test.
        addGoodsBill("CG2026031000010001", "01", "S1", {{"G1", 5, 2.0}});
        PostingService(db()).postGoodsBill("CG2026031000010001", "张三");
        addGoodsBill("FH2026031000010001", "01", "C1", {{"G1", 2, 3.0}});
        PostingService(db()).postGoodsBill("FH2026031000010001", "张三");
        // Books the receivable opening balances after the postings, while Cust keeps the
        // customer's opening amount of 50, which the first test expects to survive.
        PostingService(db()).bookOpeningBalances(PartnerLedger::Receivable);
        // The receipt bill goes in by plain SQL, so ShouFuKBill has a row for the rebuild to
        // empty.
        runSql(db(), "INSERT INTO ShouFuKBill (BillNo, Cust_No, Amt) VALUES ('SK2026031000010001', 'C1', 5)");
    }
    // The table name is concatenated into the SQL, so callers pass only the fixed names listed
    // below.
    int count(const QString& table) { return sqlScalar(db(), "SELECT count(*) FROM " + table).toInt(); }
    // The safety copies, which go where the automatic backups go.
    QStringList backupsMade() {
        // The folder is resolved from the data link and the stored auto-backup settings, and only
        // files matching the pattern count.
        return QDir(autoBackupFolder(data().dataLink(), loadAutoBackupSettings(db())))
            .entryList({"ZoDAVAvo2026*"}, QDir::Files);
    }

    // Queued answers are consumed in order by the questions asked, and texts() records every
    // message shown, both questions and notices.
    RecordingDialogs dialogs;
};

// These tables are emptied whatever the choices are.
const QStringList kAlwaysEmptied = {"CKMXZ",         "CRBillM",     "CRBillD",
                                    "YingShouZKMXZ", "YingFuZKMXZ", "ShouFuKBill"};
const QStringList kAlwaysKept = {"Users", "stockCode", "DanWei"};
// Master tables governed by RebuildChoices, whose default keeps all of them.
const QStringList kChosen = {"Area", "AreaTree", "Cust", "GoodsType", "GoodsTypeTree", "goods", "GongYing"};

TEST_P(RebuildTest, KeepingEverythingEmptiesBillsAndLedgersAfterABackup) {
    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    for (const QString& table : kAlwaysEmptied)
        EXPECT_EQ(count(table), 0) << table.toStdString();
    for (const QString& table : kAlwaysKept + kChosen)
        EXPECT_GT(count(table), 0) << table.toStdString();
    // The goods row is kept, but its stock quantity and average price are reset to zero.
    EXPECT_DOUBLE_EQ(goods("G1").stockSum, 0);
    EXPECT_DOUBLE_EQ(goods("G1").avgPrice, 0);
    EXPECT_DOUBLE_EQ(sqlScalar(db(), "SELECT QichuAmt FROM Cust").toDouble(), 50);
    // The company name written into DanWei in SetUp is still readable through the company info.
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "青禾贸易");

    const QStringList backups = backupsMade();
    ASSERT_EQ(backups.size(), 1);
    // Exactly two messages: the confirmation, and a completion notice that names the one backup
    // file.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[0], "系统数据重建将删除除订单以外的所有单据和明细帐，确定吗？");
    EXPECT_TRUE(dialogs.texts()[1].startsWith("系统初始化完毕"));
    EXPECT_TRUE(dialogs.texts()[1].contains(backups.first())) << dialogs.texts()[1].toStdString();

    dialogs.clear();
    dialogs.answer(true);
    // Running again on already emptied tables must still succeed and report completion.
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{})); // a second run on emptied data
    EXPECT_TRUE(dialogs.texts().last().startsWith("系统初始化完毕"));
}

TEST_P(RebuildTest, DroppingEveryChoiceEmptiesTheChosenTables) {
    runSql(db(), "INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES ('C1', 'G1', 2.5)");
    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{false, false, false, false, false, false}));
    // With orders dropped, the confirmation no longer excepts orders, and customer prices go along
    // with the customers.
    EXPECT_EQ(dialogs.texts()[0], "系统数据重建将删除所有单据和明细帐，确定吗？");
    for (const QString& table : kAlwaysEmptied + kChosen + QStringList{"CustPrice"})
        EXPECT_EQ(count(table), 0) << table.toStdString();
    for (const QString& table : kAlwaysKept)
        EXPECT_GT(count(table), 0) << table.toStdString();
}

TEST_P(RebuildTest, AClosingDateIsClearedOnlyWhenTheOperatorAgrees) {
    runSql(db(), "UPDATE DanWei SET CloseDate = '20260310'");
    const QString question =
        "已设置关帐日期（2026-03-10），重建将删除关帐日期之前的单据并清除关帐日期，确定吗？";
    dialogs.answer(true);
    // The first answer accepts the general question and the second refuses the closing date
    // question. The rebuild must then return false with bills and the closing date untouched.
    dialogs.answer(false);
    EXPECT_FALSE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    EXPECT_EQ(dialogs.texts(),
              QStringList({"系统数据重建将删除除订单以外的所有单据和明细帐，确定吗？", question}));
    EXPECT_EQ(count("CRBillM"), 2);
    EXPECT_EQ(sqlScalar(db(), "SELECT CloseDate FROM DanWei").toString(), "20260310");

    dialogs.answer(true);
    // Two yes answers delete the bills and set CloseDate to NULL.
    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    EXPECT_EQ(count("CRBillM"), 0);
    EXPECT_TRUE(sqlScalar(db(), "SELECT CloseDate FROM DanWei").isNull());
}

TEST_P(RebuildTest, AnsweringNoChangesNothing) {
    const int bills = count("CRBillM");
    // Refusing the only question must leave the data as it was and make no backup, so the backup
    // is taken only after confirmation.
    dialogs.answer(false);
    EXPECT_FALSE(
        rebuildSystemData(data(), dialogs, RebuildChoices{false, false, false, false, false, false}));
    EXPECT_EQ(count("CRBillM"), bills);
    EXPECT_EQ(count("goods"), 1);
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(backupsMade().isEmpty());
}

// Kept orders stay approved with nothing executed: the receipts and
// deliveries that executed them are gone. Dropped, they go like any bill.
// Check 04 (executed = posted referencing lines) agrees either way.
TEST_P(RebuildTest, OrdersAreKeptWithNothingExecutedOrDroppedOnRequest) {
    // Both orders name G1. Only the sales order is posted, which is why the purchase order later
    // reads as not approved.
    addGoodsBill("XD2026031000010001", "01", "C1", {{"G1", 4, 3.0}});
    addGoodsBill("CD2026031000010001", "01", "S1", {{"G1", 9, 2.0}});
    PostingService(db()).postGoodsBill("XD2026031000010001", "张三");
    addGoodsBill("FH2026031100010001", "01", "C1", {{"G1", 2, 3.0}});
    // Links the new delivery to the sales order's single line, so posting it executes 2 of the 4
    // ordered and leaves the order partly executed.
    runSql(db(), "UPDATE CRBillD SET OrderLine_ID = (SELECT Line_ID FROM CRBillD WHERE BillNo = "
                 "'XD2026031000010001') WHERE BillNo = 'FH2026031100010001'");
    PostingService(db()).postGoodsBill("FH2026031100010001", "张三");
    const auto execQty = [&] {
        return sqlScalar(db(), "SELECT ExecQty FROM CRBillD WHERE BillNo = 'XD2026031000010001'").toDouble();
    };
    ASSERT_DOUBLE_EQ(execQty(), 2);
    ASSERT_EQ(orders::state(db(), "XD2026031000010001"), orders::kPartlyExecuted);

    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    // Only order bills survive, 2 headers and 2 lines. Their executed quantity is reset to 0 and
    // no line still points at an order line.
    EXPECT_EQ(
        sqlScalar(db(), "SELECT count(*) FROM CRBillM WHERE substr(BillNo,1,2) NOT IN ('CD','XD')").toInt(),
        0);
    EXPECT_EQ(count("CRBillM"), 2);
    EXPECT_EQ(count("CRBillD"), 2);
    EXPECT_DOUBLE_EQ(execQty(), 0);
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillD WHERE OrderLine_ID IS NOT NULL").toInt(), 0);
    EXPECT_EQ(orders::state(db(), "XD2026031000010001"), orders::kNotExecuted);
    EXPECT_EQ(orders::state(db(), "CD2026031000010001"), orders::kNotApproved);
    EXPECT_TRUE(ordercheck::findings(db()).rows.isEmpty());

    // With keepOrders false, the orders are removed like any other bill.
    RebuildChoices drop;
    drop.keepOrders = false;
    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, drop));
    EXPECT_EQ(count("CRBillM"), 0);
    EXPECT_EQ(count("CRBillD"), 0);
    EXPECT_TRUE(ordercheck::findings(db()).rows.isEmpty());
}

// Kept orders name their goods and partners: dropping those is refused
// before anything is asked or backed up.
TEST_P(RebuildTest, KeepingOrdersNeedsTheirGoodsAndPartners) {
    struct Case {
        // Pointer to the keep flag that this case turns off, paired with the wording the refusal
        // message uses for it.
        bool RebuildChoices::*dropped;
        const char* named;
    };
    const Case cases[] = {{&RebuildChoices::keepCustomers, "客户编码资料"},
                          {&RebuildChoices::keepGoods, "货品编码资料"},
                          {&RebuildChoices::keepSuppliers, "供应商编码资料"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        RebuildChoices choices;
        // Only the chosen flag changes. keepOrders stays true by default, which creates the
        // conflict.
        choices.*c.dropped = false;
        dialogs.clear();
        // No answer is queued: the refusal must come as the single message, before any
        // confirmation or backup.
        EXPECT_FALSE(rebuildSystemData(data(), dialogs, choices));
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts()[0],
                  QString("保留订单时必须同时保留%1：订单要用到它们。请选择保留这些资料，或不保留订单。")
                      .arg(QString::fromUtf8(c.named)));
    }
    EXPECT_EQ(count("CRBillM"), 2);
    EXPECT_TRUE(backupsMade().isEmpty());
}

// Postings of another workstation would race the deletes and the totals;
// the server's own processes and this program's other connections do not post.
TEST_P(RebuildTest, OnAServerAnotherWorkstationStopsTheRebuildAndTheTotalStockRepair) {
    if (!isPostgres())
        GTEST_SKIP() << "one workstation per SQLite company process";
    // A deliberately wrong total, so it shows whether the repair ran.
    runSql(db(), "UPDATE goods SET StockSum = 99");
    const auto stockSum = [&] { return sqlScalar(db(), "SELECT StockSum FROM goods").toDouble(); };
    {
        // The extra connection lives for this block only. It counts as 1 connection and blocks the
        // rebuild and the stock check alike.
        ForeignSession other(data().dataLink());
        dialogs.answer(true);
        EXPECT_FALSE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
        EXPECT_TRUE(
            dialogs.texts().last().startsWith("不能重建系统数据：其他工作站或程序正在使用数据库（1 个连接）"))
            << dialogs.texts().last().toStdString();
        EXPECT_EQ(count("CRBillM"), 2);
        EXPECT_TRUE(backupsMade().isEmpty());

        dialogs.clear();
        EXPECT_TRUE(DataCheckController(db(), dialogs).checkTotalStock().rows.isEmpty());
        EXPECT_EQ(dialogs.texts(), QStringList{"不能校验总库存：其他工作站或程序正在使用数据库（1 个连接），"
                                               "请让其他人员退出系统后再执行"});
        // The refused check returns no rows and leaves the wrong total in place.
        EXPECT_EQ(stockSum(), 99);
    }

    // A replication sender is a server process on the database, not a client.
    ReplicationSession sender(data().dataLink());
    // A second connection of this program, which must not count as another workstation.
    auto window = data().newOwnConnection();
    window->OpenOwnConnection(false);
    const auto nonClients = [&] {
        return sqlScalar(db(), "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND backend_type <> 'client backend'")
            .toInt();
    };
    // Polls up to 50 times every 100 ms for the replication backend to show up in
    // pg_stat_activity, so the checks below really run with it present.
    for (int i = 0; i < 50 && nonClients() == 0; ++i)
        QThread::msleep(100);
    ASSERT_GT(nonClients(), 0);
    dialogs.clear();
    // The repair now runs, reports the one wrong goods row and writes 3, the 5 bought minus the 2
    // delivered.
    EXPECT_EQ(DataCheckController(db(), dialogs).checkTotalStock().rows.size(), 1);
    EXPECT_EQ(stockSum(), 3);
    dialogs.answer(true);
    EXPECT_TRUE(rebuildSystemData(data(), dialogs, RebuildChoices{}));
    EXPECT_EQ(count("CRBillM"), 0);
    EXPECT_EQ(backupsMade().size(), 1);
}

// Runs every test of the fixture once per supported database engine.
QV_INSTANTIATE_FOR_ENGINES(RebuildTest);

} // namespace
} // namespace qv::test
