/*
 * Runs the consistency checks of the window against the open connection, turning each one into a
 * CheckTable for the grid and reporting the outcome in a dialog. The ledger check compares each
 * stored '当前余额' balance row of the stock and partner ledgers with the sum of its movement rows. It
 * also looks for bills whose posting mark disagrees with their stock rows, and on SQLite it adds
 * the file's integrity check. The month-sum check compares every table in schema::sumSources with
 * the sums the ledgers give, and can refill those tables. The repairs zero oversized numbers and
 * reset goods totals from their balances, each inside one Transaction.
 */
#include "maintenance/datacheck.h"

#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
#include "maintenance/servertools.h"
#include "maintenance/stepresult.h"

#include <QSqlRecord>

#include <QHash>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

const QString kChecked = QStringLiteral("数据检验完毕");
// Quantities are doubles summed in another order; money is kept to the cent.
constexpr double kQuantityTolerance = 1e-6;
// Half a cent: a stored 10.00 against a ledger sum of 10.004 differs by 0.004 and passes, while
// 10.01 against 10.00 is reported.
constexpr double kMoneyTolerance = 0.005;

// Copies a query result whole. The column names come from the record, taken before the first row,
// so an empty result still gives the grid its header; each row's values follow in column order.
CheckTable readTable(QSqlQuery& q) {
    CheckTable table;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        table.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        table.rows << row;
    }
    return table;
}

// Appends one row in the six-column layout that checkLedgers sets up; empty QVariants leave blank
// the cells that do not apply to a finding.
void addFinding(CheckTable& table, const QString& what, const QVariant& billNo, const QVariant& code,
                const QVariant& place, const QVariant& stored, const QVariant& expected) {
    table.rows << QVariantList{what, billNo, code, place, stored, expected};
}

// The FULL JOIN keeps pairs that have only a balance row or only movements. A balance of 5 against
// receipts of 8 and issues of 3 gives Moved 5 and no finding. A balance row without movements has
// a null Moved, read as 0, so a balance of 5 is reported with 0 expected. Movements without a
// balance row are reported as a missing balance row.
void checkStockBalances(const QSqlDatabase& db, CheckTable& found) {
    QSqlQuery q = runSql(
        db,
        "SELECT coalesce(b.Goods_no, m.Goods_no) AS Goods_no, coalesce(b.Stock_no, m.Stock_no) AS Stock_no,"
        " b.QiMoQty, m.Moved FROM (SELECT Goods_no, Stock_no, QiMoQty FROM CKMXZ WHERE BillNo = '当前余额') b"
        " FULL JOIN (SELECT Goods_no, Stock_no, sum(RuKuQty - ChuKuQty) AS Moved FROM CKMXZ"
        " WHERE BillNo <> '当前余额' GROUP BY Goods_no, Stock_no) m"
        " ON m.Goods_no = b.Goods_no AND m.Stock_no = b.Stock_no ORDER BY 1, 2");
    while (q.next()) {
        const QVariant balance = q.value(2);
        const QVariant moved = q.value(3);
        if (balance.isNull())
            addFinding(found, QStringLiteral("库存明细帐缺少结存行"), {}, q.value(0), q.value(1), {}, moved);
        else if (std::abs(balance.toDouble() - moved.toDouble()) > kQuantityTolerance)
            addFinding(found, QStringLiteral("库存结存数与明细帐合计不符"), {}, q.value(0), q.value(1),
                       balance, moved.isNull() ? QVariant(0.0) : moved);
    }
}

