/*
 * Reads and writes one goods bill's header row in CRBillM and its lines in CRBillD. Each line or
 * header write hands its statements, as a lambda, to writeUnpostedBill, keyed on the header table
 * and the bill number, so the statements run only once that check has passed. Private helpers turn
 * record fields into bound parameters, so empty text, null numbers and invalid dates are bound as
 * typed nulls. deleteUnpostedBill instead opens its own Transaction, checks the period and deletes
 * the header before the lines.
 */
#include "goodsbills/billstore.h"

#include "core/billguard.h"
#include "core/sql.h"

#include <QMetaType>

namespace qv::billstore {

namespace {

const QString kHeaderTable = QStringLiteral("CRBillM");

// A WHERE that matches no row returns only the column layout; clearValues then leaves every field
// null. Here it is called only with the two fixed table names.
QSqlRecord columnsOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery query = runSql(db, "SELECT * FROM " + table + " WHERE 1 = 0");
    QSqlRecord record = query.record();
    record.clearValues();
    return record;
}

// An empty text is stored as NULL, as a field never filled would be.
QVariant textValue(const QSqlRecord& record, const QString& column) {
    // The null is given the string type rather than being an invalid variant, so the bound
    // parameter still has a type.
    const QString text = record.value(column).toString();
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant numberValue(const QSqlRecord& record, const QString& column) {
    const QVariant value = record.value(column);
    return value.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(value.toDouble());
}

// toDate on a null or unreadable value gives an invalid date, which is bound as a null date.
QVariant dateValue(const QSqlRecord& record, const QString& column) {
    const QDate date = record.value(column).toDate();
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

// The names match the placeholders of both the INSERT in runLineInsert and the UPDATE in
// updateLine. BillNo is bound as plain text, not through textValue, so it is never turned into
// NULL. UnitFactor examples: null, 0 or -2 bind as 1.0; 12 binds as 12.
SqlParams lineParams(const QSqlRecord& line) {
    return {{"billNo", line.value("BillNo").toString()},
            {"goodsNo", textValue(line, "Goods_no")},
            {"qty", numberValue(line, "Qty")},
            {"price", numberValue(line, "Price")},
            {"avgPrice", numberValue(line, "AvgPrice")},
            {"discount", numberValue(line, "ZheKou")},
            {"booked", numberValue(line, "ZhangMianQty")},
            {"counted", numberValue(line, "ShiJiQty")},
            {"remark", textValue(line, "Remark")},
            {"dueDate", dateValue(line, "DueDate")},
            {"orderLine", numberValue(line, "OrderLine_ID")},
            {"lineUnit", textValue(line, "LineUnit")},
            // The base unit counts 1; a line never given a unit is in it.
            {"unitFactor", line.value("UnitFactor").isNull() || line.value("UnitFactor").toDouble() <= 0
                               ? 1.0
                               : line.value("UnitFactor").toDouble()}};
}

} // namespace

// A new bill's fields come from the live table layout, so every CRBillM column is present and
// null.
QSqlRecord emptyHeader(const QSqlDatabase& db) {
    return columnsOf(db, QStringLiteral("CRBillM"));
}

QSqlRecord emptyLine(const QSqlDatabase& db) {
    return columnsOf(db, QStringLiteral("CRBillD"));
}

// BillNo identifies one header; only the first row is read, and no row gives nullopt.
std::optional<QSqlRecord> readHeader(const QSqlDatabase& db, const QString& billNo) {
    QSqlQuery query = runSql(db, "SELECT * FROM CRBillM WHERE BillNo = :billNo", {{"billNo", billNo}});
    if (!query.next())
        return std::nullopt;
    return query.record();
}

// Line_ID is the second sort key, which keeps lines of the same goods code in insertion order.
QList<QSqlRecord> readLines(const QSqlDatabase& db, const QString& billNo) {
    QSqlQuery query = runSql(db, "SELECT * FROM CRBillD WHERE BillNo = :billNo ORDER BY Goods_no, Line_ID",
                             {{"billNo", billNo}});
    QList<QSqlRecord> lines;
    while (query.next())
        lines << query.record();
    return lines;
}

const QStringList& editableHeaderColumns() {
    static const QStringList columns = {"Stock_no", "Cust_No", "YeWuYuan_No", "SHAddress",
                                        "XKFlag",   "Remark",  "DueDate"};
    return columns;
}

// The seven columns set here are those editableHeaderColumns lists. The bill number serves both
// for the lock and in the WHERE. XKFlag goes through toBool, so a null tick is stored as false.
void updateHeader(const QSqlDatabase& db, const QSqlRecord& header) {
    const QString billNo = header.value("BillNo").toString();
    writeUnpostedBill(db, kHeaderTable, billNo, [&] {
        runSql(db,
               "UPDATE CRBillM SET Stock_no = :stockNo, Cust_No = :custNo, YeWuYuan_No = :salesmanNo,"
               " SHAddress = :address, XKFlag = :cashSale, Remark = :remark, DueDate = :dueDate"
               " WHERE BillNo = :billNo",
               {{"stockNo", textValue(header, "Stock_no")},
                {"custNo", textValue(header, "Cust_No")},
                {"salesmanNo", textValue(header, "YeWuYuan_No")},
                {"address", textValue(header, "SHAddress")},
                {"cashSale", header.value("XKFlag").toBool()},
                {"remark", textValue(header, "Remark")},
                {"dueDate", dateValue(header, "DueDate")},
                {"billNo", billNo}});
    });
}

void moveDueDate(const QSqlDatabase& db, const QString& billNo, const QDate& from, const QDate& to) {
    // An invalid `to` clears the header's date.
    const QVariant newDate = to.isValid() ? QVariant(to) : QVariant(QMetaType::fromType<QDate>());
    writeUnpostedBill(db, kHeaderTable, billNo, [&] {
        runSql(db, "UPDATE CRBillM SET DueDate = :to WHERE BillNo = :billNo",
               {{"to", newDate}, {"billNo", billNo}});
        // Example: from the 3rd to the 10th moves lines due on the 3rd to the 10th, while a line
        // due on the 5th keeps its date. A line is never touched when either date is invalid.
        if (from.isValid() && to.isValid())
            runSql(db, "UPDATE CRBillD SET DueDate = :to WHERE BillNo = :billNo AND DueDate = :from",
                   {{"to", newDate}, {"billNo", billNo}, {"from", from}});
    });
}

namespace {

// RETURNING gives the id the database assigned to the new row; 0 when no row comes back.
qlonglong runLineInsert(const QSqlDatabase& db, const QSqlRecord& line) {
    QSqlQuery query =
        runSql(db,
               "INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou, ZhangMianQty,"
               " ShiJiQty, Remark, DueDate, OrderLine_ID, LineUnit, UnitFactor) VALUES (:billNo, :goodsNo,"
               " :qty, :price, :avgPrice, :discount, :booked, :counted, :remark, :dueDate, :orderLine,"
               " :lineUnit, :unitFactor) RETURNING Line_ID",
               lineParams(line));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

qlonglong insertLine(const QSqlDatabase& db, const QSqlRecord& line) {
    // The lambda writes the id into this local. If writeUnpostedBill throws, the return below is
    // never reached.
    qlonglong id = 0;
    writeUnpostedBill(db, kHeaderTable, line.value("BillNo").toString(),
                      [&] { id = runLineInsert(db, line); });
    return id;
}

void insertLines(const QSqlDatabase& db, const QString& billNo, const QList<QSqlRecord>& lines) {
    // One writeUnpostedBill call covers the whole loop, so a failing insert leaves none of the
    // lines. Each row takes BillNo from its own record; billNo names the bill that is checked.
    writeUnpostedBill(db, kHeaderTable, billNo, [&] {
        for (const QSqlRecord& line : lines)
            runLineInsert(db, line);
    });
}

void updateLine(const QSqlDatabase& db, const QSqlRecord& line) {
    SqlParams params = lineParams(line);
    // Added to lineParams' set. Its billNo also restricts the WHERE below.
    params.insert("lineId", line.value("Line_ID").toLongLong());
    // The line stays with its bill: a line id of another bill changes nothing.
    writeUnpostedBill(db, kHeaderTable, line.value("BillNo").toString(), [&] {
        runSql(db,
               "UPDATE CRBillD SET Goods_no = :goodsNo, Qty = :qty, Price = :price,"
               " AvgPrice = :avgPrice, ZheKou = :discount, ZhangMianQty = :booked, ShiJiQty = :counted,"
               " Remark = :remark, DueDate = :dueDate, OrderLine_ID = :orderLine,"
               " LineUnit = :lineUnit, UnitFactor = :unitFactor WHERE Line_ID = :lineId AND BillNo = :billNo",
               params);
    });
}

void deleteLine(const QSqlDatabase& db, const QString& billNo, qlonglong lineId) {
    // The statement matches both the line id and the bill number, so an id from another bill
    // deletes nothing.
    writeUnpostedBill(db, kHeaderTable, billNo, [&] {
        runSql(db, "DELETE FROM CRBillD WHERE Line_ID = :lineId AND BillNo = :billNo",
               {{"lineId", lineId}, {"billNo", billNo}});
    });
}

bool deleteUnpostedBill(const QSqlDatabase& db, const QString& billNo) {
    // The steps run in this transaction; both early exits, the throw and the false return, come
    // before commit.
    Transaction transaction(db);
    requireOpenPeriod(db, billNo);
    // The header first: it locks the bill against a posting that starts now,
    // and a bill posted meanwhile is left alone with its lines.
    QSqlQuery header =
        runSql(db,
               "DELETE FROM CRBillM WHERE BillNo = :billNo AND COALESCE(PostFlag, '') <> :posted"
               // An order some receipt or delivery executed stays.
               " AND NOT EXISTS (SELECT 1 FROM CRBillD x WHERE x.BillNo = :billNo2"
               " AND COALESCE(x.ExecQty, 0) <> 0)",
               {{"billNo", billNo}, {"posted", kPostedFlag}, {"billNo2", billNo}});
    // No row is deleted when the bill is missing, posted, or has a line with executed quantity;
    // the lines are then not touched.
    if (header.numRowsAffected() < 1)
        return false;
    // Reached only after the header row is gone, inside the same transaction.
    runSql(db, "DELETE FROM CRBillD WHERE BillNo = :billNo", {{"billNo", billNo}});
    transaction.commit();
    return true;
}

// A NULL PostFlag also reads as an empty string.
QString postFlag(const QSqlDatabase& db, const QString& billNo) {
    return sqlScalar(db, "SELECT PostFlag FROM CRBillM WHERE BillNo = :billNo", {{"billNo", billNo}})
        .toString();
}

} // namespace qv::billstore
