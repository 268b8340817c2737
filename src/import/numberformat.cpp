/*
 * Turns a spreadsheet number format code into the text a cell shows, or gives nothing where the
 * code goes beyond what is handled. show picks the section for the value's sign. tokenize turns
 * that section into tokens, and a second pass reads "m" beside hours or seconds as minutes. The
 * tokens go to showDate when any date or time part is present, else to showNumber. serialDay turns
 * date serials into days in the 1900 or 1904 system, and generalNumberText gives the general form
 * that both the general code and the fallbacks use.
 */
#include "import/numberformat.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <cmath>

namespace qv::import {

namespace {

// What a token stands for: Unsupported marks anything show must refuse, and Text is the "@"
// placeholder, which is shown like General.
enum class Kind {
    Literal,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    AmPm,
    Digit,
    Point,
    Comma,
    Percent,
    General,
    Text,
    Unsupported
};

struct Token {
    Kind kind;
    QString text; // a literal's characters, a digit placeholder, the AM/PM form
    // The run length of a date or time letter ("yyyy" gives 4); it stays 0 for every other kind.
    int width = 0;
};

bool isDatePart(Kind k) {
    return k == Kind::Year || k == Kind::Month || k == Kind::Day || k == Kind::Hour || k == Kind::Minute ||
           k == Kind::Second;
}

// The sections of a code ("positive;negative;zero;text"), split outside
// quotes, brackets and escapes.
QStringList sectionsOf(const QString& code) {
    QStringList out;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // A backslash outside quotes copies itself and the next character unchanged, so an escaped
        // semicolon neither splits nor toggles anything; "0\;0;-0" yields "0\;0" and "-0".
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        // Quotes don't toggle inside brackets and brackets don't open inside quotes, so a
        // semicolon inside either stays in its section.
        if (c == u'"' && !bracket)
            quoted = !quoted;
        else if (c == u'[' && !quoted)
            bracket = true;
        else if (c == u']' && !quoted)
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last section is always appended, so a code without semicolons gives one section, a
    // trailing semicolon gives an empty last one, and the list is never empty.
    out << current;
    return out;
}

QList<Token> tokenize(const QString& s) {
    QList<Token> tokens;
    // Adjacent literal characters merge into one Literal token, so the '/' test in showNumber and
    // the minute pass below see a literal run as a single token.
    auto literal = [&tokens](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == Kind::Literal)
            tokens.last().text += text;
        else
            tokens.append({Kind::Literal, text});
    };
    // Counts the run of the same letter from i, ignoring case, so "yyYY" has width 4; callers
    // advance by this width.
    auto runOf = [&s](qsizetype i) {
        const QChar c = s[i].toLower();
        qsizetype j = i;
        while (j < s.size() && s[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    static const QStringList colours = {
        QStringLiteral("black"),   QStringLiteral("blue"), QStringLiteral("cyan"),  QStringLiteral("green"),
        QStringLiteral("magenta"), QStringLiteral("red"),  QStringLiteral("white"), QStringLiteral("yellow")};
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const QChar lower = c.toLower();
        if (c == u'"') {
            // An unclosed quote takes the rest of the section as literal text; i then passes the
            // end and the loop stops.
            const qsizetype close = s.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            literal(s.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // An escaped character; the width of one as a space; a fill.
            if (i + 1 < s.size() && c != u'*')
                literal(c == u'_' ? QStringLiteral(" ") : QString(s[i + 1]));
            // Skips the marker and the character it applies to; at the end of the text this steps
            // past the size, which ends the loop.
            i += 2;
        } else if (c == u'[') {
            const qsizetype close = s.indexOf(u']', i);
            const QString inside = s.mid(i + 1, (close < 0 ? s.size() : close) - i - 1);
            // Only currency brackets add text. Colour names and "color..." forms are dropped
            // because they change no character, and every other bracket makes the section
            // unshowable.
            const QString key = inside.toLower();
            if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0)); // "[$¥-804]": a currency sign
            else if (!colours.contains(key) && !key.startsWith(u"color"))
                tokens.append({Kind::Unsupported, inside}); // elapsed time, conditions, numerals
            i = close < 0 ? s.size() : close + 1;
        } else if (s.mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            // These keywords are matched before the single letters below, so the "m" of "AM/PM" or
            // the "e" inside "General" is never read as a month or an exponent.
            tokens.append({Kind::General, {}});
            i += 7;
        } else if (s.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            tokens.append({Kind::AmPm, QStringLiteral("AM/PM")});
            i += 5;
        } else if (s.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            tokens.append({Kind::AmPm, QStringLiteral("A/P")});
            i += 3;
        } else if (s.mid(i, 5) == u"上午/下午") {
            tokens.append({Kind::AmPm, QStringLiteral("上午/下午")});
            i += 5;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            // Each run of one letter gives one token: "yyyy" is a Year of width 4, and "mm" is a
            // Month of width 2 that the pass below may turn into minutes.
            const int width = runOf(i);
            const Kind kind = lower == u'y'   ? Kind::Year
                              : lower == u'm' ? Kind::Month
                              : lower == u'd' ? Kind::Day
                              : lower == u'h' ? Kind::Hour
                                              : Kind::Second;
            tokens.append({kind, {}, width});
            i += width;
        } else if (lower == u'e' || lower == u'b' || lower == u'g') {
            // Exponents, era and Buddhist years.
            tokens.append({Kind::Unsupported, QString(c)});
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.append({Kind::Digit, QString(c)});
            ++i;
        } else if (c == u'.' || c == u',' || c == u'%' || c == u'@') {
            tokens.append({c == u'.'   ? Kind::Point
                           : c == u',' ? Kind::Comma
                           : c == u'%' ? Kind::Percent
                                       : Kind::Text,
                           QString(c)});
            ++i;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    // "m" next to hours or seconds counts minutes.
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        // Only one- or two-letter runs qualify, so "mmm" stays a month name, and literals such as
        // ":" are skipped when looking for neighbours. In "h:mm" the Month after an Hour becomes
        // Minute, in "mm:ss" the Month before a Second does, and "yyyy/m/d" keeps its Month.
        if (tokens[k].kind != Kind::Month || tokens[k].width > 2)
            continue;
        qsizetype before = k - 1;
        while (before >= 0 && tokens[before].kind == Kind::Literal)
            --before;
        qsizetype after = k + 1;
        while (after < tokens.size() && tokens[after].kind == Kind::Literal)
            ++after;
        if ((before >= 0 && tokens[before].kind == Kind::Hour) ||
            (after < tokens.size() && tokens[after].kind == Kind::Second))
            tokens[k].kind = Kind::Minute;
    }
    return tokens;
}

bool hasDatePart(const QList<Token>& tokens) {
    for (const Token& t : tokens)
        if (isDatePart(t.kind))
            return true;
    return false;
}

// In the 1904 system day 0 is 1 January 1904. In the 1900 system day 1 is 1 January 1900 and day
// 61 is 1 March 1900. Day 0, day 60 and negative days give an invalid QDate, which callers treat
// as no day.
QDate serialDay(qint64 day, bool date1904) {
    if (date1904)
        return day >= 0 ? QDate(1904, 1, 1).addDays(day) : QDate();
    // Serial 60 is the 29 February 1900 the 1900 system counts but no
    // calendar has; the days before it are one off from those after.
    if (day >= 61)
        return QDate(1899, 12, 30).addDays(day);
    if (day >= 1 && day < 60)
        return QDate(1899, 12, 31).addDays(day);
    return {};
}

QString padded(qint64 n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

std::optional<QString> showDate(const QList<Token>& tokens, double serial, bool date1904) {
    // Negative, non-finite and out-of-range serials have no date; the bound is checked before the
    // cast to qint64.
    if (serial < 0 || !std::isfinite(serial) || serial > 2958465)
        return std::nullopt;
    qint64 day = qint64(std::floor(serial));
    // The fraction of the day rounds to whole seconds. A time that rounds up to 86400 moves to
    // midnight of the next day, so 0.9999999 shows the following day at 00:00.
    qint64 seconds = std::llround((serial - double(day)) * 86400.0);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    const QDate date = serialDay(day, date1904);
    bool twelveHours = false;
    // Only a section that shows a year, month or day needs a valid date. So "h:mm" works on serial
    // 0.5, giving "12:00", even though day 0 is invalid in the 1900 system.
    for (const Token& t : tokens) {
        if (t.kind == Kind::AmPm)
            twelveHours = true;
        if ((t.kind == Kind::Year || t.kind == Kind::Month || t.kind == Kind::Day) && !date.isValid())
            return std::nullopt;
    }
    // After the roll-over seconds stays below 86400, so hour lies from 0 to 23.
    const qint64 hour = seconds / 3600;
    QString out;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        switch (t.kind) {
        case Kind::Literal:
        case Kind::Comma:
        case Kind::Percent:
            out += t.text;
            break;
        case Kind::Point:
            // Fractions of a second are beyond this.
            if (k + 1 < tokens.size() && tokens[k + 1].kind == Kind::Digit)
                return std::nullopt;
            out += t.text;
            break;
        case Kind::Year:
            // One or two y's give the last two digits and any longer run gives four: 2024 shows as
            // "24" for "yy" and "2024" for "yyy".
            out += t.width <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case Kind::Month:
            if (t.width > 2) // month names depend on the language
                return std::nullopt;
            // Width 1 leaves the month unpadded and width 2 pads it to two digits: March is "3"
            // for "m" and "03" for "mm".
            out += padded(date.month(), t.width);
            break;
        case Kind::Day:
            if (t.width > 2) // weekday names
                return std::nullopt;
            out += padded(date.day(), t.width);
            break;
        case Kind::Hour:
            // With an AM/PM part anywhere in the section, hours count from 1 to 12: hour 0 shows
            // 12 and hour 13 shows 1. Widths above two are capped at two.
            out += padded(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.width, 2));
            break;
        case Kind::Minute:
            out += padded(seconds / 60 % 60, std::min(t.width, 2));
            break;
        case Kind::Second:
            out += padded(seconds % 60, std::min(t.width, 2));
            break;
        case Kind::AmPm: {
            const bool am = hour < 12;
            if (t.text == u"AM/PM")
                out += am ? QStringLiteral("AM") : QStringLiteral("PM");
            else if (t.text == u"A/P")
                out += am ? QStringLiteral("A") : QStringLiteral("P");
            else
                out += am ? QStringLiteral("上午") : QStringLiteral("下午");
            break;
        }
        // A date section mixed with number placeholders, general or text parts has no single
        // reading and yields nothing.
        case Kind::Digit:
        case Kind::General:
        case Kind::Text:
        case Kind::Unsupported:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> showNumber(const QList<Token>& tokens, double value, bool minus) {
    // The first pass finds the first point, the whole-number placeholders, the count of decimal
    // placeholders and minDecimals, which is the position of the last '0' among them; each '%'
    // multiplies the value by 100. For "0.0#" decimals is 2 and minDecimals is 1.
    qsizetype point = -1;
    QList<qsizetype> whole; // the placeholders before the point
    int decimals = 0;
    int minDecimals = 0;
    bool thousands = false;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Kind::Literal && t.text.contains(u'/'))
            return std::nullopt; // a fraction
        if (t.kind == Kind::Percent)
            value *= 100;
        if (t.kind == Kind::Point && point < 0)
            point = k;
        if (t.kind != Kind::Digit)
            continue;
        if (point < 0) {
            whole << k;
        } else {
            ++decimals;
            if (t.text == u"0")
                minDecimals = decimals;
        }
    }
    // Commas after the point are literal. Before it, a comma with no placeholder behind it would
    // scale by thousands and is refused. A comma between the first and last placeholders turns on
    // grouping, and one before the first placeholder sets nothing and is not written.
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind != Kind::Comma || (point >= 0 && k > point))
            continue;
        if (whole.isEmpty() || k > whole.last())
            return std::nullopt; // a trailing comma scales by thousands
        if (k > whole.first())
            thousands = true;
    }
    // With no placeholders, "@" shows 123 as "123", and a section of only literals gives just
    // those literals.
    if (whole.isEmpty() && point < 0) {
        // No placeholders: the general form where asked for, the literals.
        QString out;
        for (const Token& t : tokens)
            out += (t.kind == Kind::General || t.kind == Kind::Text) ? generalNumberText(value) : t.text;
        return (minus ? QStringLiteral("-") : QString()) + out;
    }

