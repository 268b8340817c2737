// Partner statements on both engines: the closing balance is the ledger's at
// the period end whatever the partner's history, the running balance walks
// from the opening to it, and the batch writes exactly the PDFs of partners
// with a balance or a movement.
#include "core/money.h"
#include "core/schema.h"
#include "core/sql.h"
#include "posting/postingservice.h"
#include "report_fixture.h"
#include "reports/statement.h"
#include "support/seeding.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace qv::test {
namespace {

const QDate kFrom(2026, 12, 1);
const QDate kTo(2026, 12, 31);
const QDate kToday(2027, 1, 10);

class StatementTest : public ReportCompanyTest {
protected:
    StatementTest() : ReportCompanyTest(QDateTime(kToday, QTime(10, 0))) {}

    void SetUp() override {
        ReportCompanyTest::SetUp();
        if (IsSkipped())
            return;
        login.SetLoginContext("0001", "系统管理员", "系统默认", "杭州示例商贸有限公司",
                              "杭州市中山路1号 0571-1234567", "", "");
        seedPartners();
    }

    void addCustomer(const QString& code, const QString& name) {
        runSql(db(),
               "INSERT INTO Cust (Cust_No, Cust_Name, AddRess, TelNo) VALUES (:c, :n, '解放路8号', "
               "'0571-7654321')",
               {{"c", code}, {"n", name}});
    }
    void post(const QString& billNo, const QDate& day = QDate(2026, 12, 20)) {
        if (billNo.startsWith(u"SK") || billNo.startsWith(u"FK"))
            PostingService(db()).postMoneyBill(billNo, "张三", day);
        else
            PostingService(db()).postGoodsBill(billNo, "张三", day);
    }
    void sale(const QString& billNo, const QString& cust, const QList<FixtureLine>& lines) {
        addGoodsBill(db(), billNo, "S1", cust, "Y1", lines);
    }

    // The partners of the table, beside K1, K2, P1 and P2 of the company.
    void seedPartners() {
        // Opening balance only, booked before the period.
        addCustomer("C1", "温州商行");
        PostingService(db()).bookOpeningBalance(PartnerLedger::Receivable, "C1", 1000, QDate(2026, 10, 1));
        // Deliveries and a return in the period; one delivery stays unposted.
        addCustomer("C2", "甲/乙商行");
        sale("FH2026120300020001", "C2", {{"G01", 10, 50, 4}, {"G02", 2, 25.5, 3}});
        sale("XT2026120800020001", "C2", {{"G01", 2, 50, 4}});
        sale("FH2026121500020001", "C2", {{"G01", 1, 50, 4}});
        post("FH2026120300020001");
        post("XT2026120800020001");
        // A delivery before the period, a receipt in it.
        addCustomer("C3", "绍兴百货");
        sale("FH2026111000030001", "C3", {{"G03", 3, 100, 2.5}});
        addMoneyBill(db(), "SK2026120500030001", "C3", 200);
        post("FH2026111000030001", QDate(2026, 11, 10));
        post("SK2026120500030001");
        // A back-dated delivery posted after a later one, and a receipt after
        // the period that the period's closing must not count.
        addCustomer("C4", "嘉兴商店");
        sale("FH2026122000040001", "C4", {{"G01", 4, 25, 4}});
        sale("FH2026120500040001", "C4", {{"G02", 1, 60, 3}});
        addMoneyBill(db(), "SK2027010500040001", "C4", 70);
        post("FH2026122000040001");
        post("FH2026120500040001", QDate(2026, 12, 28));
        post("SK2027010500040001", QDate(2027, 1, 5));
        // Nothing at all.
        addCustomer("C5", "湖州小店");
        // Settled before the period: balance 0 and no movement in it.
        addCustomer("C6", "金华商社");
        sale("FH2026110200060001", "C6", {{"G01", 1, 80, 4}});
        addMoneyBill(db(), "SK2026110300060001", "C6", 80);
        post("FH2026110200060001", QDate(2026, 11, 2));
        post("SK2026110300060001", QDate(2026, 11, 3));
    }

    // The ledger's balance at the end of the day: every movement up to it.
    double ledgerBalance(PartnerKind kind, const QString& code, const QDate& day) {
        const QString table = kind == PartnerKind::Customer ? "YingShouZKMXZ" : "YingFuZKMXZ";
        return roundMoney(
            sqlScalar(db(),
                      "SELECT coalesce(sum(借方发生 - 贷方发生), 0) FROM " + table +
                          " WHERE Cust_No = :c AND BillNo <> '当前余额' AND substr(BillNo,3,8) <= :d",
                      {{"c", code}, {"d", day.toString("yyyyMMdd")}})
                .toDouble());
    }

