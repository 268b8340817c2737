/*
 * Gathers what a bill layout prints, read afresh from the database. A one-row header source comes
 * from the bill's master row plus looked-up names. For goods bills a line source is built from
 * CRBillD and padded to whole pages, and the quantity total, amount total and amount in words are
 * set as labels. Each line keeps its base-unit figures and also carries them converted into the
 * unit it was entered in. Receipt and payment bills read ShouFuKBill and get no line source.
 */
#include "printing/billprint.h"

#include "core/billtypes.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"

#include <QSqlRecord>

namespace qv::layout {

namespace {

const QString kMaster = QStringLiteral("DBPipelineM");
const QString kDetail = QStringLiteral("DBPipelineD");

// Only the first row is used; when there is no row the bill is missing and printing stops with an
// Error.
QSqlRecord readOne(const QSqlDatabase& db, const QString& table, const QString& billNo) {
    QSqlQuery query = runSql(db, "SELECT * FROM " + table + " WHERE BillNo = :billNo", {{"billNo", billNo}});
    if (!query.next())
        throw Error(QStringLiteral("单据“%1”不存在，无法打印").arg(billNo));
    return query.record();
}

// A header source of one row: the stored columns plus the computed ones.
DataSource headerSource(const QSqlRecord& row, const QList<QPair<QString, QVariant>>& computed) {
    // Stored columns come first under their own names, computed ones after them; a computed name
    // that matches a column appears twice in the field list.
    QStringList fields;
    QVariantList values;
    for (int i = 0; i < row.count(); ++i) {
        fields << row.fieldName(i);
        values << row.value(i);
    }
    for (const auto& [name, value] : computed) {
        fields << name;
        values << value;
    }
    DataSource source(fields);
    source.addRow(values);
    return source;
}

QString totalText(double value) {
    return formatMoney(value, 2);
}

} // namespace

QStringList printLineFields() {
    // Qty and the prices are in base units; the Line… fields are in the unit
    // the line was entered in.
    return {"Goods_no", "Goods_name", "Unit_name", "BillNo",    "Qty",
            "Price",    "Amt",        "AvgPrice",  "ZheKou",    "UnitSpec",
            "Remark",   "LineUnit",   "LineQty",   "LinePrice", "LineAvgPrice"};
}

void padPrintLines(DataSource& lines, const QString& billNo, int linesPerPage) {
    // Example: 7 lines at 5 per page leave rest 2, so rows 2, 3 and 4 of the last page are added
    // as blanks, 10 rows in all. With 0 lines rest is 0, so no blank page is added.
    const int perPage = std::max(1, linesPerPage);
    const int rest = lines.rowCount() % perPage;
    if (rest == 0)
        return;
    const int billNoColumn = static_cast<int>(printLineFields().indexOf(QStringLiteral("BillNo")));
    for (int i = rest; i < perPage; ++i) {
        // A blank row is null in every field except Goods_no, set to an empty string, and BillNo.
        QVariantList blank(printLineFields().size());
        blank[0] = QString();
        blank[billNoColumn] = billNo;
        lines.addRow(blank);
    }
}

ReportData goodsBillPrintData(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                              const QString& billNo, int linesPerPage) {
    const QSqlRecord header = readOne(db, QStringLiteral("CRBillM"), billNo);
    // The first two characters of the bill number are its type code. It picks the partner kind,
    // the FH sales-type field and the TJ handling below.
    const QString type = billNo.left(2);

    QList<QPair<QString, QVariant>> computed = {
        {"Stock_name", lookups.GetStockName(header.value("Stock_no").toString())},
        {"YeWuYuan_Name", lookups.GetSalesmanName(header.value("YeWuYuan_No").toString())},
        {"Cust_Name", partnerName(lookups, partnerKindOf(type), header.value("Cust_No").toString())},
    };
    if (type == u"FH")
        computed << qMakePair(QStringLiteral("XSFHLX"),
                              QVariant(header.value("XKFlag").toBool() ? QStringLiteral("现款销售")
                                                                       : QStringLiteral("非现款销售")));

    DataSource lines(printLineFields());
    double qtyTotal = 0;
    double amountTotal = 0;
    QSqlQuery query = runSql(db, "SELECT * FROM CRBillD WHERE BillNo = :billNo ORDER BY Goods_no, Line_ID",
                             {{"billNo", billNo}});
    while (query.next()) {
        const QSqlRecord line = query.record();
        const QString goodsNo = line.value("Goods_no").toString();
        // Goods the lookups do not know print with a default GoodsColumns instead of stopping the
        // print.
        const GoodsColumns goods = lookups.goodsColumns(goodsNo).value_or(GoodsColumns{});
        const LineFigures figures = lineFigures(type, line);

        const QString unit = line.value("LineUnit").toString();
        const double stored = line.value("UnitFactor").toDouble();
        // A price adjustment's Qty is a cost: it has no unit.
        const double factor = unit.isEmpty() || stored <= 0 || type == u"TJ" ? 1.0 : stored;
        const auto perUnit = [&](const char* column) {
            const QVariant price = line.value(QString::fromLatin1(column));
            // Null prices stay null instead of becoming 0.
            return price.isNull() ? price : QVariant(price.toDouble() * factor);
        };
        // The total counts what the lines print: each in its own unit.
        qtyTotal += figures.qty / factor;
        amountTotal += figures.amount;
        lines.addRow({goodsNo, goods.name, goods.unitName, billNo, figures.qty, line.value("Price"),
                      figures.amount, line.value("AvgPrice"), line.value("ZheKou"), goods.unitSpec,
                      line.value("Remark"), unit.isEmpty() ? goods.unitName : unit, figures.qty / factor,
                      perUnit("Price"), perUnit("AvgPrice")});
    }
    padPrintLines(lines, billNo, linesPerPage);

    // The amount is rounded once, after summing, and both the total label and the words show that
    // rounded figure. A TJ bill gets no amount in words.
    const double sumAmt = roundMoney(amountTotal);
    ReportData data;
    data.sources.insert(kMaster, headerSource(header, computed));
    data.sources.insert(kDetail, lines);
    data.labels.insert(kLabelCompanyName, login.CompanyName());
    data.labels.insert(kLabelCompanyAddressTel, login.CompanyAddressTel());
    data.labels.insert(kLabelQtyTotal, totalText(qtyTotal));
    data.labels.insert(kLabelAmountTotal, totalText(sumAmt));
    data.labels.insert(kLabelAmountInWords, type == u"TJ" ? QString() : AmountInWords(sumAmt));
    return data;
}

ReportData moneyBillPrintData(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                              const QString& billNo) {
    const QSqlRecord bill = readOne(db, QStringLiteral("ShouFuKBill"), billNo);
    const QString partner = bill.value("Cust_No").toString();
    // RMBDX spells out the stored Amt as read, whereas a goods bill spells out its rounded line
    // total.
    const QList<QPair<QString, QVariant>> computed = {
        {"Cust_Name", partnerName(lookups, partnerKindOf(billNo.left(2)), partner)},
        {"ShouFu_Name", lookups.GetPayMethodName(bill.value("ShouFu_No").toString())},
        {"RMBDX", AmountInWords(bill.value("Amt").toDouble())},
    };
    ReportData data;
    data.sources.insert(kMaster, headerSource(bill, computed));
    data.labels.insert(kLabelCompanyName, login.CompanyName());
    data.labels.insert(kLabelCompanyAddressTel, login.CompanyAddressTel());
    data.labels.insert(kLabelCompanyTaxNo, login.CompanyTaxNo());
    data.labels.insert(kLabelCompanyBankAccount, login.CompanyBankAccount());
    return data;
}

QString billTemplateName(const QString& typeCode) {
    const BillTypeFacts* facts = billTypeFactsOf(typeCode);
    // A null facts pointer means an unknown type code, which gets an empty name.
    return facts ? facts->templateName : QString();
}

} // namespace qv::layout
