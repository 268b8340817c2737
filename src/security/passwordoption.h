#pragma once

#include <QString>

namespace qv {

// The logged-in operator's password as typed and in its scrambled form, kept
// in memory for the password change window's old-password test. Assigning one
// form sets the other: with UseEncrypt on, each is Scramble of the other (the
// scramble undoes itself); a value that is blank after trimming spaces sets
// both forms to that value.
class PassWordOption {
public:
    const QString& DecryptPassWord() const { return plain_; }
    const QString& EncryptPassWord() const { return scrambled_; }
    bool UseEncrypt() const { return useEncrypt_; }

    void setDecryptPassWord(const QString& value);
    void setEncryptPassWord(const QString& value);
    void setUseEncrypt(bool on) { useEncrypt_ = on; }

private:
    QString plain_;
    QString scrambled_;
    bool useEncrypt_ = false;
};

// True when the text holds nothing but spaces and control characters (or nothing).
bool isBlankPassword(const QString& text);

} // namespace qv
