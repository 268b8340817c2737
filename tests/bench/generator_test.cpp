/*
 * Checks the bench company generator on each engine. A small seeded company of 300 bills over two
 * months is generated into the test database. The bill tables, stock ledger, partner ledgers and
 * master data are then checked with SQL for counts and balances. The rows helper turns query
 * results into text so two databases can be compared row by row. The second test uses it to show
 * that the same options give the same company, and that generating into a filled database throws.
 */
#include "company_generator.h"

#include "core/errors.h"
#include "core/sql.h"
#include "support/test_database.h"

#include <QSqlRecord>
#include <cmath>

namespace qv::test {
namespace {

gen::GeneratorOptions smallCompany() {
    // A fixed seed and end date make two runs comparable. The two months ending at until are the
    // range that the bill-number check below uses.
    gen::GeneratorOptions o;
    o.bills = 300;
    o.months = 2;
    o.until = QDate(2026, 3, 31);
    o.seed = 7;
    o.batchBills = 40;
    return o;
}

// Rows of a query as text, numbers to 6 significant decimals, for comparing
// two databases.
QStringList rows(const QSqlDatabase& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = runSql(db, sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            bool number = false;
            // Any value that parses as a double is printed with six decimals, e.g. 1.5 and "1.50"
            // both give 1.500000. Engines returning different number types still compare equal,
            // while other values keep their text.
            const double v = q.value(i).toString().toDouble(&number);
            row << (number ? QString::number(v, 'f', 6) : q.value(i).toString());
        }
        // One string per row, columns joined with a bar.
        out << row.join(u'|');
    }
    return out;
}

// Parameterised over the engines by QV_INSTANTIATE_FOR_ENGINES at the end of the file.
class GeneratorTest : public EngineTest {};

TEST_P(GeneratorTest, PostsEveryTypeAndTheLedgersBalance) {
    const gen::GeneratedCompany c = gen::generateCompany(db(), smallCompany());

    // Every type, every bill posted, the number asked for besides the
    // opening stock.
    int bills = 0;
    // Each bill type must occur; the total less the opening stock bills must be the 300 asked for.
    for (const QString& type : gen::billTypePrefixes()) {
        EXPECT_GT(c.billsByType.value(type), 0) << type.toStdString();
        bills += c.billsByType.value(type);
    }
    EXPECT_EQ(bills - c.openingStockBills, 300);
    // Every bill is in one of the two header tables, and no header in either is left unposted.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillM").toInt() +
                  sqlScalar(db(), "SELECT count(*) FROM ShouFuKBill").toInt(),
              bills);
    for (const char* table : {"CRBillM", "ShouFuKBill"})
        EXPECT_EQ(sqlScalar(db(), QStringLiteral("SELECT count(*) FROM %1 WHERE PostFlag <> '已记帐'")
                                      .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    for (const QString& type : gen::billTypePrefixes()) {
        // Prefixes SK and FK are stored in ShouFuKBill, every other prefix in CRBillM.
        const char* table = type == "SK" || type == "FK" ? "ShouFuKBill" : "CRBillM";
        // Characters 3 to 10 of a bill number are compared as a date string, so each type needs
        // bills within the generated period.
        EXPECT_GT(sqlScalar(db(),
                            QStringLiteral("SELECT count(*) FROM %1 WHERE substr(BillNo,1,2) = :t AND "
                                           "substr(BillNo,3,8) BETWEEN '20260201' AND '20260331'")
                                .arg(QLatin1String(table)),
                            {{"t", type}})
                      .toInt(),
                  0)
            << type.toStdString() << " within the period";
    }
    // The line count reported by the generator matches the table, and is over 2000 for 300 bills.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CRBillD").toLongLong(), c.lines);
    EXPECT_GT(c.lines, 2000);

    // Stock: each balance row equals its movements, and the goods' stock the
    // sum of its warehouses; nothing went below zero.
    EXPECT_EQ(rows(db(),
                   "SELECT b.Goods_no, b.Stock_no FROM CKMXZ b WHERE b.BillNo = '当前余额' AND "
                   "abs(b.QiMoQty - (SELECT sum(m.RuKuQty - m.ChuKuQty) FROM CKMXZ m WHERE m.Goods_no = "
                   "b.Goods_no AND m.Stock_no = b.Stock_no AND m.BillNo <> '当前余额')) > 0.0001"),
              QStringList());
    // Lists goods whose StockSum differs from the sum of its balance rows. coalesce counts goods
    // with no balance row as 0, so those must hold 0 too.
    EXPECT_EQ(rows(db(),
                   "SELECT g.Goods_no FROM goods g WHERE abs(g.StockSum - (SELECT coalesce(sum(b.QiMoQty), "
                   "0) FROM CKMXZ b WHERE b.Goods_no = g.Goods_no AND b.BillNo = '当前余额')) > 0.0001"),
              QStringList());
    // No warehouse balance may be negative, and there must be over 2000 movement rows.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM CKMXZ WHERE BillNo = '当前余额' AND QiMoQty < 0").toInt(),
              0);
    EXPECT_GT(sqlScalar(db(), "SELECT count(*) FROM CKMXZ WHERE BillNo <> '当前余额'").toInt(), 2000);

    // Partners: the balance row equals the sum of its movements, each
    // movement carries its balance forward, and receipts and payments are in.
    for (const char* ledger : {"YingShouZKMXZ", "YingFuZKMXZ"}) {
        const QString t = QLatin1String(ledger);
        // Money compares within 0.005, looser than the 0.0001 used for quantities; an empty list
        // means every partner's balance row matches.
        EXPECT_EQ(rows(db(), "SELECT b.Cust_No FROM " + t +
                                 " b WHERE b.BillNo = '当前余额' AND abs(b.期末余额 - "
                                 "(SELECT sum(m.借方发生 - m.贷方发生) FROM " +
                                 t + " m WHERE m.Cust_No = b.Cust_No AND m.BillNo <> '当前余额')) > 0.005"),
                  QStringList())
            << ledger;
        // Every movement row must satisfy closing equals opening plus debit minus credit.
        EXPECT_EQ(rows(db(), "SELECT BillNo FROM " + t +
                                 " WHERE BillNo <> '当前余额' AND abs(期末余额 - (期初余额 + "
                                 "借方发生 - 贷方发生)) > 0.005"),
                  QStringList())
            << ledger;
        // Rows for SK or FK bills, and CS opening rows, must both appear in each ledger.
        EXPECT_GT(sqlScalar(db(), "SELECT count(*) FROM " + t + " WHERE substr(BillNo,1,2) IN ('SK', 'FK')")
                      .toInt(),
                  0)
            << ledger;
        EXPECT_GT(sqlScalar(db(), "SELECT count(*) FROM " + t + " WHERE substr(BillNo,1,2) = 'CS'").toInt(),
                  0)
            << ledger << " opening balances";
    }

    // Master data in trees and areas.
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM goods g WHERE NOT EXISTS (SELECT 1 FROM GoodsTypeTree t "
                              "WHERE t.Self_no = g.GoodsType_no AND t.Indirect_no <> t.Self_no)")
                  .toInt(),
              0);
    // Every customer's Area_no must name an existing area.
    EXPECT_EQ(sqlScalar(db(),
                        "SELECT count(*) FROM Cust c WHERE NOT EXISTS (SELECT 1 FROM Area a WHERE a.Area_no "
                        "= c.Area_no)")
                  .toInt(),
              0);
}

