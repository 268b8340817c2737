#include "maintenance/rebuild.h"

#include "core/businesscontrols.h"
#include "core/errors.h"
#include "core/fileutils.h"
#include "core/sql.h"
#include "maintenance/backupcontroller.h"

#include <QDir>

namespace qv {

bool rebuildSystemData(DmData& data, Dialogs& dialogs, const RebuildChoices& choices) {
    if (!dialogs.AskYesNo(QStringLiteral("系统数据重建将删除所有单据和明细帐，确定吗？")))
        return false;
    // The rebuild empties the closed months too, so the closing date goes
    // with them, and only when the operator agrees.
    const QDate closingDate = readBusinessControls(data.cntRemote()).closingDate;
    if (closingDate.isValid() &&
        !dialogs.AskYesNo(
            QStringLiteral("已设置关帐日期（%1），重建将删除关帐日期之前的单据并清除关帐日期，确定吗？")
                .arg(closingDate.toString(QStringLiteral("yyyy-MM-dd")))))
        return false;
    QString backup;
    try {
        backup = BackupController(data, dialogs).safetyBackup(GetAppPath());
    } catch (const Error& e) {
        dialogs.ShowWarning(QStringLiteral("无法先备份当前数据，没有重建：%1").arg(e.message()));
        return false;
    }

    QStringList statements = {
        "DELETE FROM CKMXZ",
        "DELETE FROM CRBillD",
        "DELETE FROM CRBillM",
        "DELETE FROM YingShouZKMXZ",
        "DELETE FROM YingFuZKMXZ",
        "DELETE FROM ShouFuKBill",
        "UPDATE goods SET StockSum = 0",
        "UPDATE goods SET AvgPrice = 0",
        "UPDATE DanWei SET CloseDate = NULL",
    };
    QList<LookupTable> changed;
    if (!choices.keepAreas) {
        statements << "DELETE FROM Area"
                   << "DELETE FROM AreaTree";
        changed << LookupTable::Area;
    }
    if (!choices.keepCustomers) {
        statements << "DELETE FROM Cust";
        changed << LookupTable::Cust;
    }
    if (!choices.keepGoodsTypes) {
        statements << "DELETE FROM GoodsType"
                   << "DELETE FROM GoodsTypeTree";
        changed << LookupTable::GoodsType;
    }
    if (!choices.keepGoods) {
        statements << "DELETE FROM goods";
        changed << LookupTable::Goods;
    }
    if (!choices.keepSuppliers) {
        statements << "DELETE FROM GongYing";
        changed << LookupTable::Supplier;
    }
    {
        Transaction tx(data.cntRemote());
        for (const QString& statement : std::as_const(statements))
            runSql(data.cntRemote(), statement);
        tx.commit();
    }
    for (LookupTable table : std::as_const(changed))
        data.lookups().markChanged(table);
    dialogs.ShowInfo(
        QStringLiteral("系统初始化完毕\n重建前的数据已备份为%1").arg(QDir::toNativeSeparators(backup)));
    return true;
}

} // namespace qv
