#pragma once

#include <QString>

namespace qv {

// How an operator's password is kept in Users.PSWord:
//  - empty: the operator has no password (new operators start so);
//  - a salted slow hash (libsodium crypto_pwhash_str, "$argon2id$..."), of
//    the password's UTF-8 bytes: everything this version writes;
//  - from earlier versions: Scramble or ChainScramble of the password
//    (passwordscramble.h), or a password of spaces as typed.
// The earlier forms are accepted and replaced by the hash at the operator's
// next successful login or password change, so reading the table no longer
// reveals a password.

struct PasswordCheck {
    bool matches = false;
    // The stored form should be written again as a fresh hash: it is one of the
    // earlier forms, or a hash made with weaker settings than today's.
    bool needsUpgrade = false;
};

// Compares a typed password with the stored form. A typed password that is
// blank after trimming spaces is compared with the stored text unscrambled;
// the comparison is exact, case and all.
PasswordCheck checkPassword(const QString& stored, const QString& typed);

// What to store for a new password: empty when it is blank after trimming
// spaces, else its hash.
QString storedFormOf(const QString& password);

// The hash itself; throws Error when libsodium cannot make one (out of memory).
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);

} // namespace qv
