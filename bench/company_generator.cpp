/*
 * Fills an empty company with master data and a run of bills posted through the posting engine,
 * reproducible from the seed. generateCompany checks the options and that the tables are empty,
 * writes master data, books opening partner balances through PostingService and has BillWriter
 * write opening stock. It then writes bills whose types come from billTypes, spread evenly over
 * the period in batches of batchBills, each batch in one transaction. BillWriter keeps its own
 * picture of stock per goods and warehouse and of what each partner owes, updated after every
 * bill, so later bills take out only stock that picture holds and size payments from what is owed.
 */
#include "company_generator.h"

#include "generator_masterdata.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"
#include "posting/billnumbers.h"
#include "posting/goodsbillposting.h"
#include "posting/partnerledger.h"
#include "posting/postingservice.h"
#include "posting/preparedstatements.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace qv::gen {

namespace {

// weight is a share out of the sum of all weights, 96 in kShares.
struct TypeShare {
    const char* prefix;
    int weight;
};

// How often each type occurs in a small trading company: mostly deliveries,
// purchases and the money that follows them.
constexpr std::array<TypeShare, 12> kShares = {{{"FH", 30},
                                                {"CG", 14},
                                                {"SK", 14},
                                                {"FK", 8},
                                                {"LL", 8},
                                                {"RK", 6},
                                                {"DB", 6},
                                                {"XT", 3},
                                                {"CT", 2},
                                                {"TL", 2},
                                                {"PD", 2},
                                                {"TJ", 1}}};

// A line as CRBillD stores it; discount 1 means full price, and booked and counted stay invalid,
// written as null, except on stock-taking bills.
struct Line {
    QString goodsNo;
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double discount = 1;
    QVariant booked; // stock-taking only
    QVariant counted;
};

// custNo holds whichever partner the type needs: a supplier, a customer, an employee for LL and
// TL, or the destination warehouse for DB.
struct GoodsBill {
    QString billNo;
    QDate day;
    QString stockNo;
    QString custNo;
    QString salesman;
    QString address;
    bool cashSale = false;
    QString remark;
    QList<Line> lines;
};

struct MoneyBill {
    QString billNo;
    QDate day;
    QString custNo;
    QString payMethod;
    double amount = 0;
};

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// Turns bill types into bills and posts them inside the open batch transaction; writeBill needs
// beginBatch before it and endBatch after, while writeOpeningStock opens and closes its own batch.
class BillWriter {
public:
    BillWriter(const QSqlDatabase& db, const GeneratorOptions& o, const MasterData& m,
               QRandomGenerator& random, GeneratedCompany& result)
        : db_(db), o_(o), m_(m), random_(random), result_(result), sql_(db) {
        header_ = std::make_unique<QSqlQuery>(db_);
        header_->prepare(
            "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YeWuYuan_No, YYYYMMXX, MakeDate, "
            "MakeBill, Remark, SHAddress, XKFlag) VALUES (:no, :stock, :cust, :salesman, :period, "
            ":made, :maker, :remark, :address, :cash)");
        money_ = std::make_unique<QSqlQuery>(db_);
        money_->prepare(
            "INSERT INTO ShouFuKBill (BillNo, Cust_No, ShouFu_No, Amt, 原始单据, YYYYMMXX, MakeDate, "
            "MakeBill) VALUES (:no, :cust, :method, :amount, :source, :period, :made, :maker)");
        // What customers and suppliers owe starts from their QichuAmt and follows each bill from
        // here on.
        QSqlQuery q = runSql(db_, "SELECT Cust_No, QichuAmt FROM Cust");
        while (q.next())
            receivable_[q.value(0).toString()] = q.value(1).toDouble();
        q = runSql(db_, "SELECT Cust_No, QichuAmt FROM GongYing");
        while (q.next())
            payable_[q.value(0).toString()] = q.value(1).toDouble();
    }

