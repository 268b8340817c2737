#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv {

// A customer's price level and the goods column that holds its prices.
struct PriceLevel {
    QString name;        // "批发价", what Cust.PriceLevel holds
    QString goodsColumn; // "WholesalePrice"
};
// 零售价, 批发价, 会员价.
const QList<PriceLevel>& priceLevels();
// nullptr for an empty or unknown name.
const PriceLevel* priceLevelByName(const QString& name);

// Where a delivery line's first price came from.
enum class PriceSource { OwnPrice, LevelPrice, SalePrice };

struct StartingPrice {
    double price = 0;
    PriceSource source = PriceSource::SalePrice;
    QString level; // LevelPrice: the level's name
};

// The price a sales line to this customer starts from: the customer's own
// price of the goods item, else the price of the customer's level (0 or none
// counts as none), else the goods' sale price. Nothing when the goods item
// does not exist.
std::optional<StartingPrice> startingSalePrice(const QSqlDatabase& db, const QString& custNo,
                                               const QString& goodsNo);

// A price a partner was charged (or paid) on a posted bill.
struct PastPrice {
    QString billNo;
    QDate date; // the bill's date
    double price = 0;
    double discount = 1; // ZheKou; 1 where the bill has none
};

// The bill type whose posted prices a line of this type recalls: sales
// deliveries for deliveries and sales returns, purchase receipts for receipts
// and purchase returns; empty for the types without a partner price.
QString pastPriceBillType(const QString& billType);

// The newest `count` prices of the goods item on posted bills of the type to
// the partner, newest first. One query, on the partner's bills in number
// order (ix_crbillm_cust_bill).
QList<PastPrice> pastPrices(const QSqlDatabase& db, const QString& billType, const QString& partnerNo,
                            const QString& goodsNo, int count);

// "上次价格：12.50（2026-03-04，FH2026030400010001）", with the discount
// when it was not 1.
QString pastPriceText(const PastPrice& past);

} // namespace qv