    QString integer;
    QString fraction;
    // From 1e15 the general form gives every digit without an exponent, and the fraction stays
    // empty, so no decimal placeholder is filled.
    if (value >= 1e15) {
        integer = generalNumberText(value);
    } else {
        // Rounds to the number of decimal placeholders: 1.5 with "0.00" gives "1.50", split into
        // integer "1" and fraction "50".
        const QString fixed = QString::number(value, 'f', decimals);
        integer = fixed.section(u'.', 0, 0);
        fraction = fixed.section(u'.', 1);
    }
    // A zero integer part is dropped, so "#.00" shows 0.5 as ".50"; a '0' placeholder puts the
    // zero back.
    if (integer == u"0")
        integer.clear();
    // Optional trailing decimals are trimmed down to minDecimals: 1.5 with "0.0#" gives fraction
    // "50", which is trimmed to "5".
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Digits fill the placeholders from the right; what is left goes in front
    // of the first one.
    QHash<qsizetype, QString> filled;
    // For "000-0000" with 1234567, the seven zeros take 7, 6, … 1 from the right and the literal
    // '-' stays between them, giving "123-4567". For 123 with "000000" the unfilled '0's show
    // zero, giving "000123"; an unfilled '?' shows a space and '#' shows nothing.
    qsizetype left = integer.size();
    for (qsizetype w = whole.size() - 1; w >= 0; --w) {
        const QString mark = tokens[whole[w]].text;
        filled[whole[w]] = left > 0       ? QString(integer[--left])
                           : mark == u"0" ? QStringLiteral("0")
                           : mark == u"?" ? QStringLiteral(" ")
                                          : QString();
    }
    // Digits beyond the placeholders all go in front of the first one: 12345 with "00" fills "4"
    // and "5", then "123" is prepended, giving "12345".
    if (!whole.isEmpty() && left > 0)
        filled[whole.first()].prepend(integer.left(left));
    // Grouping joins the filled digits across the whole placeholder span, trims the '?' spaces,
    // inserts commas and puts the result on the first placeholder. For "#,##0" with 1234567 the
    // span reads "1234567" and becomes "1,234,567"; a literal inside the span refuses the format.
    if (thousands) {
        QString digits;
        for (qsizetype k = whole.first(); k <= whole.last(); ++k) {
            if (tokens[k].kind == Kind::Literal)
                return std::nullopt;
            digits += filled.value(k);
        }
        const QString bare = digits.trimmed();
        QString grouped;
        for (qsizetype n = 0; n < bare.size(); ++n) {
            // A comma goes before each group of three counted from the end: for 7 digits, before
            // positions 1 and 4.
            if (n > 0 && (bare.size() - n) % 3 == 0)
                grouped += u',';
            grouped += bare[n];
        }
        for (qsizetype w : whole)
            filled[w].clear();
        filled[whole.first()] = grouped;
    }

