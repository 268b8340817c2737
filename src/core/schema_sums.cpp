#include "core/schema.h"

namespace qv::schema {

namespace {

const QString kBalanceRow = QStringLiteral("BillNo <> '当前余额'");

SumSource stockSums() {
    return {"StockMonthSum",
            "CKMXZ",
            {"Goods_no", "Stock_no", "YM"},
            {"RuKuQty", "ChuKuQty", "RuKuAmt", "ChuKuAmt"},
            {"coalesce(Goods_no,'')", "coalesce(Stock_no,'')", "substr(BillNo,3,6)", "RuKuQty", "ChuKuQty",
             "money_round(RuKuQty * Price)", "money_round(ChuKuQty * Price)"},
            kBalanceRow,
            "库存月汇总",
            {}};
}

// The same sums per year: the opening of a month far from both ends of a
// long history adds a few years per key instead of every month between.
SumSource perYear(SumSource s, const QString& table, const QString& caption) {
    const qsizetype month = s.keys.indexOf(QStringLiteral("YM"));
    s.table = table;
    s.keys[month] = QStringLiteral("Y");
    s.sources[month] = QStringLiteral("substr(BillNo,3,4)");
    s.caption = caption;
    return s;
}

SumSource partnerSums(const QString& table, const QString& ledger, const QString& caption) {
    return {table,
            ledger,
            {"Cust_No", "YM"},
            {"借方发生", "贷方发生"},
            {"coalesce(Cust_No,'')", "substr(BillNo,3,6)", "借方发生", "贷方发生"},
            kBalanceRow,
            caption,
            {}};
}

// The view holds posted deliveries and returns only, returns' amounts
// negative; the quantity is the line's, whatever the type. The count of
// lines tells a key that holds lines from one whose bills were all unposted
// again, which stays behind with zeros.
SumSource salesSums() {
    return {"SalesDaySum",
            "View销售统计",
            {"Day", "BillType", "Goods_no", "Stock_no", "Cust_No", "YYYYMMXX"},
            {"Qty", "Amt", "毛利润", "LineCount"},
            {"YYYYMMDD", "substr(BillNo,1,2)", "coalesce(Goods_no,'')", "coalesce(Stock_no,'')",
             "coalesce(Cust_No,'')", "coalesce(YYYYMMXX,'')", "Qty", "Amt", "毛利润", "1"},
            "1 = 1",
            "销售日汇总",
            {"FH", "XT"}};
}

// The posted lines of the bill types the goods summaries show, figures as
// the view gives them: line amounts rounded, returns and issues positive as
// on their own bills. The bill type leads the key, as every read names one
// type and a range of months.
SumSource goodsSums() {
    const QStringList types = {"CG", "CT", "FH", "XT", "LL", "TL", "RK", "DB"};
    return {"GoodsMonthSum",
            "ViewCKBillAmt",
            {"BillType", "YM", "Goods_no"},
            {"Qty", "Amt", "LineCount"},
            {"substr(BillNo,1,2)", "substr(BillNo,3,6)", "coalesce(Goods_no,'')", "Qty", "Amt", "1"},
            "PostFlag = '已记帐' AND substr(BillNo,1,2) IN ('" + types.join("','") + "')",
            "货品月汇总",
            types};
}

Column keyText(const QString& name, int width) {
    return {name, ColumnType::Text, width, {}};
}
Column number(const QString& name) {
    return {name, ColumnType::Double, 0, QStringLiteral("0")};
}

int keyWidth(const QString& key) {
    if (key == u"YM")
        return 6;
    if (key == u"Y")
        return 4;
    if (key == u"Day" || key == u"Stock_no")
        return 8;
    if (key == u"BillType")
        return 2;
    return 20;
}

UpgradeProgress& upgradeProgress() {
    static UpgradeProgress progress;
    return progress;
}

} // namespace

const QList<SumSource>& sumSources() {
    static const QList<SumSource> all = {
        stockSums(),
        perYear(stockSums(), "StockYearSum", "库存年汇总"),
        partnerSums("YingShouMonthSum", "YingShouZKMXZ", "应收帐款月汇总"),
        partnerSums("YingFuMonthSum", "YingFuZKMXZ", "应付帐款月汇总"),
        salesSums(),
        goodsSums(),
        perYear(partnerSums("YingShouMonthSum", "YingShouZKMXZ", {}), "YingShouYearSum", "应收帐款年汇总"),
        perYear(partnerSums("YingFuMonthSum", "YingFuZKMXZ", {}), "YingFuYearSum", "应付帐款年汇总")};
    return all;
}

QList<Table> monthSumTables() {
    QList<Table> out;
    for (const SumSource& s : sumSources()) {
        Table t{s.table, {}, s.keys, true};
        for (const QString& k : s.keys)
            t.columns << keyText(k, keyWidth(k));
        for (const QString& v : s.values)
            t.columns << number(v);
        out << t;
    }
    return out;
}

QString periodIndexOf(const QString& sumsTable) {
    if (sumsTable == u"StockMonthSum" || sumsTable == u"StockYearSum")
        return QStringLiteral("ix_") + sumsTable.toLower() + QStringLiteral("_period");
    return {};
}

namespace {

Index periodIndex(const QString& sumsTable) {
    for (const SumSource& s : sumSources())
        if (s.table == sumsTable) {
            // The period first, then the other keys and every value.
            QStringList terms{s.keys.last()};
            terms << s.keys.mid(0, s.keys.size() - 1) << s.values;
            return {periodIndexOf(sumsTable), sumsTable, terms, false, {}};
        }
    return {};
}

} // namespace

QString balanceIndexOf(const QString& ledgerTable) {
    for (const Index& ix : indexes())
        if (ix.unique && ix.table == ledgerTable && ix.where == u"BillNo = '当前余额'")
            return ix.name;
    return {};
}

QList<Index> monthSumIndexes() {
    // The periods are ranges of months (days) over every key; the day sums
    // lead with the day already. One customer's sales over many days are
    // found by the customer. The stock sums of a period over every key are
    // read whole from their index: the table keeps a key's periods together,
    // which puts the rows of one month of 8,000 keys on 8,000 pages, the
    // index on a hundred.
    return {periodIndex("StockMonthSum"),
            periodIndex("StockYearSum"),
            {"ix_yingshoumonthsum_ym", "YingShouMonthSum", {"YM"}, false, {}},
            {"ix_yingfumonthsum_ym", "YingFuMonthSum", {"YM"}, false, {}},
            {"ix_salesdaysum_cust_day", "SalesDaySum", {"Cust_No", "Day"}, false, {}}};
}

namespace {

QString columnList(const SumSource& s) {
    return (s.keys + s.values).join(u',');
}

QString addOnConflict(const SumSource& s) {
    QStringList sets;
    for (const QString& v : s.values)
        sets << v + " = " + s.table + u'.' + v + " + excluded." + v;
    return " ON CONFLICT (" + s.keys.join(u',') + ") DO UPDATE SET " + sets.join(u',');
}

// The ledger's rows summed per key; values times sign, never NULL.
QString groupedSelect(const SumSource& s, const QString& condition, int sign) {
    QStringList select, group;
    const qsizetype keys = s.keys.size();
    for (qsizetype i = 0; i < s.sources.size(); ++i) {
        const QString& expression = s.sources.at(i);
        if (i < keys) {
            select << expression;
            group << expression;
        } else {
            const QString sum = "coalesce(sum(" + expression + "),0)";
            select << (sign < 0 ? "0 - " + sum : sum);
        }
    }
    return "SELECT " + select.join(u',') + " FROM " + s.ledger + " WHERE " + s.where + condition +
           " GROUP BY " + group.join(u',');
}

} // namespace

QString addLedgerSumsSql(const SumSource& source, const QString& condition, int sign) {
    return "INSERT INTO " + source.table + " (" + columnList(source) + ") " +
           groupedSelect(source, condition, sign) + addOnConflict(source);
}

QString addSumRowSql(const SumSource& source, int rows) {
    QStringList marks;
    for (qsizetype i = 0; i < source.keys.size() + source.values.size(); ++i)
        marks << QStringLiteral("?");
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << u'(' + marks.join(u',') + u')';
    return "INSERT INTO " + source.table + " (" + columnList(source) + ") VALUES " + all.join(u',') +
           addOnConflict(source);
}

QString ledgerSumsSelect(const SumSource& source) {
    return groupedSelect(source, {}, 1);
}

void refillSums(const QSqlDatabase& db, const SumSource& source) {
    execDirect(db, "DELETE FROM " + source.table);
    execDirect(db,
               "INSERT INTO " + source.table + " (" + columnList(source) + ") " + ledgerSumsSelect(source));
}

void refillMonthSums(const QSqlDatabase& db,
                     const std::function<void(int done, int total, const QString& caption)>& progress) {
    const QList<SumSource>& all = sumSources();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (progress)
            progress(static_cast<int>(i), static_cast<int>(all.size()), all.at(i).caption);
        refillSums(db, all.at(i));
    }
    if (progress)
        progress(static_cast<int>(all.size()), static_cast<int>(all.size()), {});
}

void setUpgradeProgress(UpgradeProgress progress) {
    upgradeProgress() = std::move(progress);
}

// For the migration step in schema.cpp.
const UpgradeProgress& currentUpgradeProgress() {
    return upgradeProgress();
}

} // namespace qv::schema
