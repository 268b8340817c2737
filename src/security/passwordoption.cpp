#include "security/passwordoption.h"

#include "security/passwordscramble.h"

namespace qv {

bool isBlankPassword(const QString& text) {
    // Spaces and control characters only; a full-width space is a character
    // of the password like any other.
    for (const QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

void PassWordOption::setDecryptPassWord(const QString& value) {
    if (isBlankPassword(value)) {
        plain_ = scrambled_ = value;
        return;
    }
    plain_ = value;
    if (useEncrypt_)
        scrambled_ = ScrambleText(value);
}

void PassWordOption::setEncryptPassWord(const QString& value) {
    if (isBlankPassword(value)) {
        plain_ = scrambled_ = value;
        return;
    }
    scrambled_ = value;
    if (useEncrypt_)
        plain_ = fromAnsiBytes(Scramble(scrambledColumnBytes(value)));
}

} // namespace qv