    QString out;
    int decimal = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        switch (t.kind) {
        case Kind::Digit:
            // Decimal placeholders take fraction digits in order; a missing digit shows a space
            // for '?' and nothing otherwise. Below 1e15 the fraction keeps at least minDecimals
            // digits, so every '0' decimal gets one.
            if (point >= 0 && k > point) {
                out += decimal < fraction.size() ? QString(fraction[decimal])
                       : t.text == u"?"          ? QStringLiteral(" ")
                                                 : QString();
                ++decimal;
            } else {
                out += filled.value(k);
            }
            break;
        case Kind::Point:
            // Only the first point is written. When there are no whole placeholders, the integer
            // text goes before it: 1.5 with ".00" gives "1.50".
            if (k == point) {
                if (whole.isEmpty())
                    out += integer;
                out += t.text;
            }
            break;
        case Kind::Comma:
            if (point >= 0 && k > point)
                out += t.text;
            break;
        case Kind::Literal:
        case Kind::Percent:
            out += t.text;
            break;
        case Kind::General:
        case Kind::Text:
            out += generalNumberText(value);
            break;
        // Date, time and AM/PM tokens in a number section make it unshowable.
        default:
            return std::nullopt;
        }
    }
    // minus is set only when one section serves negatives too, and the value arrives as its
    // absolute, so -5 with "0" gives "-5".
    return (minus ? QStringLiteral("-") : QString()) + out;
}