    // Opening stock: every goods item in every warehouse, as product
    // stock-in bills of twenty lines at cost on the first day.
    int writeOpeningStock(const QDate& day) {
        beginBatch();
        int bills = 0;
        for (const QString& stock : m_.warehouses) {
            // Twenty goods per bill: 1000 goods in 5 warehouses give 50 bills per warehouse, 250
            // in all.
            for (int first = 0; first < m_.goods.size(); first += 20) {
                GoodsBill bill = newGoodsBill("RK", day);
                bill.stockNo = stock;
                bill.remark = QStringLiteral("期初库存");
                for (int g = first; g < qMin<int>(first + 20, m_.goods.size()); ++g) {
                    const GoodsItem& item = m_.goods[g];
                    // Quantity 60 to 239 with the item's cost as average price; these bills pass
                    // through account, so the stock picture starts from them.
                    bill.lines.append({item.code, double(random_.bounded(60, 240)), 0, item.cost, 1, {}, {}});
                }
                writeGoodsBill(bill);
                ++bills;
            }
        }
        endBatch();
        return bills;
    }

    void beginBatch() {
        sql_.revalidate();
        tx_ = std::make_unique<Transaction>(db_);
        // Average costs are read once per batch; bills later in a batch use these figures even
        // when an earlier bill of the same batch changed them.
        avgPrice_.clear();
        QSqlQuery q = runSql(db_, "SELECT Goods_no, AvgPrice FROM goods");
        while (q.next())
            avgPrice_.insert(q.value(0).toString(), q.value(1).toDouble());
    }

    void endBatch() {
        // Committing and dropping the transaction lets the next beginBatch open a new one.
        tx_->commit();
        tx_.reset();
    }

    void writeBill(const QString& type, const QDate& day) {
        // SK and FK are money bills; every other type goes through the goods path.
        if (type == QLatin1String("SK") || type == QLatin1String("FK"))
            writeMoneyBill(makeMoneyBill(type, day));
        else
            writeGoodsBill(makeGoodsBill(type, day));
    }

private:
    QString nextNumber(const QString& type, const QDate& day) {
        // One counter per type and day, starting at zero, so the first bill of a type on a day
        // gets serial 0001.
        int& serial = serials_[type + dayText(day)];
        if (++serial > 9999)
            throw Error(QStringLiteral("一天最多生成 9999 张同类单据：请减少单据数或加长期间。"));
        // Number layout: type, yyyyMMdd, the operator id, then the four-digit serial.
        return type + dayText(day) + o_.operatorId + QString::number(serial).rightJustified(4, u'0');
    }

    GoodsBill newGoodsBill(const QString& type, const QDate& day) {
        GoodsBill bill;
        bill.billNo = nextNumber(type, day);
        bill.day = day;
        return bill;
    }

    template <typename T> const T& pick(const QList<T>& list) {
        // A uniformly chosen element of one of the master-data lists.
        return list[random_.bounded(int(list.size()))];
    }

    // Indexing the hash inserts 0 for a pair not seen yet, so an unknown pair reads as empty and
    // can be added to.
    double& stock(const QString& goodsNo, const QString& stockNo) { return stock_[{goodsNo, stockNo}]; }

    double avg(const QString& goodsNo) const { return avgPrice_.value(goodsNo); }

    // Distinct goods items for up to `count` lines; with `stockNo` only items
    // that warehouse holds, at most what it holds.
    QList<std::pair<const GoodsItem*, double>> chooseGoods(int count, double minQty, double maxQty,
                                                           const QString& outOf = {}) {
        QList<std::pair<const GoodsItem*, double>> chosen;
        QSet<int> used;
        // At most three draws per wanted line, so a bill can end with fewer lines or none, for
        // example when the warehouse holds few of the drawn items.
        for (int attempt = 0; attempt < count * 3 && chosen.size() < count; ++attempt) {
            const int g = random_.bounded(int(m_.goods.size()));
            if (used.contains(g))
                continue;
            used.insert(g);
            // Whole quantities from minQty to maxQty inclusive: 1 and 10 give 1..10.
            double qty = random_.bounded(int(minQty), int(maxQty) + 1);
            if (!outOf.isEmpty()) {
                const double held = stock(m_.goods[g].code, outOf);
                // Cut to what the picture says the warehouse holds; an item with nothing held is
                // skipped without taking a line.
                qty = qMin(qty, held);
                if (qty <= 0)
                    continue;
            }
            chosen.append({&m_.goods[g], qty});
        }
        return chosen;
    }