TEST_P(GeneratorTest, SameSeedSameCompanyAndNeverIntoAFilledDatabase) {
    // The same options go into this test's database and into a second one of the same engine. Key
    // columns of bills, lines, receipts and goods are then compared row by row.
    gen::generateCompany(db(), smallCompany());
    TestDatabase other(GetParam());
    const auto otherData = other.open();
    gen::generateCompany(otherData->cntRemote(), smallCompany());
    for (const char* sql :
         {"SELECT BillNo, Stock_no, Cust_No, YeWuYuan_No, XKFlag FROM CRBillM ORDER BY BillNo",
          "SELECT BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou FROM CRBillD ORDER BY BillNo, Goods_no",
          "SELECT BillNo, Cust_No, Amt FROM ShouFuKBill ORDER BY BillNo",
          "SELECT Goods_no, Goods_name, StockSum, AvgPrice FROM goods ORDER BY Goods_no"}) {
        const QString text = QString::fromUtf8(sql);
        EXPECT_EQ(rows(db(), text), rows(otherData->cntRemote(), text)) << sql;
    }

    // A second run into the now filled database must throw an Error whose message says it already
    // has data.
    try {
        gen::generateCompany(db(), smallCompany());
        FAIL() << "a second company went into the same database";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已经有数据"))) << e.what();
    }
}

QV_INSTANTIATE_FOR_ENGINES(GeneratorTest);

} // namespace
} // namespace qv::test
