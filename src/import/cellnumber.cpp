#include "import/cellnumber.h"

#include <QStringList>

#include <cmath>

namespace qv::import {

namespace {

// Full-width forms (U+FF01..U+FF5E) are the ASCII ones shifted by 0xFEE0.
QChar halfWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000)
        return QLatin1Char(' ');
    return c;
}

constexpr int kMaxIntegerDigits = 15;

} // namespace

std::optional<double> parseCellNumber(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text)
        plain += halfWidth(c);
    plain = plain.trimmed();
    if (plain.isEmpty())
        return std::nullopt;

    // Thousands separators group the integer part by three: "1,234,567".
    QString compact = plain;
    if (plain.contains(u',')) {
        qsizetype intEnd = 0;
        while (intEnd < plain.size() && plain.at(intEnd) != u'.' && plain.at(intEnd) != u'e' &&
               plain.at(intEnd) != u'E')
            ++intEnd;
        QString integer = plain.left(intEnd);
        QString sign;
        if (integer.startsWith(u'-') || integer.startsWith(u'+')) {
            sign = integer.left(1);
            integer.remove(0, 1);
        }
        const QStringList groups = integer.split(u',');
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (qsizetype g = 1; g < groups.size(); ++g)
            if (groups[g].size() != 3)
                return std::nullopt;
        if (plain.indexOf(u',', intEnd) >= 0)
            return std::nullopt;
        compact = sign + groups.join(QString()) + plain.mid(intEnd);
    }
    // Only plain decimal notation: no "inf", "nan", hex or spaces inside.
    for (QChar c : compact)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e' &&
            c != u'E')
            return std::nullopt;
    bool ok = false;
    const double value = compact.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    if (std::fabs(value) >= 1e15)
        return std::nullopt;
    // A digit count over the limit is refused even where the exponent form
    // would be small enough ("0000000000000001" is fine, it is 1).
    int integerDigits = 0;
    bool leading = true;
    for (QChar c : compact) {
        if (c == u'.' || c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++integerDigits;
    }
    if (integerDigits > kMaxIntegerDigits)
        return std::nullopt;
    return value;
}

} // namespace qv::import
