/*
 * Checks how the data link file is created, read and rejected. Each test writes raw bytes to the
 * link path inside a fresh temporary folder, then reads them back through readDataLink or
 * loadOrCreateDataLink. The cases cover byte encodings with and without a byte order mark,
 * embedded and server targets, and error messages. readError turns a DataLinkError into its
 * message so that a table of bad inputs can be checked in one loop.
 */
#include "core/datalink.h"
#include "core/errors.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv {
namespace {

class DataLinkFile : public ::testing::Test {
protected:
    // A fresh folder per test, removed with the fixture, so no test sees another's link file.
    QTemporaryDir dir;
    // Every helper and test reads and writes the one file that dataLinkPath names inside the
    // temporary folder.
    QString path() const { return dataLinkPath(dir.path()); }

    void writeBytes(const QByteArray& bytes) {
        // WriteOnly truncates, so each loop iteration below fully replaces the previous case's
        // file; the QFile closes when it leaves scope, before the test reads.
        QFile file(path());
        // ASSERT in a void helper only returns from the helper; gtest still records the failure
        // for the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeUtf16(const QString& text) {
        auto encode = QStringEncoder(QStringEncoder::Utf16LE);
        // Prepends the little-endian byte order mark FF FE so the reader can detect UTF-16LE from
        // the mark.
        writeBytes(QByteArray("\xFF\xFE", 2) + QByteArray(encode(text)));
    }
    // The message of the DataLinkError that reading raises; empty when none.
    QString readError() {
        // Any exception other than DataLinkError propagates and fails the test instead of yielding
        // a message.
        try {
            readDataLink(path());
        } catch (const DataLinkError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(DataLinkFile, DefaultIsWrittenWhenMissingAndReadsBack) {
    // No file exists yet, so this call must both write the default and return it as an embedded
    // link.
    const DataLink link = loadOrCreateDataLink(dir.path());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(link.isEmbedded());
    // The default database file sits next to the link file, in the same folder.
    EXPECT_EQ(link.databasePath, QDir(dir.path()).filePath("ZoDAVAvo.MDb"));

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The default is written as UTF-16LE with a byte order mark: FF FE, then each ASCII character
    // of "[oledb]" followed by a zero byte.
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFE[\0o\0l\0e\0d\0b\0]\0"));
}

TEST_F(DataLinkFile, ExistingFileIsNotOverwritten) {
    // A UTF-8 file with an absolute source; if the default were written over it, databasePath
    // would be the folder's default file instead.
    writeBytes("[oledb]\r\nProvider=QSQLITE;Data Source=/data/shop.db\r\n");
    EXPECT_EQ(loadOrCreateDataLink(dir.path()).databasePath, "/data/shop.db");
}

TEST_F(DataLinkFile, ReadsUtf16AndUtf8WithRelativeAndAbsolutePaths) {
    // Expected result for every relative source that names the subfolder, including the one with
    // "./" and "..", which must be normalised to this path.
    const QString sub = QDir(dir.path()).filePath("数据/ZoDAVAvo.MDb");
    const struct {
        const char* encoding;
        QString source;
        QString expected;
    } cases[] = {
        {"utf16", "ZoDAVAvo.MDb", QDir(dir.path()).filePath("ZoDAVAvo.MDb")},
        {"utf16", "数据/ZoDAVAvo.MDb", sub},
        {"utf8", "./数据/../数据/ZoDAVAvo.MDb", sub},
        {"utf8-bom", "/srv/共享/ZoDAVAvo.MDb", "/srv/共享/ZoDAVAvo.MDb"},
        {"utf16-no-bom", "数据/ZoDAVAvo.MDb", sub},
        {"utf16be-no-bom", "数据/ZoDAVAvo.MDb", sub},
        {"utf16be", "ZoDAVAvo.MDb", QDir(dir.path()).filePath("ZoDAVAvo.MDb")},
    };
    // Each case writes the same init string in a different byte form; relative sources resolve
    // against the link file's folder, absolute ones stay as written.
    for (const auto& c : cases) {
        const QString text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                             "Provider=QSQLITE;Persist Security Info=False;Data Source=" +
                             c.source + "\r\n";
        auto utf16be = QStringEncoder(QStringEncoder::Utf16BE);
        auto utf16le = QStringEncoder(QStringEncoder::Utf16LE);
        // utf16 has an LE mark, utf16be a BE mark, the two "no-bom" forms have no mark at all, and
        // the final branch writes UTF-8 behind its EF BB BF mark.
        if (qstrcmp(c.encoding, "utf16") == 0)
            writeUtf16(text);
        else if (qstrcmp(c.encoding, "utf16-no-bom") == 0)
            writeBytes(utf16le(text));
        else if (qstrcmp(c.encoding, "utf16be-no-bom") == 0)
            writeBytes(utf16be(text));
        else if (qstrcmp(c.encoding, "utf16be") == 0)
            writeBytes(QByteArray("\xFE\xFF", 2) + QByteArray(utf16be(text)));
        else if (qstrcmp(c.encoding, "utf8") == 0)
            writeBytes(text.toUtf8());
        else
            writeBytes("\xEF\xBB\xBF" + text.toUtf8());
        const DataLink link = readDataLink(path());
        EXPECT_TRUE(link.isEmbedded()) << c.encoding;
        EXPECT_EQ(link.databasePath, c.expected) << c.encoding;
    }
}

TEST_F(DataLinkFile, ServerLink) {
    // Data Source for a server is host:port/database; User ID and Password are further keys of the
    // same init string.
    writeBytes("[oledb]\nProvider=QPSQL;Data Source=db.local:5544/shop;User ID=clerk;Password=pw\n");
    DataLink link = readDataLink(path());
    EXPECT_FALSE(link.isEmbedded());
    EXPECT_EQ(link.host, "db.local");
    EXPECT_EQ(link.port, 5544);
    EXPECT_EQ(link.databaseName, "shop");
    EXPECT_EQ(link.userName, "clerk");
    EXPECT_EQ(link.describeTarget(), "db.local:5544/shop");

    // Keys and provider name in lower case are still recognised; with no port given the link uses
    // 5432, the usual PostgreSQL port.
    writeBytes("[oledb]\nprovider=qpsql;data source=server/shop\n");
    link = readDataLink(path());
    EXPECT_EQ(link.host, "server");
    EXPECT_EQ(link.port, 5432);
}

// Each bad file must give one message that contains both the specific cause and the link file's
// name.
TEST_F(DataLinkFile, BadFilesGiveOneClearMessageNamingTheFile) {
    const struct {
        const char* content;
        const char* cause;
    } cases[] = {
        {"[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=ZoDAVAvo.MDb\n",
         "不支持的数据提供者“Microsoft.Jet.OLEDB.4.0”"},
        {"[oledb]\nData Source=ZoDAVAvo.MDb\n", "没有指定数据提供者"},
        {"[oledb]\nProvider=QSQLITE\n", "没有指定数据源"},
        {"[oledb]\n; nothing else\n", "文件中没有连接串"},
        {"[oledb]\nProvider=QPSQL;Data Source=server:99999/shop\n", "不是有效的端口号"},
        {"[oledb]\nProvider=QPSQL;Data Source=server\n", "主机:端口/数据库名"},
    };
    for (const auto& c : cases) {
        writeBytes(c.content);
        const QString message = readError();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << message.toStdString();
        EXPECT_TRUE(message.contains("StockLINK.UDL")) << message.toStdString();
    }
}

TEST_F(DataLinkFile, MissingFileIsReported) {
    // The fixture's folder is empty, so the link file is absent.
    EXPECT_TRUE(readError().contains("文件不存在"));
}

} // namespace
} // namespace qv