    GoodsBill makeGoodsBill(const QString& type, const QDate& day) {
        GoodsBill bill = newGoodsBill(type, day);
        bill.stockNo = pick(m_.warehouses);
        // many is 4 to 24 lines and few 1 to 4, both drawn for every bill though each type uses at
        // most one of them.
        const int many = random_.bounded(4, 25);
        const int few = random_.bounded(1, 5);
        if (type == QLatin1String("CG") || type == QLatin1String("CT")) {
            const bool receipt = type == QLatin1String("CG");
            bill.custNo = pick(m_.suppliers);
            bill.salesman = pick(m_.salesmen);
            const auto goods = receipt ? chooseGoods(many, 5, 30) : chooseGoods(few, 1, 5, bill.stockNo);
            // Price is cost times 95 to 105 percent, rounded to cents: cost 12.34 at 103 gives
            // qRound(1271.02) = 1271, so 12.71.
            for (const auto& [item, qty] : goods)
                bill.lines.append(
                    {item->code, qty, qRound(item->cost * random_.bounded(95, 106)) / 100.0, 0, 1, {}, {}});
        } else if (type == QLatin1String("FH") || type == QLatin1String("XT")) {
            const bool delivery = type == QLatin1String("FH");
            // One index picks both the customer and its address, which the master data keeps in
            // parallel lists.
            const int customer = random_.bounded(int(m_.customers.size()));
            bill.custNo = m_.customers[customer];
            bill.salesman = pick(m_.salesmen);
            if (delivery) {
                bill.address = m_.customerAddresses[customer];
                // One delivery in ten is a cash sale, which account leaves out of the receivable.
                bill.cashSale = random_.bounded(10) == 0;
            }
            // Three of the five entries are 1, so about three lines in five are at full price.
            static const std::array<double, 5> discounts = {1, 1, 1, 0.95, 0.9};
            const auto goods = delivery ? chooseGoods(many, 1, 10, bill.stockNo) : chooseGoods(few, 1, 3);
            // The window fills a sales line's cost from the goods' average
            // cost as it stands; the profit analyses read it from there.
            for (const auto& [item, qty] : goods)
                bill.lines.append({item->code, qty, item->salePrice, avg(item->code),
                                   discounts[random_.bounded(5)], {}, {}});
        } else if (type == QLatin1String("LL") || type == QLatin1String("TL")) {
            bill.custNo = pick(m_.employees);
            // LL takes stock out of the warehouse and is limited by it; TL brings goods back and
            // is not.
            const auto goods =
                type == QLatin1String("LL") ? chooseGoods(many, 1, 8, bill.stockNo) : chooseGoods(few, 1, 3);
            for (const auto& [item, qty] : goods)
                bill.lines.append({item->code, qty, 0, avg(item->code), 1, {}, {}});
        } else if (type == QLatin1String("RK")) {
            for (const auto& [item, qty] : chooseGoods(many, 5, 20))
                bill.lines.append({item->code, qty, 0, item->cost, 1, {}, {}});
        } else if (type == QLatin1String("DB")) {
            // Draws warehouses until one differs from the source warehouse.
            do
                bill.custNo = pick(m_.warehouses);
            while (bill.custNo == bill.stockNo);
            for (const auto& [item, qty] : chooseGoods(many, 1, 10, bill.stockNo))
                bill.lines.append({item->code, qty, 0, avg(item->code), 1, {}, {}});
        } else if (type == QLatin1String("PD")) {
            bill.remark = QStringLiteral("月度盘点");
            for (const auto& [item, qty] : chooseGoods(random_.bounded(10, 31), 1, 1, bill.stockNo)) {
                Q_UNUSED(qty);
                const double booked = stock(item->code, bill.stockNo);
                // Counted differs from booked by -2 to +2 and never goes below 0: booked 1 with a
                // draw of -2 gives counted 0, so the line's quantity is -1.
                const double counted = qMax(0.0, booked + random_.bounded(-2, 3));
                // The quantity is counted minus booked, the change the stock-taking makes.
                bill.lines.append({item->code, counted - booked, 0, avg(item->code), 1, booked, counted});
            }
        } else if (type == QLatin1String("TJ")) {
            // A price adjustment names no warehouse.
            bill.stockNo.clear();
            for (const auto& [item, qty] : chooseGoods(few, 1, 1)) {
                Q_UNUSED(qty);
                // The item's average cost, or its cost when no average is recorded yet.
                const double old = avg(item->code) > 0 ? avg(item->code) : item->cost;
                // The quantity column carries the new price, 95 to 108 percent of the old one
                // rounded to cents; the old price goes in the average-price column.
                bill.lines.append(
                    {item->code, qRound(old * random_.bounded(95, 109)) / 100.0, 0, old, 1, {}, {}});
            }
        }
        return bill;
    }

