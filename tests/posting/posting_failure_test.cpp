/*
 * Checks that posting a bill is all or nothing and that a refused call changes nothing. SetUp
 * seeds one bill over ten goods that takes stock out and writes a receivable. failWhen plants a
 * trigger that raises at a chosen row, and snapshot renders every table posting writes as text.
 * Each test compares snapshots taken before and after a failed call. The trigger name is fixed, so
 * each failWhen must be followed by dropTrigger before the next one. The last test drives
 * runInTransaction directly to show which SQL errors it retries.
 */
#include "core/errors.h"
#include "core/sql.h"
#include "posting/postingservice.h"
#include "posting/transactionretry.h"
#include "posting_fixture.h"

namespace qv::test {
namespace {

const QString kBill = QStringLiteral("FH2026030200010001");

class PostingFailureTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        // When the base SetUp has skipped the test, seeding is skipped too, since nothing after it
        // runs.
        if (IsSkipped())
            return;
        addStock("W1");
        addCustomer("K1");
        QList<TestLine> lines;
        for (int i = 1; i <= 10; ++i) {
            // Zero-pads to two digits, so i = 6 gives G06, the code most failure cases below
            // target.
            const QString code = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
            // Every goods row starts at stock 10 and average 2. Line i asks for quantity i at
            // price 3, so G06's line takes 6 of its 10.
            addGoods(code, 10, 2);
            if (i % 2 == 0) // half the pairs have a balance row, half get their first
                addBalance(code, "W1", 10);
            lines.append({code, 1.0 * i, 3});
        }
        addGoodsBill(kBill, "W1", "K1", lines);
    }

