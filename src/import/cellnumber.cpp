#include "import/cellnumber.h"

#include "core/numberinput.h"

#include <QLocale>
#include <QRegularExpression>

namespace qv::import {

std::optional<double> parseCellNumber(const QString& text) {
    const TypedNumber typed = parseTypedNumber(text);
    if (typed.ok())
        return typed.value;
    // A number cell of a workbook holds its value as the writing program
    // formatted it, which may be in exponent form ("1.5E-3").
    static const QRegularExpression stored(QStringLiteral("^[+-]?\\d+(\\.\\d+)?[eE][+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    if (typed.status != TypedNumber::Status::NotANumber || !stored.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !fitsMoneyColumn(value))
        return std::nullopt;
    return value;
}

} // namespace qv::import
