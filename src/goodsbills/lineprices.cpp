/*
 * Chooses the price a sale line starts from, reads a partner's earlier posted prices for a goods
 * item, and formats one of them as a hint. The starting price is tried in a fixed order: the
 * customer's own price for the goods, then the goods' price at the customer's price level if it is
 * not zero, then the goods' plain sale price. Price level names are matched through one shared
 * static table that maps each name to a goods column. Past prices come from posted bills whose
 * number begins with the two-letter type that pastPriceBillType assigns.
 */
#include "goodsbills/lineprices.h"

#include "core/billguard.h"
#include "core/datatable.h"
#include "core/sql.h"

namespace qv {

// Built once; callers keep pointers into this list, as priceLevelByName returns.
const QList<PriceLevel>& priceLevels() {
    static const QList<PriceLevel> levels = {{QStringLiteral("零售价"), QStringLiteral("RetailPrice")},
                                             {QStringLiteral("批发价"), QStringLiteral("WholesalePrice")},
                                             {QStringLiteral("会员价"), QStringLiteral("MemberPrice")}};
    return levels;
}

const PriceLevel* priceLevelByName(const QString& name) {
    // Only the argument is trimmed; table names are stored without spaces.
    for (const PriceLevel& level : priceLevels())
        if (level.name == name.trimmed())
            return &level;
    return nullptr;
}

std::optional<StartingPrice> startingSalePrice(const QSqlDatabase& db, const QString& custNo,
                                               const QString& goodsNo) {
    // One row: the goods item with the customer's own price and level beside it.
    QSqlQuery row =
        runSql(db,
               "SELECT G.Price, G.RetailPrice, G.WholesalePrice, G.MemberPrice, P.Price AS OwnPrice, "
               "C.PriceLevel FROM goods G "
               "LEFT JOIN CustPrice P ON P.Goods_no = G.Goods_no AND P.Cust_No = :custNo "
               "LEFT JOIN Cust C ON C.Cust_No = :custNo2 WHERE G.Goods_no = :goodsNo",
               {{"custNo", custNo}, {"custNo2", custNo}, {"goodsNo", goodsNo}});
    // An unknown goods number gives no row and so no price.
    if (!row.next())
        return std::nullopt;
    // A customer price wins whenever one is stored, even if it is 0.
    if (!row.value("OwnPrice").isNull())
        return StartingPrice{row.value("OwnPrice").toDouble(), PriceSource::OwnPrice, {}};
    // An empty or unknown level name finds no level and falls through to the sale price.
    if (const PriceLevel* level = priceLevelByName(row.value("PriceLevel").toString()))
        // The goods window keeps an empty price as 0: no price of the level.
        if (row.value(level->goodsColumn).toDouble() != 0.0)
            return StartingPrice{row.value(level->goodsColumn).toDouble(), PriceSource::LevelPrice,
                                 level->name};
    return StartingPrice{row.value("Price").toDouble(), PriceSource::SalePrice, {}};
}

QString pastPriceBillType(const QString& billType) {
    // Returns and sales share the FH bills, and purchases and purchase returns share the CG bills;
    // any other type has no past prices.
    if (billType == u"FH" || billType == u"XT")
        return QStringLiteral("FH");
    if (billType == u"CG" || billType == u"CT")
        return QStringLiteral("CG");
    return {};
}

QList<PastPrice> pastPrices(const QSqlDatabase& db, const QString& billType, const QString& partnerNo,
                            const QString& goodsNo, int count) {
    const QString type = pastPriceBillType(billType);
    QList<PastPrice> prices;
    if (type.isEmpty() || partnerNo.isEmpty() || goodsNo.isEmpty() || count <= 0)
        return prices;
    // The prefix as a range of numbers keeps the index on (Cust_No, BillNo)
    // usable; the date inside the number orders the bills.
    const QString next = type.left(1) + QChar(type.at(1).unicode() + 1);
    QSqlQuery rows =
        runSql(db,
               "SELECT M.BillNo, D.Price, D.ZheKou FROM CRBillM M "
               "JOIN CRBillD D ON D.BillNo = M.BillNo "
               "WHERE M.Cust_No = :partner AND M.BillNo >= :first AND M.BillNo < :next "
               "AND M.PostFlag = :posted AND D.Goods_no = :goodsNo "
               "ORDER BY substr(M.BillNo,3,8) DESC, M.PostDate DESC, M.BillNo DESC, D.Line_ID DESC "
               "LIMIT " +
                   QString::number(count),
               {{"partner", partnerNo},
                {"first", type},
                {"next", next},
                {"posted", kPostedFlag},
                {"goodsNo", goodsNo}});
    while (rows.next()) {
        PastPrice past;
        past.billNo = rows.value("BillNo").toString();
        // mid(2, 8) counts from 0 and reads the same eight characters as the SQL substr; a number
        // that does not parse gives an invalid date.
        past.date = QDate::fromString(past.billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
        past.price = rows.value("Price").toDouble();
        // A null discount counts as 1.0, which means no discount.
        past.discount = rows.value("ZheKou").isNull() ? 1.0 : rows.value("ZheKou").toDouble();
        prices << past;
    }
    return prices;
}

QString pastPriceText(const PastPrice& past) {
    QString text = QStringLiteral("上次价格：%1").arg(formatCell(past.price, CellFormat::Price));
    // The discount is shown only when it is not 1.0, with at most four significant digits.
    if (past.discount != 1.0)
        text += QStringLiteral(" 折扣 %1").arg(QString::number(past.discount, 'g', 4));
    return text +
           QStringLiteral("（%1，%2）").arg(past.date.toString(QStringLiteral("yyyy-MM-dd")), past.billNo);
}

} // namespace qv