// The same comparison for one partner ledger, compared to the cent, with debits minus credits per
// customer as the expected balance. The ledger name is spliced into the SQL text, so it must be
// one of the table names passed in this file.
void checkPartnerBalances(const QSqlDatabase& db, const QString& ledger, const QString& what,
                          CheckTable& found) {
    QSqlQuery q = runSql(
        db, "SELECT coalesce(b.Cust_No, m.Cust_No) AS Cust_No, b.期末余额, m.Moved FROM (SELECT Cust_No, "
            "期末余额 FROM " +
                ledger +
                " WHERE BillNo = '当前余额') b FULL JOIN (SELECT Cust_No, sum(借方发生 - 贷方发生) AS Moved"
                " FROM " +
                ledger +
                " WHERE BillNo <> '当前余额' GROUP BY Cust_No) m ON m.Cust_No = b.Cust_No ORDER BY 1");
    while (q.next()) {
        const QVariant balance = q.value(1);
        const QVariant moved = q.value(2);
        if (balance.isNull())
            addFinding(found, what + QStringLiteral("缺少余额行"), {}, q.value(0), {}, {}, moved);
        else if (std::abs(balance.toDouble() - moved.toDouble()) > kMoneyTolerance)
            addFinding(found, what + QStringLiteral("余额与明细合计不符"), {}, q.value(0), {}, balance,
                       moved.isNull() ? QVariant(0.0) : moved);
    }
}

// Checks the posting mark in both directions. A '已记帐' bill that has detail lines but no stock rows
// is reported, and an empty bill is not. A '未记帐' bill whose stock rows are still there is reported
// as well.
void checkPostingMarks(const QSqlDatabase& db, CheckTable& found) {
    // Price adjustments (TJ) and orders move no stock, so they have no stock rows.
    QSqlQuery posted =
        runSql(db, "SELECT m.BillNo FROM CRBillM m WHERE m.PostFlag = '已记帐'"
                   " AND substr(m.BillNo,1,2) NOT IN ('TJ','CD','XD')"
                   " AND EXISTS (SELECT 1 FROM CRBillD d WHERE d.BillNo = m.BillNo)"
                   " AND NOT EXISTS (SELECT 1 FROM CKMXZ c WHERE c.BillNo = m.BillNo) ORDER BY m.BillNo");
    while (posted.next())
        addFinding(found, QStringLiteral("已记帐单据没有库存明细帐"), posted.value(0), {}, {}, {}, {});
    QSqlQuery unposted =
        runSql(db, "SELECT m.BillNo FROM CRBillM m WHERE m.PostFlag = '未记帐'"
                   " AND EXISTS (SELECT 1 FROM CKMXZ c WHERE c.BillNo = m.BillNo) ORDER BY m.BillNo");
    while (unposted.next())
        addFinding(found, QStringLiteral("未记帐单据已有库存明细帐"), unposted.value(0), {}, {}, {}, {});
}

// Money columns are kept to the cent, the others are quantities.
bool isMoneySum(const QString& column) {
    return column.endsWith(u"Amt") || column == u"借方发生" || column == u"贷方发生" || column == u"毛利润";
}

// Keys each row by its first keys columns joined with ' / ', so 'G1' and '3' become 'G1 / 3'; the
// remaining columns are the values, in select order. If a key repeats, the last row wins.
QHash<QString, QVariantList> readSums(const QSqlDatabase& db, const QString& select, qsizetype keys) {
    QHash<QString, QVariantList> rows;
    QSqlQuery q = runSql(db, select);
    const int columns = q.record().count();
    while (q.next()) {
        QStringList key;
        QVariantList values;
        for (int i = 0; i < columns; ++i) {
            if (i < keys)
                key << q.value(i).toString();
            else
                values << q.value(i);
        }
        rows.insert(key.join(QStringLiteral(" / ")), values);
    }
    return rows;
}

// Both sides are read with the same key columns, so their keys match. The sorted, deduplicated
// union of keys covers rows that exist on one side only. A missing side gives an empty list whose
// values read as 0. A missing stored row shows a blank recorded value next to the ledger sum.
void compareSums(const QSqlDatabase& db, const schema::SumSource& s, CheckTable& found) {
    const QString keys = s.keys.join(u',');
    const QHash<QString, QVariantList> stored =
        readSums(db, "SELECT " + keys + u',' + s.values.join(u',') + " FROM " + s.table, s.keys.size());
    const QHash<QString, QVariantList> ledger = readSums(db, schema::ledgerSumsSelect(s), s.keys.size());
    QStringList all = stored.keys() + ledger.keys();
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (const QString& key : std::as_const(all)) {
        const QVariantList have = stored.value(key);
        const QVariantList should = ledger.value(key);
        for (qsizetype i = 0; i < s.values.size(); ++i) {
            const double a = have.value(i).toDouble();
            const double b = should.value(i).toDouble();
            const double tolerance = isMoneySum(s.values.at(i)) ? kMoneyTolerance : kQuantityTolerance;
            if (std::abs(a - b) > tolerance)
                found.rows << QVariantList{s.caption, key, s.values.at(i),
                                           have.isEmpty() ? QVariant() : QVariant(a), b};
        }
    }
}