    MoneyBill makeMoneyBill(const QString& type, const QDate& day) {
        // SK draws a customer and lowers the receivable, FK a supplier and lowers the payable.
        const bool receipt = type == QLatin1String("SK");
        QHash<QString, double>& owed = receipt ? receivable_ : payable_;
        MoneyBill bill{nextNumber(type, day), day, pick(receipt ? m_.customers : m_.suppliers),
                       pick(m_.payMethods), 0};
        // Example: due 1234.50 with a draw of 50 gives qRound(61.725) × 10 = 620; at 200 or less
        // owed the amount is 100 to 1900 in whole hundreds.
        const double due = owed.value(bill.custNo);
        // Most payments settle part of what is owed; with nothing owed it is
        // an advance.
        bill.amount = due > 200 ? qRound(due * random_.bounded(30, 101) / 100.0 / 10.0) * 10.0
                                : random_.bounded(1, 20) * 100.0;
        // The balance can go below zero, and a later payment to that partner then takes the second
        // branch.
        owed[bill.custNo] = due - bill.amount;
        return bill;
    }

    // Writes the bill with its lines and posts it on its own day through the
    // posting engine, inside the batch's transaction.
    void writeGoodsBill(const GoodsBill& bill) {
        // A bill left without lines is not written, though its number is already used.
        if (bill.lines.isEmpty())
            return;
        QSqlQuery& h = *header_;
        h.bindValue(":no", bill.billNo);
        h.bindValue(":stock", bill.stockNo);
        h.bindValue(":cust", bill.custNo);
        h.bindValue(":salesman", bill.salesman);
        h.bindValue(":period", BillPeriod(bill.billNo));
        h.bindValue(":made", bill.day);
        h.bindValue(":maker", o_.operatorName);
        h.bindValue(":remark", bill.remark);
        h.bindValue(":address", bill.address);
        h.bindValue(":cash", bill.cashSale);
        if (!h.exec())
            raiseSqlError(h.lastError(), h.lastQuery());
        writeLines(bill);
        // Posts after the header and lines exist, on the bill's own day, inside the batch
        // transaction.
        postGoodsBillWith(sql_, bill.billNo, o_.operatorName, bill.day);
        // The picture is updated after each bill, so the next bill of the batch already sees this
        // one's stock and balances.
        account(bill);
        // Counted per two-letter prefix, so the result reports how many bills of each type were
        // written.
        ++result_.billsByType[bill.billNo.left(2)];
        result_.lines += bill.lines.size();
    }

    // All lines of a bill in one statement: one round trip to a server
    // instead of one per line.
    void writeLines(const GoodsBill& bill) {
        const int n = int(bill.lines.size());
        // One prepared statement per line count, made on first use and kept in lineInserts_.
        auto& statement = lineInserts_[n];
        if (!statement) {
            QStringList rows;
            for (int i = 0; i < n; ++i)
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
            statement = std::make_unique<QSqlQuery>(db_);
            statement->prepare(
                "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou, ZhangMianQty, "
                "ShiJiQty) VALUES " +
                rows.join(u','));
        }
        int i = 0;
        for (const Line& l : bill.lines) {
            // Eight values per line in the column list's order, bound by position: three lines
            // bind positions 0 to 23; booked and counted go as null doubles when unset.
            for (const QVariant& v :
                 {QVariant(bill.billNo), QVariant(l.goodsNo), QVariant(l.qty), QVariant(l.price),
                  QVariant(l.avgPrice), QVariant(l.discount), l.booked.isValid() ? l.booked : nullDouble(),
                  l.counted.isValid() ? l.counted : nullDouble()})
                statement->bindValue(i++, v);
        }
        if (!statement->exec())
            raiseSqlError(statement->lastError(), statement->lastQuery());
    }

