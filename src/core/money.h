#pragma once

#include <QSqlRecord>
#include <QString>

namespace qv {

// The one rounding of amounts: to 2 decimals, halves to the even cent.
// The SQL function money_round of both engines does exactly these double
// operations, so that amounts computed in SQL equal those computed here.
double roundMoney(double amount);

// Quantities and average costs are held at 4 decimals after every step of
// the stock ledger: a remainder that is zero to that precision is zero, so
// 0.1 + 0.2 - 0.3 leaves no stock and no share in an average. 4 decimals is
// what a typed quantity may have and the scale the money columns keep prices
// at (roundToColumnScale); halves go away from zero as there.
inline constexpr int kQuantityDecimals = 4;
inline constexpr int kPriceDecimals = 4;
double roundQuantity(double qty);
double roundPrice(double price);

// Thousands separators and a fixed number of decimals: 1234.5 -> "1,234.50".
QString formatMoney(double amount, int decimals = 2);

// A price or other money value kept to 4 decimals: at least 2 decimals shown,
// the 3rd and 4th only when they are not zero (0.0125 -> "0.0125", 3.5 ->
// "3.50"), with or without thousands separators.
QString formatPrice(double price, bool separators = true);

// The amount in Chinese capital numerals, as printed on money bills:
// 10.01 -> "壹拾圆零壹分", 0.5 -> "伍角整", 0 -> "零圆整".
QString AmountInWords(double amount);

// Line amounts as every goods-bill window shows them. Purchase and sales lines:
// Qty x Price x ZheKou; warehouse lines: Qty x AvgPrice; both rounded.
double tradeLineAmount(double qty, double price, double discount);
double stockLineAmount(double qty, double avgPrice);

// True for the bill types whose lines are valued at the agreed price
// (CG, CT, FH, XT); the others are valued at average cost.
bool isTradeBillType(const QString& typeCode);

// Quantity and amount of a goods-bill line as every window shows them: a
// stock-taking line's quantity is the counted difference ShiJiQty − ZhangMianQty;
// purchase and sales lines are valued at Price × ZheKou (an empty ZheKou
// counts as its default 1), the others at AvgPrice.
struct LineFigures {
    double qty = 0;
    double amount = 0;
};
LineFigures lineFigures(const QString& typeCode, const QSqlRecord& line);

// Gross profit of a sales line: its amount less its cost, rounded.
double grossProfit(double lineAmount, double qty, double avgPrice);

} // namespace qv
