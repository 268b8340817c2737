#pragma once

#include "core/connection.h"
#include "core/datalink.h"
#include "core/lookups.h"

#include <QSqlDatabase>
#include <memory>

namespace qv {

// The shared data module: the main connection cntRemote with an up-to-date
// schema, the lookups on it, the company record, and the rule by which windows
// open connections of their own.
class DmData {
public:
    // Opens the connection and brings the schema up to date; throws DbError
    // or DataLinkError with a message for the operator.
    explicit DmData(DataLink link, QString connectionName = QString::fromLatin1(kMainConnectionName));
    ~DmData();
    DmData(const DmData&) = delete;
    DmData& operator=(const DmData&) = delete;

    QSqlDatabase cntRemote() const;
    const QString& connectionName() const { return connectionName_; }
    const DataLink& dataLink() const { return link_; }
    Lookups& lookups() { return lookups_; }

    // One of the four company texts of the DanWei row "0001":
    // "cDeptID" name, "cDeptName" address and telephone, "cGroupID" tax number,
    // "cGroupName" bank and account. Empty when the row is missing; two
    // spaces for any other key.
    QString GetCompanyInfo(const QString& key) const;

    // Closes the main connection, so that its database file can be replaced.
    void closeMain();
    // Opens the main connection again (after a restore or a compaction),
    // brings the schema up to date and forgets every cached name.
    void reopen();

    // A connection for a window of its own, from the same data link.
    std::unique_ptr<OwnConnection> newOwnConnection() const;

private:
    DataLink link_;
    QString connectionName_;
    Lookups lookups_;
};

} // namespace qv
