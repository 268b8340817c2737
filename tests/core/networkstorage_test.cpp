/*
 * Checks how network file systems are recognised from their type names, the warning text built for
 * a database file on such storage, and that a local SQLite file or a server link gives no warning.
 */
#include "core/networkstorage.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(NetworkStorage, NetworkFileSystemsAreTold) {
    const struct {
        const char* type;
        bool network;
    } cases[] = {
        {"nfs", true},    {"nfs4", true},        {"cifs", true},
        {"smb3", true},   {"fuse.sshfs", true},  {"sshfs", true},
        {"9p", true},     {"fuse.rclone", true}, {"NFS4", true},
        {"ext4", false},  {"xfs", false},        {"btrfs", false},
        {"tmpfs", false}, {"overlay", false},    {"fuse.gvfsd-fuse", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Type names match without regard to case ("NFS4"); local and virtual types such as tmpfs,
        // overlay and fuse.gvfsd-fuse are not network.
        EXPECT_EQ(isNetworkFileSystem(QString::fromLatin1(c.type)), c.network) << c.type;
        const QString warning =
            networkStorageWarning(QStringLiteral("/mnt/共享/ZoDAVAvo.MDb"), QString::fromLatin1(c.type));
        // The warning is non-empty exactly when the type is a network one.
        EXPECT_EQ(warning.isEmpty(), !c.network) << c.type;
    }
}

TEST(NetworkStorage, TheWarningNamesTheFileTheRiskAndTheServerMode) {
    const QString warning = networkStorageWarning(QStringLiteral("/mnt/共享/ZoDAVAvo.MDb"), "cifs");
    for (const char* part : {"/mnt/共享/ZoDAVAvo.MDb", "cifs", "文件锁不可靠", "数据可能损坏", "PostgreSQL"})
        EXPECT_TRUE(warning.contains(QString::fromUtf8(part))) << part;
}

// The test folder lies on local storage, and a server link has no file.
TEST(NetworkStorage, ALocalFileOrAServerIsNotWarnedAbout) {
    TestDatabase local(Engine::Sqlite);
    // The real type of the test folder must be readable, or the no-warning check below would prove
    // nothing.
    EXPECT_FALSE(fileSystemTypeOf(local.link().databasePath).isEmpty());
    EXPECT_EQ(networkStorageWarning(local.link()), QString());
    DataLink server = local.link();
    // Same path, but a Postgres engine: a server link has no local file to warn about.
    server.engine = DataLink::Engine::Postgres;
    EXPECT_EQ(networkStorageWarning(server), QString());
}

} // namespace
} // namespace qv::test