    // The posted bills of the partner dated in the period that move its ledger.
    QStringList postedBills(PartnerKind kind, const QString& code) {
        const QString types = kind == PartnerKind::Customer ? "'FH','XT','SK'" : "'CG','CT','FK'";
        QSqlQuery q = runSql(
            db(),
            "SELECT BillNo FROM CRBillM WHERE Cust_No = :c AND PostFlag = '已记帐' AND "
            "substr(BillNo,1,2) IN (" +
                types +
                ") AND XKFlag = :f AND substr(BillNo,3,8) BETWEEN "
                ":a AND :b UNION SELECT BillNo FROM ShouFuKBill WHERE Cust_No = :c AND PostFlag = "
                "'已记帐' AND substr(BillNo,1,2) IN (" +
                types + ") AND substr(BillNo,3,8) BETWEEN :a AND :b",
            {{"c", code}, {"f", false}, {"a", kFrom.toString("yyyyMMdd")}, {"b", kTo.toString("yyyyMMdd")}});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        out.sort();
        return out;
    }

    PartnerStatement statement(PartnerKind kind, const QString& code) {
        return readStatement(db(), data().lookups(), kind, code, kFrom, kTo, kToday);
    }

    QList<TableColumn> allColumns(PartnerKind kind) {
        return statementDef(kind).tableColumns(statementGridFields());
    }

