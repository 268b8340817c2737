/*
 * Works out whether a SQLite database file lies on network storage and builds the operator's
 * warning for that case. fileSystemTypeOf asks QStorageInfo for the mount's type name, and
 * isNetworkFileSystem checks that name against fixed lists. The two networkStorageWarning
 * overloads chain these: the DataLink one returns empty for a non-embedded link, and otherwise
 * passes the file's path and measured type to the string overload.
 */
#include "core/networkstorage.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace qv {

bool isNetworkFileSystem(const QString& type) {
    static const QStringList network{
        QStringLiteral("nfs"),    QStringLiteral("nfs4"),  QStringLiteral("cifs"),
        QStringLiteral("smb"),    QStringLiteral("smb2"),  QStringLiteral("smb3"),
        QStringLiteral("smbfs"),  QStringLiteral("sshfs"), QStringLiteral("9p"),
        QStringLiteral("afs"),    QStringLiteral("ceph"),  QStringLiteral("glusterfs"),
        QStringLiteral("lustre"), QStringLiteral("gpfs"),  QStringLiteral("ncpfs"),
        QStringLiteral("coda"),   QStringLiteral("davfs"), QStringLiteral("webdav"),
        QStringLiteral("ocfs2"),  QStringLiteral("gfs2"),  QStringLiteral("beegfs"),
    };
    // Mount tables may report the type with other case or padding, so "NFS4 " matches as "nfs4".
    const QString name = type.trimmed().toLower();
    if (network.contains(name))
        return true;
    // FUSE file systems carry their program's name after "fuse.": sshfs,
    // a WebDAV or cloud mount, a cluster client.
    if (name.startsWith(QLatin1String("fuse."))) {
        // mid(5) drops the five characters of "fuse.", so "fuse.sshfs" yields "sshfs"; any FUSE
        // program not listed counts as local.
        const QString program = name.mid(5);
        static const QStringList fuseNetwork{QStringLiteral("sshfs"),     QStringLiteral("davfs2"),
                                             QStringLiteral("glusterfs"), QStringLiteral("ceph"),
                                             QStringLiteral("rclone"),    QStringLiteral("s3fs"),
                                             QStringLiteral("smbnetfs"),  QStringLiteral("curlftpfs")};
        return fuseNetwork.contains(program);
    }
    return false;
}

QString fileSystemTypeOf(const QString& path) {
    // A file not made yet lies where its folder lies.
    const QFileInfo info(path);
    // QStorageInfo needs a path that exists, so for a database not yet created the folder that
    // will hold it is measured.
    const QString existing = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    const QStorageInfo storage(existing);
    // An invalid storage gives an empty type, which matches no network name, so no warning
    // follows.
    return storage.isValid() ? QString::fromLatin1(storage.fileSystemType()) : QString();
}

QString networkStorageWarning(const QString& databasePath, const QString& type) {
    if (!isNetworkFileSystem(type))
        return {};
    return QStringLiteral("数据库文件“%1”位于网络文件系统（%2）上。\n"
                          "在网络共享上，SQLite 数据库的文件锁不可靠：两台电脑或两个程序同时使用它时，"
                          "数据可能损坏、丢失。\n"
                          "多台工作站共用数据，请使用 PostgreSQL 服务器模式（数据连接文件 StockLINK.UDL 中 "
                          "Provider=QPSQL）；只在一台电脑上使用，请把数据库文件放在这台电脑的本地磁盘上。")
        .arg(QDir::toNativeSeparators(databasePath), type);
}

QString networkStorageWarning(const DataLink& link) {
    if (!link.isEmbedded())
        return {};
    return networkStorageWarning(link.databasePath, fileSystemTypeOf(link.databasePath));
}

} // namespace qv