CheckTable findSumDifferences(const QSqlDatabase& db) {
    CheckTable found;
    found.columns = {QStringLiteral("汇总表"), QStringLiteral("编码与月份"), QStringLiteral("栏目"),
                     QStringLiteral("记载值"), QStringLiteral("应为")};
    for (const schema::SumSource& s : schema::sumSources())
        compareSums(db, s, found);
    return found;
}

void checkFile(const QSqlDatabase& db, CheckTable& found) {
    if (engineOf(db) != SqlEngine::Sqlite)
        return;
    QSqlQuery q = runSql(db, "PRAGMA integrity_check");
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            addFinding(found, QStringLiteral("数据库文件完整性检查"), {}, {}, {}, line, {});
    }
}

} // namespace

DataCheckController::DataCheckController(QSqlDatabase db, Dialogs& dialogs)
    : db_(std::move(db)), dialogs_(dialogs) {}

// Lists whole CRBillD rows whose goods code is absent from goods; nothing is changed.
CheckTable DataCheckController::checkBillLines() {
    QSqlQuery q = runSql(
        db_, QStringLiteral(
                 "SELECT * From CRBillD  \n where  goods_no not in ( select goods_no from goods  \n )"));
    CheckTable found = readTable(q);
    dialogs_.ShowInfo(kChecked);
    return found;
}

CheckTable DataCheckController::checkLedgers() {
    CheckTable found;
    found.columns = {QStringLiteral("问题"), QStringLiteral("单据号"), QStringLiteral("编码"),
                     QStringLiteral("仓库"), QStringLiteral("记载值"), QStringLiteral("应为")};
    {
        Transaction tx(db_); // one consistent view of all ledgers
        checkStockBalances(db_, found);
        checkPartnerBalances(db_, QStringLiteral("YingShouZKMXZ"), QStringLiteral("应收帐款"), found);
        checkPartnerBalances(db_, QStringLiteral("YingFuZKMXZ"), QStringLiteral("应付帐款"), found);
        checkPostingMarks(db_, found);
        tx.commit();
    }
    checkFile(db_, found);
    dialogs_.ShowInfo(kChecked);
    return found;
}

// Compares first inside a read transaction and asks before changing anything. On consent it
// refills every month-sum table in one transaction and compares again inside it; any difference
// left throws, skips the commit and is shown as a failed step. The returned table is the list from
// before the refill in every path.
CheckTable DataCheckController::checkMonthSums() {
    const QString action = QStringLiteral("重新计算月汇总数据");
    CheckTable found;
    {
        Transaction tx(db_); // the sums and the ledgers as of one moment
        found = findSumDifferences(db_);
        tx.commit();
    }
    if (found.rows.isEmpty()) {
        dialogs_.ShowInfo(QStringLiteral("数据检验完毕，月汇总数据与明细帐一致"));
        return found;
    }
    if (!dialogs_.AskYesNo(QStringLiteral("月汇总数据与明细帐有%1处不符，按明细帐重新计算月汇总数据吗？")
                               .arg(found.rows.size())))
        return found;
    CheckTable after;
    try {
        Transaction tx(db_);
        if (engineOf(db_) == SqlEngine::Postgres) {
            // Postings of other workstations wait until the sums are whole again.
            QStringList tables{QStringLiteral("CKMXZ"), QStringLiteral("YingShouZKMXZ"),
                               QStringLiteral("YingFuZKMXZ"), QStringLiteral("CRBillM")};
            for (const schema::SumSource& s : schema::sumSources())
                tables << s.table;
            // SET LOCAL lasts only until this transaction ends; a lock waited on for more than 30
            // seconds fails the statement instead of waiting indefinitely.
            execDirect(db_, QStringLiteral("SET LOCAL lock_timeout = '30s'"));
            // Locks the fixed ledger tables and every sum table of the schema in one statement, so
            // they are all held together.
            execDirect(db_, "LOCK TABLE " + tables.join(QStringLiteral(", ")) + " IN EXCLUSIVE MODE");
        }
        schema::refillMonthSums(db_);
        after = findSumDifferences(db_);
        if (!after.rows.isEmpty())
            throw Error(QStringLiteral("重新计算后仍有%1处不符").arg(after.rows.size()));
        tx.commit();
    } catch (const Error& e) {
        dialogs_.ShowWarning(stepMessage(action, StepResult::failed(e.message())));
        return found;
    }
    dialogs_.ShowInfo(QStringLiteral("月汇总数据已按明细帐重新计算，复查与明细帐一致"));
    return found;
}