    LoginContext login;
};

struct PartnerCase {
    PartnerKind kind;
    const char* code;
    double opening;
    double closing;
    int bills;
};

TEST_P(StatementTest, ClosingIsTheLedgersBalanceAtThePeriodEnd) {
    const PartnerCase cases[] = {
        {PartnerKind::Customer, "C1", 1000, 1000, 0},  // opening balance only
        {PartnerKind::Customer, "C2", 0, 451, 2},      // 551 delivered, 100 back; the unposted one out
        {PartnerKind::Customer, "C3", 300, 100, 1},    // receipt of 200
        {PartnerKind::Customer, "C4", 0, 160, 2},      // the receipt of January is after the end
        {PartnerKind::Customer, "C5", 0, 0, 0},        // nothing at all
        {PartnerKind::Customer, "C6", 0, 0, 0},        // settled before the period
        {PartnerKind::Customer, "K1", -10, -73.02, 3}, // receipts, a delivery and a return
        {PartnerKind::Supplier, "P1", 32, -48, 1},     // receipt and return before, payment in it
        {PartnerKind::Supplier, "P2", 0, 22.12, 1},    // one purchase
    };
    for (const PartnerCase& c : cases) {
        SCOPED_TRACE(c.code);
        const PartnerStatement s = statement(c.kind, c.code);
        EXPECT_EQ(s.opening, ledgerBalance(c.kind, c.code, kFrom.addDays(-1)));
        EXPECT_EQ(s.closing, ledgerBalance(c.kind, c.code, kTo));
        EXPECT_DOUBLE_EQ(s.opening, c.opening);
        EXPECT_DOUBLE_EQ(s.closing, c.closing);
        ASSERT_EQ(s.bills.size(), c.bills);

        // Every posted bill of the period, in date order, each once.
        QStringList billNos;
        QDate previous = kFrom;
        double balance = s.opening;
        for (const StatementBill& bill : s.bills) {
            billNos << bill.billNo;
            EXPECT_GE(bill.date, previous) << bill.billNo.toStdString();
            previous = bill.date;
            balance = roundMoney(balance + bill.increase - bill.decrease);
            EXPECT_DOUBLE_EQ(bill.balance, balance) << bill.billNo.toStdString();
            // A goods bill shows all its lines, which add up to its amount.
            const int stored =
                sqlScalar(db(), "SELECT count(*) FROM CRBillD WHERE BillNo = :b", {{"b", bill.billNo}})
                    .toInt();
            EXPECT_EQ(bill.lines.size(), stored) << bill.billNo.toStdString();
            if (!bill.lines.isEmpty()) {
                double sum = 0;
                for (const StatementLine& line : bill.lines)
                    sum += line.amount;
                EXPECT_DOUBLE_EQ(roundMoney(sum), roundMoney(bill.increase - bill.decrease))
                    << bill.billNo.toStdString();
            }
        }
        EXPECT_DOUBLE_EQ(balance, s.closing);
        QStringList sorted = billNos;
        sorted.sort();
        EXPECT_EQ(sorted, postedBills(c.kind, c.code));
        EXPECT_EQ(s.hasBalanceOrMovement(), c.opening != 0 || c.closing != 0 || c.bills > 0);
    }
}

TEST_P(StatementTest, BillsAndLinesShowWhatTheyAreWithTheirSign) {
    const PartnerStatement c4 = statement(PartnerKind::Customer, "C4");
    // The back-dated delivery comes first although it was posted second.
    ASSERT_EQ(c4.bills.size(), 2);
    EXPECT_EQ(c4.bills[0].billNo, "FH2026120500040001");
    EXPECT_EQ(c4.bills[0].balance, 60);
    EXPECT_EQ(c4.bills[1].balance, 160);

    const PartnerStatement c2 = statement(PartnerKind::Customer, "C2");
    ASSERT_EQ(c2.bills.size(), 2);
    const StatementBill& ret = c2.bills[1];
    EXPECT_EQ(ret.typeName, "销售退货");
    EXPECT_EQ(ret.decrease, 100);
    ASSERT_EQ(ret.lines.size(), 1);
    EXPECT_EQ(ret.lines[0].goodsName, "螺丝刀");
    EXPECT_EQ(ret.lines[0].unitName, "把");
    EXPECT_EQ(ret.lines[0].qty, -2);
    EXPECT_EQ(ret.lines[0].price, 50);
    EXPECT_EQ(ret.lines[0].amount, -100);
    EXPECT_EQ(c2.name, "甲/乙商行");
    EXPECT_EQ(c2.address, "解放路8号");

    const PartnerStatement c1 = statement(PartnerKind::Customer, "C1");
    EXPECT_TRUE(c1.bills.isEmpty());
    // The opening balance booked in the period is a bill of type 初始化.
    const PartnerStatement fromOctober =
        readStatement(db(), data().lookups(), PartnerKind::Customer, "C1", QDate(2026, 10, 1), kTo, kToday);
    ASSERT_EQ(fromOctober.bills.size(), 1);
    EXPECT_EQ(fromOctober.bills[0].typeName, "初始化");
    EXPECT_EQ(fromOctober.opening, 0);
    EXPECT_EQ(fromOctober.closing, 1000);

    // The table: the opening row, each bill followed by its lines, and totals.
    const DataTable t = statementTable(c2, allColumns(PartnerKind::Customer));
    ASSERT_EQ(t.rows.size(), 1 + 1 + 2 + 1 + 1);
    EXPECT_EQ(t.value(0, "业务类型").toString(), "期初余额");
    EXPECT_EQ(t.value(1, "BillNo").toString(), "FH2026120300020001");
    EXPECT_EQ(t.value(1, "借方发生").toDouble(), 551);
    EXPECT_EQ(t.value(2, "Goods_name").toString(), "螺丝刀");
    EXPECT_EQ(t.value(4, "贷方发生").toDouble(), 100);
    EXPECT_EQ(t.value(4, "期末余额").toDouble(), 451);
    EXPECT_EQ(t.total("借方发生"), "551.00");
    EXPECT_EQ(t.total("贷方发生"), "100.00");
    EXPECT_EQ(t.total("期末余额"), "451.00");
}

TEST_P(StatementTest, ColumnsLeftOutAreLeftOutOfTableAndPrint) {
    // What the operator may not see is dropped from the column list the
    // statement is given; nothing of it is left in the rows or the layout.
    QList<TableColumn> columns;
    for (const TableColumn& c : allColumns(PartnerKind::Supplier))
        if (c.field != "Price")
            columns << c;
    const PartnerStatement p2 = statement(PartnerKind::Supplier, "P2");
    const DataTable t = statementTable(p2, columns);
    EXPECT_EQ(t.columnIndex("Price"), -1);
    for (const QVariantList& row : t.rows)
        EXPECT_EQ(row.size(), columns.size());
    const layout::LayoutTemplate layout = statementTemplate(PartnerKind::Supplier, columns);
    for (const layout::Band& band : layout.bands)
        for (const layout::Item& item : band.items) {
            EXPECT_NE(item.field, "Price");
            EXPECT_NE(item.text, "单价");
        }
}

TEST_P(StatementTest, FileNamesAreSafe) {
    EXPECT_EQ(statementFileName("C2", "甲/乙商行"), "C2 甲_乙商行.pdf");
    EXPECT_EQ(statementFileName("K:1", "a*b?c\"d<e>f|g\\h"), "K_1 a_b_c_d_e_f_g_h.pdf");
    EXPECT_EQ(statementFileName("K1", "公司."), "K1 公司.pdf");
    EXPECT_EQ(statementFileName("K1", "..").left(2), "K1");
    EXPECT_LE(statementFileName("K1", QString(200, QChar(0x5546))).toUtf8().size(), 244);
}

class BatchTest : public StatementTest {
protected:
    QStringList pdfs() const {
        QStringList files = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        return files;
    }
    StatementBatchResult run(StatementBatch batch, const StepControl& control = {}) {
        batch.from = kFrom;
        batch.to = kTo;
        batch.folder = folder.path();
        return printStatements(db(), data().lookups(), login, batch, allColumns(batch.kind), control, kToday);
    }
    QTemporaryDir folder;
};

TEST_P(BatchTest, WritesExactlyThePartnersWithABalanceOrAMovement) {
    QList<std::pair<qint64, qint64>> progress;
    StepControl control;
    control.progress = [&](qint64 done, qint64 total) { progress << std::make_pair(done, total); };
    const StatementBatchResult r = run({PartnerKind::Customer}, control);
    ASSERT_TRUE(r.result.ok()) << r.result.detail.toStdString();
    // C5 has no ledger, C6 settled before the period; K2's receipt moved it.
    const QStringList expected = {"C1 温州商行.pdf", "C2 甲_乙商行.pdf", "C3 绍兴百货.pdf",
                                  "C4 嘉兴商店.pdf", "K1 杭州百货.pdf",  "K2 宁波商店.pdf"};
    EXPECT_EQ(pdfs(), expected);
    EXPECT_EQ(r.written, 6);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), std::make_pair(qint64(8), qint64(8)));

    // A code range narrows it; suppliers are their own list.
    StatementBatch range{PartnerKind::Customer, {}, {}, {}, "C2", "C4", {}};
    const StatementBatchResult narrowed = run(range);
    EXPECT_EQ(narrowed.written, 3);
    const StatementBatchResult suppliers = run({PartnerKind::Supplier});
    EXPECT_EQ(suppliers.written, 2);
    EXPECT_TRUE(QFile::exists(folder.filePath("P1 华东五金厂.pdf")));
}

