#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The two reversible password scrambles of earlier versions. New passwords are
// stored as a slow salted hash (passwords.h); these remain so that Users rows
// written before still log in, and are replaced by the hash when they do.
//
// Both work on the bytes of the text in the ANSI code page (GBK), one output
// byte per input byte.
//
// How the scrambled bytes stand in the text column PSWord: each byte is one
// character with the byte's value as its code point (U+0000..U+00FF, the
// Latin-1 reading of the bytes). Both engines keep such text unchanged.
// The start key's high byte 0xFF is chosen so that Scramble never yields a NUL
// byte: GBK bytes lie in 0x01..0xFE.
struct ScrambleKeys {
    static constexpr quint16 start = 0xFF5B;
    static constexpr quint16 multiplier = 0x6C1D;
    static constexpr quint16 addend = 0x3A97;
};

// Every byte XORed with the high byte of the start key; applying it twice
// gives the bytes back.
QByteArray Scramble(const QByteArray& bytes);

// A running 16-bit key: each output byte is the input byte XOR the key's high
// byte, then key = (key + output) * multiplier + addend, wrapping at 16 bits.
QByteArray ChainScramble(const QByteArray& bytes);

// The text in the ANSI code page (GBK); a character GBK lacks becomes '?',
// as the system's own conversion does. Throws Error when no GBK converter is
// available.
QByteArray ansiBytes(const QString& text);
QString fromAnsiBytes(const QByteArray& bytes);

// Length of the text in ANSI bytes: 1 per letter or digit, 2 per Chinese character.
qsizetype ansiLength(const QString& text);

// Scrambled bytes as the PSWord column holds them, and back.
QString scrambledColumnText(const QByteArray& bytes);
QByteArray scrambledColumnBytes(const QString& columnText);

// The column forms of a typed password.
QString ScrambleText(const QString& password);
QString ChainScrambleText(const QString& password);

} // namespace qv
