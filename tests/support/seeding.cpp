/*
 * Writes master data and unposted bills with plain SQL through runSql, then posts bills through
 * PostingService. Category and area trees get their closure rows written here, one row per node
 * and ancestor. Bills take their period and default make date from the digits of their number, so
 * a bill's number decides where it falls. Master data must be seeded before bills that refer to
 * its codes.
 */
#include "support/seeding.h"

#include "core/sql.h"
#include "posting/postingservice.h"

#include <gtest/gtest.h>

namespace qv::test {

// Rows are compared as text on the given column. The first match in result order wins; with no
// match, the test is marked failed and an empty record is returned.
QSqlRecord rowOf(const QSqlDatabase& db, const QString& sql, const QString& column, const QString& value) {
    QSqlQuery query = runSql(db, sql);
    while (query.next())
        if (query.value(column).toString() == value)
            return query.record();
    ADD_FAILURE() << "no row " << value.toStdString() << " in " << sql.toStdString();
    return {};
}

// Period is characters 2 to 7 of the number plus "AA". The default make date reads characters 2 to
// 9 as yyyyMMdd, and a number without a date there gives an invalid QDate. A null salesmanNo binds
// as NULL.
void seedGoodsBill(const QSqlDatabase& db, const SeedBill& bill) {
    runSql(
        db,
        "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YeWuYuan_No, YYYYMMXX, MakeDate, MakeBill, XKFlag) "
        "VALUES (:no, :stock, :cust, :man, :period, :made, '张三', :xk)",
        {{"no", bill.billNo},
         {"stock", bill.stockNo},
         {"cust", bill.custNo},
         {"man", bill.salesmanNo},
         {"period", bill.billNo.mid(2, 6) + "AA"},
         {"made", bill.made.isValid() ? bill.made : QDate::fromString(bill.billNo.mid(2, 8), "yyyyMMdd")},
         {"xk", bill.cashSale}});
    // Adds one CRBillD row per line in list order; a null counted or booked value binds as NULL.
    for (const SeedLine& l : bill.lines)
        runSql(db,
               "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou, ShiJiQty, ZhangMianQty) "
               "VALUES (:no, :g, :q, :p, :a, :z, :c, :b)",
               {{"no", bill.billNo},
                {"g", l.goodsNo},
                {"q", l.qty},
                {"p", l.price},
                {"a", l.avgPrice},
                {"z", l.discount},
                {"c", l.counted},
                {"b", l.booked}});
}

// Derives period and make date from the number exactly as goods bills do.
void seedMoneyBill(const QSqlDatabase& db, const SeedMoneyBill& bill) {
    runSql(
        db,
        "INSERT INTO ShouFuKBill (BillNo, Cust_No, ShouFu_No, Amt, 原始单据, YYYYMMXX, MakeDate, MakeBill) "
        "VALUES (:no, :cust, :method, :amt, :ticket, :period, :made, '张三')",
        {{"no", bill.billNo},
         {"cust", bill.custNo},
         {"method", bill.method},
         {"amt", bill.amount},
         {"ticket", bill.ticket},
         {"period", bill.billNo.mid(2, 6) + "AA"},
         {"made", bill.made.isValid() ? bill.made : QDate::fromString(bill.billNo.mid(2, 8), "yyyyMMdd")}});
}

// Numbers starting with SK or FK post as money bills, and every other number posts as a goods
// bill. The bills are posted one after another in list order, and nothing here catches what the
// posting service does on refusal.
void postSeededBills(const QSqlDatabase& db, const QStringList& billNos, const QDate& day) {
    PostingService posting(db);
    for (const QString& billNo : billNos) {
        if (billNo.startsWith(u"SK") || billNo.startsWith(u"FK"))
            posting.postMoneyBill(billNo, "张三", day);
        else
            posting.postGoodsBill(billNo, "张三", day);
    }
}

// Any table name other than "GoodsType" writes to Area and AreaTree. Each closure row is
// (ancestor, parent, node), starting with (node, node, node). Adding 0003 under 0002 under 0001
// writes (0003,0003,0003), (0002,0002,0003) and (0001,0002,0003), and the walk stops when the
// parent lookup of 0001 yields "0000". A node directly under "0000" gets only its own row.
void addTreeNode(const QSqlDatabase& db, const QString& table, const QString& code, const QString& name,
                 const QString& parent) {
    const bool goods = table == QLatin1String("GoodsType");
    const QString nodeTable = goods ? "GoodsType" : "Area";
    const QString closure = goods ? "GoodsTypeTree" : "AreaTree";
    const QString key = goods ? "GoodsType_no" : "Area_no";
    const QString nameColumn = goods ? "GoodsType_name" : "Area_Name";
    runSql(db, "INSERT INTO " + nodeTable + " (" + key + ", " + nameColumn + ", Prevno) VALUES (:c, :n, :p)",
           {{"c", code}, {"n", name}, {"p", parent}});
    // Closure rows as the tree rebuild writes them: the node itself and
    // every ancestor.
    const QString insert =
        "INSERT INTO " + closure + " (Indirect_no, Direct_no, Self_no) VALUES (:i, :d, :s)";
    runSql(db, insert, {{"i", code}, {"d", code}, {"s", code}});
    QString ancestor = parent;
    // The walk reads each Prevno from the node table, so ancestors must be inserted first.
    while (ancestor != QLatin1String("0000")) {
        runSql(db, insert, {{"i", ancestor}, {"d", parent}, {"s", code}});
        ancestor =
            sqlScalar(db, "SELECT Prevno FROM " + nodeTable + " WHERE " + key + " = :c", {{"c", ancestor}})
                .toString();
    }
}

// Parents come before children, so each closure walk finds the Prevno rows it reads. Goods hang at
// depths one, two and three of the category tree.
void seedMasterData(const QSqlDatabase& db) {
    addTreeNode(db, "GoodsType", "0001", "五金", "0000");
    addTreeNode(db, "GoodsType", "0002", "螺丝", "0001");
    addTreeNode(db, "GoodsType", "0003", "十字螺丝", "0002");
    addTreeNode(db, "GoodsType", "0004", "电器", "0000");
    const char* goods[] = {
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockSum, "
        "AvgPrice) "
        "VALUES ('H01', '锤子', '500g', '把', '0001', 25.5, 10, 18.25)",
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockSum, "
        "AvgPrice) "
        "VALUES ('L01', '平头螺丝', 'M6', '盒', '0002', 12, 100, 8.125)",
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockSum, "
        "AvgPrice) "
        "VALUES ('L02', '十字螺丝', 'M8', '盒', '0003', 15, 50, 9.5)",
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockSum, "
        "AvgPrice) "
        "VALUES ('D01', '插座', '五孔', '个', '0004', 30, 5, 21)",
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockSum, "
        "AvgPrice) "
        "VALUES ('X9L', '螺丝刀', '小', '把', '0004', 8, 7, 5)",
    };
    for (const char* sql : goods)
        runSql(db, sql);

    addTreeNode(db, "Area", "0001", "华东", "0000");
    addTreeNode(db, "Area", "0002", "上海", "0001");
    addTreeNode(db, "Area", "0003", "华北", "0000");
    const QString cust =
        "INSERT INTO %1 (Cust_No, Cust_Name, Area_no, TelNo, LianXR) VALUES (:no, :name, :area, "
        ":tel, :who)";
    // Customers and suppliers share this column list and always get the same contact.
    auto partner = [&](const char* table, const QString& no, const QString& name, const char* area,
                       const char* tel) {
        runSql(db, cust.arg(QString::fromLatin1(table)),
               {{"no", no}, {"name", name}, {"area", area}, {"tel", tel}, {"who", "张三"}});
    };
    // K001 and K002 names differ only by a % character. K'04 has a quote in its code and the text
    // K001 inside its name.
    partner("Cust", "K001", "王'记%商行", "0002", "021-5550001");
    partner("Cust", "K002", "王'记商行", "0001", "021-5550002");
    partner("Cust", "K003", "王记五金商行", "0003", "010-8880003");
    partner("Cust", "K'04", "北方K001贸易", "0003", "010-8880004");
    partner("GongYing", "S001", "东方供应", "0001", "0571-111");
    partner("GongYing", "S002", "西部供应", "0003", "029-222");

    // The warehouse codes are inserted out of code order: 0002 comes before 0001.
    const char* codes[] = {
        "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0002', '原料库')",
        "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')",
        "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('0001', '王小明')",
        "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('0002', '李大华')",
        "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('0001', '赵工')",
        "INSERT INTO unit (Unit_no, Unit_name) VALUES ('0001', '盒')",
        "INSERT INTO unit (Unit_no, Unit_name) VALUES ('0002', '把')",
        "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001', '现金')",
        "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0002', '转帐支票')",
    };
    for (const char* sql : codes)
        runSql(db, sql);
}

} // namespace qv::test