TEST_P(BatchTest, CancelStopsAndKeepsWhatWasWritten) {
    StepControl control;
    control.cancel = [&] { return pdfs().size() >= 2; };
    const StatementBatchResult r = run({PartnerKind::Customer}, control);
    EXPECT_EQ(r.result.outcome, StepResult::Outcome::Cancelled);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(pdfs(), (QStringList{"C1 温州商行.pdf", "C2 甲_乙商行.pdf"}));

    StatementBatch missing{PartnerKind::Customer};
    missing.folder = folder.filePath("nowhere");
    const StatementBatchResult refused = printStatements(db(), data().lookups(), login, missing,
                                                         allColumns(PartnerKind::Customer), {}, kToday);
    EXPECT_EQ(refused.result.outcome, StepResult::Outcome::Refused);
    EXPECT_EQ(refused.written, 0);
}

TEST_P(BatchTest, ThePdfReadsBackWithNameClosingAndConfirmation) {
    StatementBatch one{PartnerKind::Customer, {}, {}, {}, "C2", "C2", {}};
    ASSERT_EQ(run(one).written, 1);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", folder.filePath("C2 甲_乙商行.pdf"), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("甲/乙商行")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("客\\s*户\\s*对\\s*账\\s*单")));
    EXPECT_TRUE(text.contains("杭州示例商贸有限公司"));
    EXPECT_TRUE(text.contains("451.00"));
    EXPECT_TRUE(text.contains("对方确认："));
    EXPECT_TRUE(text.contains("FH2026120300020001"));
    EXPECT_TRUE(text.contains("螺丝刀"));
}

// An older company gets the statement rights where its operators may read
// the partner ledgers, and nowhere else.
class StatementRightsTest : public EngineTest {};

TEST_P(StatementRightsTest, AnUpgradeGrantsThemWithTheLedgerRights) {
    for (const char* column : {"KHDZD", "GYSDZD"})
        execDirect(db(), "ALTER TABLE Users DROP COLUMN " + QString::fromLatin1(column));
    runSql(db(), "UPDATE SchemaVersion SET Version = 5");
    runSql(db(), "INSERT INTO Users (UserId, User_name, N42, N73) VALUES ('0002', '销售员', :yes, :no)",
           {{"yes", true}, {"no", false}});
    schema::ensureSchema(db());
    const auto right = [this](const char* user, const char* column) {
        return sqlScalar(db(), "SELECT " + QString::fromLatin1(column) + " FROM Users WHERE UserId = :u",
                         {{"u", QString::fromLatin1(user)}})
            .toBool();
    };
    EXPECT_TRUE(right("0001", "KHDZD"));
    EXPECT_TRUE(right("0001", "GYSDZD"));
    EXPECT_TRUE(right("0002", "KHDZD"));
    EXPECT_FALSE(right("0002", "GYSDZD"));
    EXPECT_EQ(sqlScalar(db(), "SELECT Version FROM SchemaVersion").toInt(), schema::latestVersion());
}

QV_INSTANTIATE_FOR_ENGINES(StatementTest);
QV_INSTANTIATE_FOR_ENGINES(StatementRightsTest);
QV_INSTANTIATE_FOR_ENGINES(BatchTest);

} // namespace
} // namespace qv::test
