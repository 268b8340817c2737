#include "security/passwords.h"

#include "core/errors.h"
#include "security/passwordoption.h"
#include "security/passwordscramble.h"

#include <mutex>
#include <sodium.h>

namespace qv {

namespace {

const QString kHashPrefix = QStringLiteral("$argon2id$");

void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Error(QStringLiteral("密码组件初始化失败"));
    });
}

// Interactive limits: a login should answer within a fraction of a second.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool verifyHash(const QString& stored, const QString& typed) {
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray password = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

bool hashNeedsRehash(const QString& stored) {
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(kHashPrefix);
}

QString hashPassword(const QString& password) {
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOpsLimit,
                          kMemLimit) != 0)
        throw Error(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

QString storedFormOf(const QString& password) {
    return isBlankPassword(password) ? QString() : hashPassword(password);
}

PasswordCheck checkPassword(const QString& stored, const QString& typed) {
    if (isPasswordHash(stored) && verifyHash(stored, typed))
        return {true, hashNeedsRehash(stored)};

    // The forms of earlier versions. A stored text that merely looks like a
    // hash is tried this way too.
    bool matches = false;
    if (isBlankPassword(typed))
        matches = stored == typed;
    else
        matches = stored == ChainScrambleText(typed) || stored == ScrambleText(typed);
    // An empty PSWord means "no password" and stays empty.
    return {matches, matches && !stored.isEmpty()};
}

} // namespace qv