    // What the bill did to the stock and to what partners owe, as the
    // generator's own picture for the bills still to come.
    void account(const GoodsBill& bill) {
        const QString type = bill.billNo.left(2);
        double amount = 0;
        for (const Line& l : bill.lines) {
            amount += tradeLineAmount(l.qty, l.price, l.discount);
            // CG, XT, TL, RK and PD add to the bill's warehouse, PD by its signed difference; TJ
            // leaves stock alone; FH, CT, LL and DB take out.
            if (type == QLatin1String("CG") || type == QLatin1String("XT") || type == QLatin1String("TL") ||
                type == QLatin1String("RK") || type == QLatin1String("PD"))
                stock(l.goodsNo, bill.stockNo) += l.qty;
            else if (type != QLatin1String("TJ"))
                stock(l.goodsNo, bill.stockNo) -= l.qty;
            // A transfer also adds to the destination warehouse held in custNo.
            if (type == QLatin1String("DB"))
                stock(l.goodsNo, bill.custNo) += l.qty;
        }
        // Only supplier and customer balances move; a cash sale and every other type leave them
        // unchanged.
        if (type == QLatin1String("CG"))
            payable_[bill.custNo] += amount;
        else if (type == QLatin1String("CT"))
            payable_[bill.custNo] -= amount;
        else if (type == QLatin1String("FH") && !bill.cashSale)
            receivable_[bill.custNo] += amount;
        else if (type == QLatin1String("XT"))
            receivable_[bill.custNo] -= amount;
    }

    void writeMoneyBill(const MoneyBill& bill) {
        QSqlQuery& q = *money_;
        q.bindValue(":no", bill.billNo);
        q.bindValue(":cust", bill.custNo);
        q.bindValue(":method", bill.payMethod);
        q.bindValue(":amount", bill.amount);
        // A random six-digit text for 原始单据.
        q.bindValue(":source", QStringLiteral("%1").arg(random_.bounded(100000, 999999)));
        q.bindValue(":period", BillPeriod(bill.billNo));
        q.bindValue(":made", bill.day);
        q.bindValue(":maker", o_.operatorName);
        if (!q.exec())
            raiseSqlError(q.lastError(), q.lastQuery());
        // What PostingService::postMoneyBill does, inside this batch.
        const bool receipt = bill.billNo.startsWith(QLatin1String("SK"));
        // Books the amount in the partner ledger and marks the header posted, both inside the
        // batch transaction.
        partnerbook::post(sql_, receipt ? PartnerLedger::Receivable : PartnerLedger::Payable, bill.custNo,
                          bill.billNo, bill.amount, false, bill.day);
        markBillHeader(sql_, QStringLiteral("ShouFuKBill"), bill.billNo, true, o_.operatorName, bill.day);
        ++result_.billsByType[bill.billNo.left(2)];
    }

