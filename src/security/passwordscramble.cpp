/*
 * Converts text to and from GBK bytes and applies the two legacy scrambles to those bytes. A
 * Latin-1 mapping carries scrambled bytes to and from the PSWord column text. ScrambleText and
 * ChainScrambleText chain encoding, scrambling and that mapping.
 */
#include "security/passwordscramble.h"

#include "core/errors.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qv {

namespace {
constexpr char kAnsiCodePage[] = "GBK";
} // namespace

QByteArray Scramble(const QByteArray& bytes) {
    const char key = static_cast<char>(ScrambleKeys::start >> 8);
    QByteArray out = bytes;
    for (char& b : out)
        b = static_cast<char>(b ^ key);
    return out;
}

QByteArray ChainScramble(const QByteArray& bytes) {
    quint16 key = ScrambleKeys::start;
    QByteArray out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto o = static_cast<quint8>(static_cast<quint8>(b) ^ static_cast<quint8>(key >> 8));
        out.append(static_cast<char>(o));
        // The next key is built from the output byte, so each byte's result depends on every byte
        // before it. The sum and product are computed in int and cut back to 16 bits by the cast.
        key = static_cast<quint16>((key + o) * ScrambleKeys::multiplier + ScrambleKeys::addend);
    }
    return out;
}

QByteArray ansiBytes(const QString& text) {
    QStringEncoder encoder(kAnsiCodePage);
    if (!encoder.isValid())
        throw Error(QStringLiteral("系统缺少 GBK 字符集转换，无法检查密码"));
    // The converter puts '?' for a character the code page lacks, as the
    // system's own conversion does.
    return encoder.encode(text);
}

QString fromAnsiBytes(const QByteArray& bytes) {
    QStringDecoder decoder(kAnsiCodePage);
    if (!decoder.isValid())
        throw Error(QStringLiteral("系统缺少 GBK 字符集转换，无法检查密码"));
    return decoder.decode(bytes);
}

qsizetype ansiLength(const QString& text) {
    // Counts bytes after encoding, so a character GBK lacks still counts as the one byte of its
    // '?'.
    return ansiBytes(text).size();
}

QString scrambledColumnText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

QByteArray scrambledColumnBytes(const QString& columnText) {
    return columnText.toLatin1();
}

QString ScrambleText(const QString& password) {
    return scrambledColumnText(Scramble(ansiBytes(password)));
}

QString ChainScrambleText(const QString& password) {
    return scrambledColumnText(ChainScramble(ansiBytes(password)));
}

} // namespace qv
