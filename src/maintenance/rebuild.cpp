#include "maintenance/rebuild.h"

#include "core/billtypes.h"
#include "core/businesscontrols.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/sql.h"
#include "maintenance/autobackup.h"
#include "maintenance/backupcontroller.h"
#include "maintenance/servertools.h"
#include "maintenance/stepresult.h"

#include <QDir>

namespace qv {

namespace {

const QString kRebuild = QStringLiteral("重建系统数据");

// Every table the rebuild writes, locked for the transaction: a posting that
// another connection began first finishes before, one that begins later waits.
void lockRebuiltTables(const QSqlDatabase& db, const QStringList& statements) {
    QStringList tables;
    for (const QString& statement : statements) {
        const QStringList words = statement.split(u' ', Qt::SkipEmptyParts);
        const QString table =
            words.value(0).compare(u"DELETE", Qt::CaseInsensitive) == 0 ? words.value(2) : words.value(1);
        if (!tables.contains(table, Qt::CaseInsensitive))
            tables << table;
    }
    execDirect(db, QStringLiteral("SET LOCAL lock_timeout = '30s'"));
    execDirect(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))));
}

// The order types as an SQL list of constants: 'CD','XD'.
QString orderTypes() {
    QStringList types;
    for (const BillTypeFacts& facts : billTypeFacts())
        if (facts.isOrder)
            types << u'\'' + facts.prefix + u'\'';
    return types.join(u',');
}

// Kept orders need their goods and partners; what of those the choices drop,
// by the names the window gives them. Empty when nothing stands in the way.
QString ordersRefusal(const RebuildChoices& choices) {
    if (!choices.keepOrders)
        return {};
    QStringList dropped;
    if (!choices.keepCustomers)
        dropped << QStringLiteral("客户编码资料");
    if (!choices.keepGoods)
        dropped << QStringLiteral("货品编码资料");
    if (!choices.keepSuppliers)
        dropped << QStringLiteral("供应商编码资料");
    if (dropped.isEmpty())
        return {};
    return QStringLiteral("保留订单时必须同时保留%1：订单要用到它们。请选择保留这些资料，或不保留订单。")
        .arg(dropped.join(QStringLiteral("、")));
}

} // namespace

bool rebuildSystemData(DmData& data, Dialogs& dialogs, const RebuildChoices& choices) {
    if (const QString refused = ordersRefusal(choices); !refused.isEmpty()) {
        dialogs.ShowWarning(refused);
        return false;
    }
    if (!dialogs.AskYesNo(choices.keepOrders
                              ? QStringLiteral("系统数据重建将删除除订单以外的所有单据和明细帐，确定吗？")
                              : QStringLiteral("系统数据重建将删除所有单据和明细帐，确定吗？")))
        return false;
    // The rebuild empties the closed months too, so the closing date goes
    // with them, and only when the operator agrees.
    const QDate closingDate = readBusinessControls(data.cntRemote()).closingDate;
    if (closingDate.isValid() &&
        !dialogs.AskYesNo(
            QStringLiteral("已设置关帐日期（%1），重建将删除关帐日期之前的单据并清除关帐日期，确定吗？")
                .arg(closingDate.toString(QStringLiteral("yyyy-MM-dd")))))
        return false;
    const bool server = !data.dataLink().isEmbedded();
    if (server) {
        // Postings of other workstations would race the deletes.
        const QString busy = serverSessionsRefusal(data.cntRemote());
        if (!busy.isEmpty()) {
            dialogs.ShowWarning(stepMessage(kRebuild, StepResult::refused(busy)));
            return false;
        }
    }
    QString backup;
    try {
        // Where the automatic backups go: the program folder of an
        // installation is read-only.
        BackupController controller(data, dialogs);
        const QString folder = controller.safetyFolder();
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("无法建立备份文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
        backup = controller.safetyBackup(folder);
    } catch (const Error& e) {
        dialogs.ShowWarning(QStringLiteral("无法先备份当前数据，没有重建：%1").arg(e.message()));
        return false;
    }

    QStringList statements = {
        "DELETE FROM CKMXZ",
        "DELETE FROM YingShouZKMXZ",
        "DELETE FROM YingFuZKMXZ",
        "DELETE FROM ShouFuKBill",
        "UPDATE goods SET StockSum = 0",
        "UPDATE goods SET AvgPrice = 0",
        "UPDATE DanWei SET CloseDate = NULL",
    };
    // Every stored sum counts posted bills or ledger rows, which all go (an
    // order kept is never posted into them).
    for (const schema::SumSource& s : schema::sumSources())
        statements << "DELETE FROM " + s.table;
    if (choices.keepOrders) {
        // A bill number begins with its type. The bills that executed the
        // orders go, and with them the links and the executed quantities.
        const QString notOrder = QStringLiteral(" WHERE substr(BillNo,1,2) NOT IN (%1)").arg(orderTypes());
        statements << "DELETE FROM CRBillD" + notOrder << "DELETE FROM CRBillM" + notOrder
                   << "UPDATE CRBillD SET ExecQty = 0, OrderLine_ID = NULL";
    } else {
        statements << "DELETE FROM CRBillD"
                   << "DELETE FROM CRBillM";
    }
    if (!choices.keepCustomers || !choices.keepGoods)
        statements << "DELETE FROM CustPrice";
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
    try {
        Transaction tx(data.cntRemote());
        if (server)
            lockRebuiltTables(data.cntRemote(), statements);
        for (const QString& statement : std::as_const(statements))
            runSql(data.cntRemote(), statement);
        tx.commit();
    } catch (const Error& e) {
        dialogs.ShowWarning(stepMessage(kRebuild, StepResult::failed(e.message())));
        return false;
    }
    for (LookupTable table : std::as_const(changed))
        data.lookups().markChanged(table);
    dialogs.ShowInfo(
        QStringLiteral("系统初始化完毕\n重建前的数据已备份为%1").arg(QDir::toNativeSeparators(backup)));
    return true;
}

} // namespace qv