    QSqlDatabase db_;
    const GeneratorOptions& o_;
    const MasterData& m_;
    QRandomGenerator& random_;
    GeneratedCompany& result_;
    // Shares db_ with the prepared inserts.
    PreparedStatements sql_;
    // Set only between beginBatch and endBatch.
    std::unique_ptr<Transaction> tx_;
    std::unique_ptr<QSqlQuery> header_, money_;
    std::map<int, std::unique_ptr<QSqlQuery>> lineInserts_;
    QHash<QString, int> serials_;
    // Stock per goods and warehouse, as account keeps it.
    QHash<std::pair<QString, QString>, double> stock_;
    QHash<QString, double> avgPrice_;
    // receivable_ per customer and payable_ per supplier, as makeMoneyBill and account keep them.
    QHash<QString, double> receivable_, payable_;
};

// The type of every bill in a shuffled order: each type's share of the
// total, at least one of each.
QStringList billTypes(int bills, QRandomGenerator& random) {
    // The weights add to 96.
    int weights = 0;
    for (const TypeShare& s : kShares)
        weights += s.weight;
    QStringList types;
    // Starts at 1 to skip FH; every other type gets the floor of bills × weight / 96 but at least
    // one: with 1000 bills CG gets 145 and TJ 10.
    for (std::size_t i = 1; i < kShares.size(); ++i)
        for (int n = qMax(1, bills * kShares[i].weight / weights); n > 0; --n)
            types << QLatin1String(kShares[i].prefix);
    // FH takes the rest, 319 of 1000, a little over its own share because of the floors.
    while (types.size() < bills)
        types << QLatin1String(kShares[0].prefix);
    // A Fisher-Yates shuffle: each position swaps with a random one at or before it.
    for (qsizetype i = types.size() - 1; i > 0; --i)
        types.swapItemsAt(i, random.bounded(int(i + 1)));
    return types;
}

void requireEmptyCompany(const QSqlDatabase& db) {
    // A row in any of these five tables stops the run before anything is written.
    for (const char* table : {"goods", "CRBillM", "ShouFuKBill", "Cust", "GongYing"})
        if (sqlScalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0)
            throw Error(QStringLiteral("这个数据库里已经有数据（%1 不是空的），生成器只往空的数据库里写。")
                            .arg(QLatin1String(table)));
}

} // namespace

const QStringList& billTypePrefixes() {
    // Built once, in kShares order.
    static const QStringList prefixes = [] {
        QStringList p;
        for (const TypeShare& s : kShares)
            p << QLatin1String(s.prefix);
        return p;
    }();
    return prefixes;
}

GeneratedCompany generateCompany(const QSqlDatabase& db, const GeneratorOptions& o,
                                 const Progress& progress) {
    // Twelve types each need at least one bill.
    if (o.bills < int(kShares.size()))
        throw Error(QStringLiteral("单据数至少为 %1，每种单据至少一张。").arg(kShares.size()));
    if (o.months < 1 || !o.until.isValid() || o.batchBills < 1)
        throw Error(QStringLiteral("期间或批量设置不对：月数至少为 1，截止日期必须有效。"));
    requireEmptyCompany(db);

    GeneratedCompany result;
    result.until = o.until;
    // months back from until, plus one day, so the period is months long and ends on until.
    result.from = o.until.addMonths(-o.months).addDays(1);
    QRandomGenerator random(o.seed);
    const MasterData m = writeMasterData(db, random, o.bills);
    result.categories = m.categories;
    result.goods = int(m.goods.size());
    result.units = m.units;
    result.warehouses = int(m.warehouses.size());
    result.areas = m.areas;
    result.customers = int(m.customers.size());
    result.suppliers = int(m.suppliers.size());
    result.salesmen = int(m.salesmen.size());
    result.employees = int(m.employees.size());

    // Opening balances are booked the day before the first bill, through the
    // service as the opening-balance windows do.
    PostingService service(db);
    // The day before the period, so opening balances and opening stock precede every bill.
    const QDate opening = result.from.addDays(-1);
    result.openingBalances = service.bookOpeningBalances(PartnerLedger::Receivable, opening) +
                             service.bookOpeningBalances(PartnerLedger::Payable, opening);

    BillWriter writer(db, o, m, random, result);
    result.openingStockBills = writer.writeOpeningStock(opening);

    const QStringList types = billTypes(o.bills, random);
    // Inclusive count of days in the period.
    const qint64 days = result.from.daysTo(result.until) + 1;
    for (int first = 0; first < o.bills; first += o.batchBills) {
        writer.beginBatch();
        const int end = qMin(o.bills, first + o.batchBills);
        // Bill i goes i × days / bills days after the start, so days never go back and the bills
        // spread evenly: 1000 bills over 365 days put bill 500 on day 182; qint64 keeps i × days
        // from overflowing.
        for (int i = first; i < end; ++i)
            writer.writeBill(types[i], result.from.addDays(qint64(i) * days / o.bills));
        writer.endBatch();
        // Reports the bills written so far after each batch has committed.
        if (progress)
            progress(end, o.bills);
    }
    return result;
}

} // namespace qv::gen