// Maps built-in format numbers to their codes and is built once, so the local strings are only
// read at the first call; numbers absent from the table are left to the fallback in builtIn.
const QHash<int, QString>& builtInCodes() {
    const QString yearMonth = QStringLiteral("yyyy\"年\"m\"月\"");
    const QString monthDay = QStringLiteral("m\"月\"d\"日\"");
    const QString hourMinute = QStringLiteral("上午/下午h\"时\"mm\"分\"");
    const QString hourSecond = QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    static const QHash<int, QString> codes = {
        {0, QStringLiteral("General")},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {5, QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0")},
        {6, QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0")},
        {7, QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00")},
        {8, QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/?\?")},
        {14, QStringLiteral("yyyy/m/d")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("yyyy/m/d h:mm")},
        {27, yearMonth},
        {28, monthDay},
        {29, monthDay},
        {30, QStringLiteral("m-d-yy")},
        {31, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
        {32, QStringLiteral("h\"时\"mm\"分\"")},
        {33, QStringLiteral("h\"时\"mm\"分\"ss\"秒\"")},
        {34, hourMinute},
        {35, hourSecond},
        {36, yearMonth},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
        {50, yearMonth},
        {51, monthDay},
        {52, yearMonth},
        {53, monthDay},
        {54, monthDay},
        {55, hourMinute},
        {56, hourSecond},
        {57, yearMonth},
        {58, monthDay},
    };
    return codes;
}

} // namespace

NumberFormat::NumberFormat(const QString& code) : code_(code) {
    // Only the first section decides whether the format counts as a date, so a code whose other
    // sections hold dates still isn't one.
    date_ = hasDatePart(tokenize(sectionsOf(code_).first()));
}

NumberFormat NumberFormat::builtIn(int id, const QString& formatCode) {
    // A non-empty formatCode is used as given. Otherwise the number is looked up, and an unknown
    // one becomes "[?]", whose bracket tokenizes as Unsupported so that show returns nothing.
    if (!formatCode.isEmpty())
        return NumberFormat(formatCode);
    // A number the program does not know (the accounting forms among them):
    // an unknown part, so that nothing is guessed.
    return NumberFormat(builtInCodes().value(id, QStringLiteral("[?]")));
}

bool NumberFormat::isGeneral() const {
    // An empty code counts as general, so a default-constructed format shows every finite number
    // in general form.
    return code_.isEmpty() || code_.compare(u"General", Qt::CaseInsensitive) == 0;
}

std::optional<QString> NumberFormat::show(double value, bool date1904) const {
    if (!std::isfinite(value))
        return std::nullopt;
    if (isGeneral())
        return generalNumberText(value);
    const QStringList sections = sectionsOf(code_);
    QString section = sections.first();
    bool minus = value < 0;
    // Sections follow positive;negative;zero. Zero uses the third only when there are at least
    // three, so a two-section code shows zero with the first. A negative value shown with its own
    // section gets no added '-', so "0;(0)" shows -5 as "(5)".
    if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    } else if (value < 0 && sections.size() >= 2) {
        section = sections[1];
        minus = false; // the section writes its own sign
    }
    const QList<Token> tokens = tokenize(section);
    for (const Token& t : tokens)
        if (t.kind == Kind::Unsupported)
            return std::nullopt;
    // Negative values never show as dates; a number section gets the absolute value, with the sign
    // carried in minus.
    if (hasDatePart(tokens))
        return value < 0 ? std::nullopt : showDate(tokens, value, date1904);
    return showNumber(tokens, std::abs(value), minus);
}

QString generalNumberText(double value) {
    // Whole numbers from 1e15 up to below 1e21 are written out digit by digit. All others, larger
    // ones included, use 'g' with 15 significant digits, which may give an exponent.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) >= 1e15 &&
        std::abs(value) < 1e21) {
        // 15 significant digits, then zeros up to the units.
        const QString e = QString::number(std::abs(value), 'e', 14); // "6.22202123456789e+18"
        // For 6222021234567890000 the text is "6.22202123456789e+18": the exponent is 18, and the
        // 15 mantissa digits are padded with zeros to 19 digits.
        const int exponent = e.section(u'e', 1).toInt();
        QString digits = e.section(u'e', 0, 0).remove(u'.');
        digits = digits.leftJustified(exponent + 1, u'0');
        return (value < 0 ? QStringLiteral("-") : QString()) + digits;
    }
    return QString::number(value, 'g', 15);
}

QString serialDateText(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return {};
    // The time of day is dropped. In the 1900 system serial 61 gives "1900-03-01", while serials 0
    // and 60 give an empty string.
    const QDate date = serialDay(qint64(std::floor(serial)), date1904);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace qv::import
