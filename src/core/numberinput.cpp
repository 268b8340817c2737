/*
 * Parses and checks what people type into number and date fields, and strips control characters
 * from text before it is stored. parseTypedNumber normalises the text, checks its shape with one
 * pattern, and checks the digit count and the decimals before converting. It then checks the
 * converted value against the money columns' limit through fitsMoneyColumn. Each failure returns
 * its own status. roundToColumnScale gives the value a money column keeps.
 */
#include "core/numberinput.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace qv {

bool fitsMoneyColumn(double value) {
    return std::isfinite(value) && std::fabs(value) < kMoneyLimit;
}

double roundToColumnScale(double value) {
    if (!std::isfinite(value))
        return value;
    // Scaling by 10000 keeps 4 decimals, and std::round moves halves away from zero. A small
    // negative that rounds to zero gives -0.0, which compares equal to 0.0 and is replaced by
    // plain zero.
    const double rounded = std::round(value * 10000.0) / 10000.0;
    return rounded == 0.0 ? 0.0 : rounded;
}

TypedNumber parseTypedNumber(const QString& text, int maxDecimals) {
    // Thousands separators group the whole part by three ("1,234,567.5");
    // "1,5" is no number rather than a silent 15.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?$"));
    // NFKC turns full-width digits, signs, commas and points into ASCII ones, and U+3000 into a
    // space that trimmed() removes.
    QString plain = text.normalized(QString::NormalizationForm_KC).trimmed(); // full width, U+3000
    plain.replace(QChar(0x3002), u'.');                                        // 。
    plain.replace(QChar(0x2212), u'-');                                        // −
    TypedNumber result;
    if (plain.isEmpty())
        return result;
    const QRegularExpressionMatch match = decimal.match(plain);
    QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    // The pattern also accepts a bare sign or a lone point, such as "-" or ".", with both parts
    // empty; these are not numbers.
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) {
        result.status = TypedNumber::Status::NotANumber;
        return result;
    }
    whole.remove(u',');
    plain.remove(u',');
    // Leading zeros do not count toward the 15 integer digits: "000123" has 3.
    QString significant = whole;
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    if (significant.size() > 15) {
        result.status = TypedNumber::Status::TooLarge;
        return result;
    }
    // The typed digits are counted, not the value, so "1.50" with maxDecimals 1 is refused.
    if (maxDecimals >= 0 && fraction.size() > maxDecimals) {
        result.status = TypedNumber::Status::TooManyDecimals;
        return result;
    }
    bool ok = false;
    // QLocale::c() reads '.' as the point whatever the user's locale is, and a leading '+' is
    // removed before conversion.
    result.value = QLocale::c().toDouble(plain.startsWith(u'+') ? plain.mid(1) : plain, &ok);
    if (!ok) {
        result.status = TypedNumber::Status::NotANumber;
        return result;
    }
    // The digit count limits the text; this check limits the converted double against kMoneyLimit.
    if (!fitsMoneyColumn(result.value)) {
        result.status = TypedNumber::Status::TooLarge;
        return result;
    }
    if (result.value == 0.0)
        result.value = 0.0; // "-0" is 0
    result.status = TypedNumber::Status::Ok;
    return result;
}

QString numberTooLargeText(const QString& fieldCaption) {
    return QStringLiteral("“%1”的数值太大：金额最多15位整数！").arg(fieldCaption);
}

namespace {
// Control characters here are the C0 codes except tab, line feed and carriage return, plus DEL;
// codes above 0x7F are kept.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
}
} // namespace

bool hasControlCharacters(const QString& text) {
    for (QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

QString withoutControlCharacters(const QString& text) {
    // Text without control characters is returned unchanged, with no new string built.
    if (!hasControlCharacters(text))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c))
            clean += c;
    return clean;
}

std::optional<QDate> parseTypedDate(const QString& text) {
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return QDate();
    // Only the full-width digits U+FF10–U+FF19 become ASCII; full-width separators stay and fail
    // every format.
    for (QChar& c : plain)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    // The formats are tried in order and the first valid date wins. The separated forms accept
    // single-digit months and days, such as "2026-1-5"; the compact form needs all eight digits.
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(plain, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace qv
