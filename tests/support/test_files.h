#pragma once

#include <QByteArray>
#include <QString>

namespace qv::test {

// SHA-256 of a file's content in hex; empty when it cannot be read.
QString fileSha256(const QString& path);

void writeFileBytes(const QString& path, const QByteArray& content);

// While it lives, a test running as root acts as an ordinary user, so that
// read-only permissions hold for it as they do for an operator.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

} // namespace qv::test