    // A trigger that fails the statement when the condition holds, so that a
    // posting breaks off at a chosen row.
    void failWhen(const QString& table, const QString& event, const QString& condition) {
        // Postgres needs a function for the trigger to call. The else branch uses SQLite's trigger
        // form, where RAISE(ABORT) fails the statement directly. Both raise the text the tests
        // look for in DbError.
        if (isPostgres()) {
            // CREATE OR REPLACE lets every call reuse the one function; only the trigger is
            // dropped between cases.
            execDirect(db(),
                       "CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
            execDirect(db(), "CREATE TRIGGER injected BEFORE " + event + " ON " + table +
                                 " FOR EACH ROW WHEN (" + condition +
                                 ") EXECUTE FUNCTION injected_failure()");
        } else {
            execDirect(db(), "CREATE TRIGGER injected BEFORE " + event + " ON " + table + " WHEN " +
                                 condition + " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
        }
    }

    // Postgres names triggers per table and needs the table here, SQLite does not. Because the
    // name is fixed, this must run before the next failWhen.
    void dropTrigger(const QString& table) {
        execDirect(db(), isPostgres() ? "DROP TRIGGER injected ON " + table
                                      : QStringLiteral("DROP TRIGGER injected"));
    }

    // Everything posting may touch, as text, to compare before and after.
    QString snapshot() {
        QStringList parts;
        // Each query has an ORDER BY, so the text does not depend on the engine's row order. Any
        // inserted, updated or deleted row in these six tables changes the result.
        for (const char* sql :
             {"SELECT Goods_no, StockSum, AvgPrice FROM goods ORDER BY Goods_no",
              "SELECT 自动编号, BillNo, Goods_no, Stock_no, QiChuQty, QiMoQty, RuKuQty, ChuKuQty FROM CKMXZ "
              "ORDER BY 1",
              "SELECT 自动编号, BillNo, Cust_No, 期初余额, 期末余额 FROM YingShouZKMXZ ORDER BY 1",
              "SELECT BillNo, PostFlag, PostDate, PostMan FROM CRBillM ORDER BY BillNo",
              "SELECT Day, Goods_no, Qty, Amt, LineCount FROM SalesDaySum ORDER BY Day, Goods_no",
              "SELECT BillType, YM, Goods_no, Qty, Amt, LineCount FROM GoodsMonthSum ORDER BY 1, 2, 3"}) {
            QSqlQuery q = runSql(db(), QString::fromUtf8(sql));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                // Values are joined by commas, one line per row; a null value becomes an empty
                // string through toString.
                parts << row.join(u',');
            }
        }
        return parts.join(u'\n');
    }
};

TEST_P(PostingFailureTest, AFailureHalfWayLeavesNothingOfTheBill) {
    struct Case {
        const char* where;
        QString table, event, condition;
    };
    // Each case breaks posting at a different stage. The CKMXZ and receivable conditions skip rows
    // carrying the balance-row BillNo that addBalance also writes, so only the bill's own movement
    // or receivable row trips.
    const QList<Case> cases = {
        {"sixth line's movement row", "CKMXZ", "INSERT", "NEW.Goods_no = 'G06' AND NEW.BillNo <> '当前余额'"},
        {"a goods row", "goods", "UPDATE", "NEW.Goods_no = 'G08'"},
        {"the receivable", "YingShouZKMXZ", "INSERT", "NEW.BillNo <> '当前余额'"},
        {"the header mark", "CRBillM", "UPDATE", "NEW.PostFlag = '已记帐'"},
        {"the goods month sums, after the day sums", "GoodsMonthSum", "INSERT", "NEW.Goods_no = 'G06'"},
    };
    PostingService service(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Taken anew for each case, which relies on the previous failed case having restored this
        // state.
        const QString before = snapshot();
        failWhen(c.table, c.event, c.condition);
        try {
            // If posting succeeds, ADD_FAILURE records it but the loop goes on; the snapshot check
            // then fails too, and the trigger is still dropped.
            service.postGoodsBill(kBill, "王五");
            ADD_FAILURE() << "the injected failure did not stop the posting";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("injected failure")) << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
        // Beyond the snapshot, the bill must have no row in any of the three ledger tables and
        // keep its unposted flag.
        EXPECT_EQ(ledgerRowsOfBill(kBill), 0);
        EXPECT_EQ(postFlag(kBill), "未记帐");
        dropTrigger(c.table);
    }
    // Nothing is left that would make the next attempt refuse the bill.
    service.postGoodsBill(kBill, "王五");
    EXPECT_EQ(postFlag(kBill), "已记帐");
    // G06 starts at 10 and its line takes 6, so 4 shows the successful posting took the line once
    // and none of the five failed attempts left a change behind.
    EXPECT_EQ(goods("G06").stockSum, 4);
}

TEST_P(PostingFailureTest, AFailureWhileUnpostingLeavesTheBillPosted) {
    PostingService service(db());
    service.postGoodsBill(kBill, "王五");
    // Includes the ledger rows posting wrote, so equality after the failed unposting shows none of
    // them stays deleted.
    const QString before = snapshot();
    failWhen("CRBillM", "UPDATE", "NEW.PostFlag = '未记帐'");
    EXPECT_THROW(service.unpostGoodsBill(kBill, "赵六"), DbError);
    EXPECT_EQ(snapshot(), before);
    dropTrigger("CRBillM");
    // With the trigger gone the same call succeeds and removes every ledger row of the bill.
    service.unpostGoodsBill(kBill, "赵六");
    EXPECT_EQ(ledgerRowsOfBill(kBill), 0);
}

TEST_P(PostingFailureTest, RefusalsWriteNothingAndSayWhy) {
    // G99 has no goods row; it sits between two lines whose goods do exist.
    addGoodsBill("FH2026030200010002", "W1", "K1", {{"G01", 1, 1}, {"G99", 1, 1}, {"G02", 1, 1}});
    addGoodsBill("CG2026030200010001", "W1", "S1", {{"G01", 1, 1}});
    addGoodsBill("CT2026030200010001", "W1", "S1", {{"G01", 1, 1}});
    // XT and DB both leave the third field empty yet are refused with different messages, and LL
    // leaves the warehouse empty.
    addGoodsBill("XT2026030200010001", "W1", "", {{"G01", 1, 1}});
    addGoodsBill("LL2026030200010001", "", "E1", {{"G01", 1, 1}});
    addGoodsBill("DB2026030200010001", "W1", "", {{"G01", 1, 1}});
    addGoodsBill("PD2026030200010001", "W1", "", {{"G01", 1, 1}});
    addGoodsBill("XX2026030200010001", "W1", "", {{"G01", 1, 1}});
    addMoneyBill("SK2026030200010001", "", 5);
    // Rows of the receipt in the ledger from an attempt of an older version.
    addMovement("G01", "W1", "CG2026030200010001", 1, 0);
    // CT gets a row as well, but CT posting does not look for earlier rows, as the end of this
    // test shows.
    addMovement("G01", "W1", "CT2026030200010001", 0, 1);
    const QString posted = "PD2026030200010001";
    // Marked posted directly, so the refusals for posting again and for unposting this bill type
    // can be reached.
    runSql(db(), "UPDATE CRBillM SET PostFlag = '已记帐' WHERE BillNo = :b", {{"b", posted}});

    PostingService service(db());
    struct Case {
        std::function<void()> call;
        QString message;
    };
    // Each call must throw PostingError with exactly this message. A DbError would escape the
    // catch below and fail the test.
    const QList<Case> cases = {
        {[&] { service.postGoodsBill("FH2026030200010002", "王五"); }, "该G99编码不存在，请重新修改单据！"},
        {[&] { service.postGoodsBill("CG2026030200010001", "王五"); },
         "该CG2026030200010001单据上次记帐失败，有部分品种已经记帐，请重新核对本单据的所有品种的明细帐！"},
        {[&] { service.postGoodsBill(posted, "王五"); }, "此单据已经记帐!"},
        {[&] { service.unpostGoodsBill(kBill, "王五"); }, "此单据还未记帐，不能取消记帐!"},
        {[&] { service.unpostGoodsBill(posted, "王五"); }, "此类单据记帐后不能取消记帐！"},
        {[&] { service.postGoodsBill("XT2026030200010001", "王五"); }, "客户不能为空！"},
        {[&] { service.postGoodsBill("LL2026030200010001", "王五"); }, "仓库不能为空！"},
        {[&] { service.postGoodsBill("DB2026030200010001", "王五"); }, "调入仓库不能为空！"},
        {[&] { service.postMoneyBill("SK2026030200010001", "王五"); }, "客户不能为空！"},
        {[&] { service.postGoodsBill("FH2026030200019999", "王五"); }, "单据“FH2026030200019999”不存在！"},
        {[&] { service.postMoneyBill("SK2026030200019999", "王五"); }, "单据“SK2026030200019999”不存在！"},
        {[&] { service.postGoodsBill("XX2026030200010001", "王五"); },
         "单据号“XX2026030200010001”不是可以记帐的单据类型！"},
        {[&] { service.postMoneyBill(kBill, "王五"); }, "单据号“FH2026030200010001”不是可以记帐的单据类型！"},
    };
    // One snapshot around all thirteen refusals: a write by any of them shows as a difference at
    // the end.
    const QString before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const PostingError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(snapshot(), before);

    // A goods row that went away after posting stops the unposting too.
    service.postGoodsBill(kBill, "王五");
    // The bill is posted first, so unposting finds it posted but meets the missing G07 goods row.
    runSql(db(), "DELETE FROM goods WHERE Goods_no = 'G07'");
    const QString posted10 = snapshot();
    try {
        service.unpostGoodsBill(kBill, "赵六");
        ADD_FAILURE() << "unposted without a goods row";
    } catch (const PostingError& e) {
        EXPECT_EQ(e.message(), "该G07编码不存在，请重新修改单据！");
    }
    EXPECT_EQ(snapshot(), posted10);

    // Types without the ledger check post over rows already there.
    service.postGoodsBill("CT2026030200010001", "王五");
    EXPECT_EQ(postFlag("CT2026030200010001"), "已记帐");
}

// Retrying a transaction: conflicts run the work again from a clean start,
// other errors do not.
TEST_P(PostingFailureTest, OnlyConflictsAreRetried) {
    int calls = 0;
    // Each attempt inserts a warehouse row named after its attempt number, so the rows left
    // afterwards show which attempt was committed.
    const int attempts = runInTransaction(db(), [&] {
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:n, 'x')",
               {{"n", QString::number(++calls)}});
        if (calls == 1)
            throw DbError("could not serialize access", "40001");
        if (calls == 2)
            throw DbError("重复键违反唯一约束\"ux_yingshou_balance\"", "23505");
    });
    // runInTransaction returns the number of attempts it made: two conflicts, then success.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM stockCode WHERE Stock_no IN ('1','2')").toInt(), 0)
        << "the failed attempts were rolled back";
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM stockCode WHERE Stock_no = '3'").toInt(), 1);

    calls = 0;
    // A unique violation on another key is not retried: one call, then the error passes out.
    EXPECT_THROW(runInTransaction(db(),
                                  [&] {
                                      ++calls;
                                      throw DbError("duplicate key \"stockcode_pkey\"", "23505");
                                  }),
                 DbError);
    EXPECT_EQ(calls, 1);
    calls = 0;
    // A deadlock (40P01) is retried, and the third argument caps the attempts: three calls, then
    // the error escapes.
    EXPECT_THROW(runInTransaction(
                     db(),
                     [&] {
                         ++calls;
                         throw DbError("deadlock detected", "40P01");
                     },
                     3),
                 DbError);
    EXPECT_EQ(calls, 3);
}

QV_INSTANTIATE_FOR_ENGINES(PostingFailureTest);

} // namespace
} // namespace qv::test
