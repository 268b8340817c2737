/*
 * Owns the main named connection for its lifetime: the constructor opens it and brings the schema
 * up to date, and the destructor closes it. The Lookups member reads names over the same
 * connection name. closeMain and reopen bracket a replacement of the database file, and reopen
 * makes every lookup table be read again.
 */
#include "core/dmdata.h"

#include "core/schema.h"
#include "core/sql.h"

#include <QHash>

namespace qv {

DmData::DmData(DataLink link, QString connectionName)
    : link_(std::move(link)), connectionName_(std::move(connectionName)), lookups_(connectionName_) {
    // A constructor that throws runs no destructor, so the catch closes the connection opened here
    // before the error is passed on.
    try {
        schema::ensureSchema(openConnection(link_, connectionName_));
    } catch (...) {
        closeConnection(connectionName_);
        throw;
    }
}

DmData::~DmData() {
    closeConnection(connectionName_);
}

QSqlDatabase DmData::cntRemote() const {
    return QSqlDatabase::database(connectionName_, false);
}

QString DmData::GetCompanyInfo(const QString& key) const {
    static const QHash<QString, QString> columns = {
        {"cDeptID", "单位名称"},
        {"cDeptName", "地址电话"},
        {"cGroupID", "税务登记号"},
        {"cGroupName", "开户银行及帐号"},
    };
    const auto it = columns.constFind(key);
    if (it == columns.cend())
        return QStringLiteral("  ");
    return sqlScalar(cntRemote(), "SELECT " + *it + " FROM DanWei WHERE 单位编码 = '0001'").toString();
}

void DmData::closeMain() {
    QSqlDatabase db = cntRemote();
    db.close();
}

void DmData::reopen() {
    schema::ensureSchema(openConnection(link_, connectionName_));
    for (LookupTable table : {LookupTable::Stock, LookupTable::Salesman, LookupTable::Cust, LookupTable::Area,
                              LookupTable::Supplier, LookupTable::Goods, LookupTable::GoodsType,
                              LookupTable::Employee, LookupTable::PayMethod})
        lookups_.markChanged(table);
}

std::unique_ptr<OwnConnection> DmData::newOwnConnection() const {
    return std::make_unique<OwnConnection>(link_);
}

} // namespace qv
