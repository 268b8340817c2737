/*
 * Hashes and writes test files, and drops root rights for a scope so permission checks apply.
 * AsOrdinaryUser switches only the effective ids, and only when running as root, and restores them
 * on destruction.
 */
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <stdexcept>

#include <unistd.h>

namespace qv::test {

namespace {
constexpr uid_t kNobody = 65534;
}

QString fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

void writeFileBytes(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (geteuid() != 0)
        return;
    // The group goes first, because once the effective user is no longer root, setegid would be
    // refused.
    if (setegid(kNobody) != 0 || seteuid(kNobody) != 0)
        throw std::runtime_error("cannot act as an ordinary user");
    switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (!switched_)
        return;
    // The user is restored first, since the group can only be changed back with root rights. If
    // that fails, the process aborts rather than run on without them.
    if (seteuid(0) != 0 || setegid(0) != 0)
        std::abort();
}

} // namespace qv::test
