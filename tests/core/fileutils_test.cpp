/*
 * Checks the small path and string helpers (trailing separator, text before a marker, file name of
 * a path), the application path taken from QUORVEL_HOME, the version text format, and the fixed
 * bill type name table.
 */
#include "core/billtypes.h"
#include "core/fileutils.h"
#include "support/qt_printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FileUtils, IncludeBackslash) {
    // The helper appends "/" even to an empty string.
    EXPECT_EQ(IncludeBackslash(""), "/");
    EXPECT_EQ(IncludeBackslash("/opt/quorvel"), "/opt/quorvel/");
    EXPECT_EQ(IncludeBackslash("/opt/quorvel/"), "/opt/quorvel/");
}

TEST(FileUtils, TextBefore) {
    // Returns everything before the first occurrence of the marker; a missing marker, an empty
    // marker, or a marker at the start all give an empty result.
    EXPECT_EQ(TextBefore("ZoDAVAvo", "/srv/data/ZoDAVAvo.MDb"), "/srv/data/");
    EXPECT_EQ(TextBefore("ZoDAVAvo", "/srv/data/other.db"), "");
    EXPECT_EQ(TextBefore("", "/srv"), "");
    EXPECT_EQ(TextBefore("a", "abc"), "");
}

TEST(FileUtils, FileNameOf) {
    EXPECT_EQ(FileNameOf("/backup/ZoDAVAvo202612121830.MDb"), "ZoDAVAvo202612121830.MDb");
    EXPECT_EQ(FileNameOf("/backup/"), "");
    EXPECT_EQ(FileNameOf("ZoDAVAvo.MDb"), "ZoDAVAvo.MDb");
}

TEST(FileUtils, AppPathFollowsQuorvelHome) {
    // The environment is saved and set back so later tests see the original QUORVEL_HOME.
    const QByteArray saved = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", "/tmp/some-folder");
    // The path comes back with a trailing separator.
    EXPECT_EQ(GetAppPath(), "/tmp/some-folder/");
    qputenv("QUORVEL_HOME", saved);
}

TEST(FileUtils, VersionHasFourParts) {
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(GetAppVersionText()).hasMatch())
        << GetAppVersionText().toStdString();
}

TEST(BillTypes, NamesOfTheFixedTable) {
    EXPECT_EQ(GetBillTypeName("FH"), "销售发货");
    EXPECT_EQ(GetBillTypeName("CS"), "初始化");
    EXPECT_EQ(GetBillTypeName("SK"), "销售收款");
    // Codes outside the table, the empty code and a lower-case form of a known code all give empty
    // text.
    for (const char* unnamed : {"TL", "LL", "PD", "TJ", "", "fh"})
        EXPECT_EQ(GetBillTypeName(unnamed), "") << unnamed;
}

} // namespace
} // namespace qv