// Sets each listed price or quantity column to 0 where its absolute value exceeds the literal
// limit, across goods, bill lines and the stock ledger, in one transaction. Balances and sums
// derived from those values are not recomputed here.
void DataCheckController::repairGarbageNumbers() {
    static const char* const statements[] = {
        "update goods set AvgPrice = 0 where abs(AvgPrice) > 95432112345678 ",
        "update CRBillD set AvgPrice = 0 where abs(AvgPrice) > 95432112345678 ",
        "update CKMXZ set QiChuQty = 0 where abs(QiChuQty) > 95432112345678 ",
        "update CKMXZ set QiMoQty = 0 where abs(QiMoQty) > 95432112345678 ",
        "update CKMXZ set RuKuQty = 0 where abs(RuKuQty) > 95432112345678 ",
        "update CKMXZ set ChuKuQty = 0 where abs(ChuKuQty) > 95432112345678 ",
    };
    {
        Transaction tx(db_);
        for (const char* statement : statements)
            runSql(db_, QString::fromLatin1(statement));
        tx.commit();
    }
    dialogs_.ShowInfo(QStringLiteral("数据修复完毕"));
}

// On the server it first refuses while other sessions are connected, showing the reason. Then, in
// one transaction with goods and CKMXZ locked, it reads the alert view's rows whose stocksum
// differs from the balance sum and writes that sum into goods.StockSum. The returned rows hold the
// totals from before the update; a refusal or an error returns an empty table.
CheckTable DataCheckController::checkTotalStock() {
    const QString action = QStringLiteral("校验总库存");
    const bool server = engineOf(db_) == SqlEngine::Postgres;
    if (server) {
        // The repair sets totals from the balances; a posting of another
        // workstation in between would be overwritten.
        const QString busy = serverSessionsRefusal(db_);
        if (!busy.isEmpty()) {
            dialogs_.ShowWarning(stepMessage(action, StepResult::refused(busy)));
            return {};
        }
    }
    CheckTable found;
    try {
        Transaction tx(db_);
        if (server) {
            execDirect(db_, QStringLiteral("SET LOCAL lock_timeout = '30s'"));
            execDirect(db_, QStringLiteral("LOCK TABLE goods, CKMXZ IN EXCLUSIVE MODE"));
        }
        // A goods item without any balance row has no sum to compare with.
        QSqlQuery q = runSql(
            db_, QStringLiteral("SELECT * From 库存报警  \n where   not ( stocksum = QiMoQty之sum  \n )"
                                " and goods_no in (select goods_no from CKMXZ where BillNo = '当前余额')"));
        found = readTable(q);
        // The view's first column is the goods code, its last the sum.
        const int goodsColumn = 0;
        const int sumColumn = static_cast<int>(found.columns.size()) - 1;
        for (const QVariantList& row : std::as_const(found.rows))
            runSql(db_, "UPDATE goods SET StockSum = :sum WHERE Goods_no = :goodsNo",
                   {{"sum", row.at(sumColumn)}, {"goodsNo", row.at(goodsColumn)}});
        tx.commit();
    } catch (const Error& e) {
        dialogs_.ShowWarning(stepMessage(action, StepResult::failed(e.message())));
        return {};
    }
    dialogs_.ShowInfo(kChecked);
    return found;
}

} // namespace qv
