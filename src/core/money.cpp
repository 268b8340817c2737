/*
 * Rounds and formats quantities, prices and money, spells amounts in Chinese capital characters,
 * and values bill lines. Money uses round half to even on fen, while quantities and prices round
 * half away from zero to their decimal counts. lineFigures picks the valuation by bill type, and
 * each line amount passes through roundMoney.
 */
#include "core/money.h"

#include "core/billtypes.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// Round half to even, written out with floor so that the PostgreSQL function
// can repeat it step by step without depending on the C library's rint mode.
double roundHalfEven(double value) {
    const double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5)
        return whole + 1.0;
    if (fraction < 0.5)
        return whole;
    // An exact half goes to the even neighbour. 2.5 stays 2, while 3.5 gives 4 because floor(3 /
    // 2)·2 = 2 is not 3.
    return std::floor(whole / 2.0) * 2.0 == whole ? whole : whole + 1.0;
}

double roundHalfAwayTo(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // no -0
}

} // namespace

double roundQuantity(double qty) {
    return roundHalfAwayTo(qty, kQuantityDecimals);
}

double roundPrice(double price) {
    return roundHalfAwayTo(price, kPriceDecimals);
}

double roundMoney(double amount) {
    if (!std::isfinite(amount))
        return amount;
    const double rounded = roundHalfEven(amount * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0.00"
}

QString formatMoney(double amount, int decimals) {
    const double value = decimals == 2 ? roundMoney(amount) : amount;
    QString text = QString::number(value, 'f', decimals);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    // Commas go in every three digits left of the point: "1234567.89" becomes "1234,567.89" and
    // then "1,234,567.89". The sign was removed first so it is not counted as a digit.
    for (qsizetype at = point - 3; at > 0; at -= 3)
        text.insert(at, u',');
    // The sign comes back only when some digit is non-zero, so a negative that shows as all zeros
    // prints without "-".
    if (negative && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(u'-');
    return text;
}

QString formatPrice(double price, bool separators) {
    const double scaled = std::round(price * 10000.0) / 10000.0;
    QString text = separators ? formatMoney(scaled, 4) : QString::number(scaled, 'f', 4);
    // Trims at most two zeros so at least two decimals stay: 12.5 prints as "12.5000" and ends as
    // "12.50".
    for (int trim = 0; trim < 2 && text.endsWith(u'0'); ++trim)
        text.chop(1);
    return text == u"-0.00" ? QStringLiteral("0.00") : text;
}

QString AmountInWords(double amount) {
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角圆拾佰仟万拾佰仟亿拾佰仟万拾佰仟万");

    const double cents = roundHalfEven(std::fabs(amount) * 100.0);
    if (!std::isfinite(cents) || cents >= 1e19)
        return {}; // beyond the 19 positions of the unit sequence
    const QString number = QString::number(static_cast<std::uint64_t>(cents));

    // A value that rounds to zero fen has no sign: "零圆整", never "负零圆整".
    const QString sign = (amount < 0 && cents > 0) ? QStringLiteral("负") : QString();

    QString result;
    const qsizetype count = number.size();
    // Each digit's unit is counted from the right end of units, so the last digit is fen. For 1005
    // yuan the digits "100500" give 壹仟, one 零 for the zero run, 伍圆, then 零 for the zero 角. The
    // ending "圆零" then becomes "圆整", giving 壹仟零伍圆整.
    for (qsizetype i = 0; i < count; ++i) {
        const int digit = number.at(i).digitValue();
        const QChar unit = units.at(count - 1 - i);
        if (digit != 0) {
            result += digits.at(digit);
            result += unit;
        } else if (i == 0) {
            // a lone zero: nothing to say yet
        } else if (unit == u'圆' || unit == u'亿' || unit == u'万') {
            // At 圆, 亿 or 万 a zero digit still writes the unit, after dropping a pending 零.
            if (result.endsWith(u'零'))
                result.chop(1);
            result += unit;
        } else if (!result.endsWith(u'零')) {
            result += u'零';
        }
    }

    if (result.endsWith(QStringLiteral("圆零"))) {
        result.chop(2);
        result += QStringLiteral("圆整");
    } else if (result.endsWith(QStringLiteral("角零"))) {
        result.chop(2);
        result += QStringLiteral("角整");
    } else if (result.endsWith(u'零')) {
        result.chop(1);
        result += u'整';
    } else if (result.isEmpty()) {
        result = QStringLiteral("零圆整");
    }

    result.prepend(sign);
    // An empty 万 group after 亿 leaves "亿万". For 100,000,000 yuan the loop first builds 壹亿万圆整, and
    // the 万 is removed here.
    const qsizetype yiWan = result.indexOf(QStringLiteral("亿万"));
    if (yiWan >= 0)
        result.remove(yiWan + 1, 1);
    return result;
}

double tradeLineAmount(double qty, double price, double discount) {
    return roundMoney(qty * price * discount);
}

double stockLineAmount(double qty, double avgPrice) {
    return roundMoney(qty * avgPrice);
}

bool isTradeBillType(const QString& typeCode) {
    const BillTypeFacts* facts = billTypeFactsOf(typeCode);
    return facts && facts->valuation == LineValuation::TradePrice;
}

LineFigures lineFigures(const QString& typeCode, const QSqlRecord& line) {
    const auto number = [&line](const char* column) {
        return line.value(QString::fromLatin1(column)).toDouble();
    };
    // A stock-count line values the counted quantity minus the book quantity at the average price.
    if (typeCode == u"PD") {
        const double difference = number("ShiJiQty") - number("ZhangMianQty");
        return {difference, stockLineAmount(difference, number("AvgPrice"))};
    }
    const double qty = number("Qty");
    if (isTradeBillType(typeCode)) {
        const QVariant discount = line.value(QStringLiteral("ZheKou"));
        // A null ZheKou counts as no discount. A quantity of 3 at price 2.5 with ZheKou 0.9 gives
        // 6.75.
        return {qty, tradeLineAmount(qty, number("Price"), discount.isNull() ? 1.0 : discount.toDouble())};
    }
    return {qty, stockLineAmount(qty, number("AvgPrice"))};
}

double grossProfit(double lineAmount, double qty, double avgPrice) {
    return roundMoney(lineAmount - qty * avgPrice);
}

} // namespace qv
