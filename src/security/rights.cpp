/*
 * Holds the fixed table of rights, each row headed by the Users column that grants it and followed
 * by its names, its tab and the menu entries it governs. OperatorRights::load reads which of those
 * columns are granted for one operator. disabledMenuEntries joins the table and the grants into
 * the list of entries an operator lacks the right for.
 */
#include "security/rights.h"

#include "core/schema.h"
#include "core/sql.h"

#include <QSqlRecord>

namespace qv {

namespace {

// Tab names, in the order rightsTabs() returns them.
const QString kBills = QStringLiteral("填制业务单据");
const QString kReports = QStringLiteral("统计报表和帐薄");
const QString kMasterData = QStringLiteral("基础资料维护");
const QString kSystem = QStringLiteral("系统管理");
const QString kQueries = QStringLiteral("单据查询");

QList<RightDef> buildRights() {
    // A row may carry an empty second list (JIzhang, N81, N63) or an empty tab (N7). The two
    // figure rights, ViewCost and ViewPurchasePrice, carry one further list each.
    return {
        {"N20", {"采购进货单"}, kBills, {"采购进货单"}},
        {"N27", {"采购退货单"}, kBills, {"采购退货单"}},
        {"N67", {"采购付款单"}, kBills, {"采购付款单"}},
        {"N21", {"销售发货单"}, kBills, {"销售发货单"}},
        {"N28", {"销售退货单"}, kBills, {"销售退货单"}},
        {"N50", {"销售收款单"}, kBills, {"销售收款单"}},
        {"N501", {"领料单"}, kBills, {"领  料  单"}},
        {"TLBill", {"退料单"}, kBills, {"退  料  单"}},
        {"N500", {"产品进仓单"}, kBills, {"产品进仓单"}},
        {"N29", {"仓库调拨单"}, kBills, {"仓库调拨单"}},
        {"N53", {"仓库盘点单", "货品调价单"}, kBills, {"仓库盘点单", "货品调价单"}},
        {"JIzhang", {"单据记帐"}, kBills, {}},
        {"N81", {"单据取消记帐"}, kBills, {}},
        {"N3", {"采购进货与退货统计"}, kReports, {"采购进货统计汇总表", "采购退货统计汇总表"}},
        {"N4", {"销售发货与退货统计"}, kReports, {"销售发货统计汇总表", "销售退货统计汇总表"}},
        {"N71", {"采购付款汇总统计"}, kReports, {"采购付款统计汇总表"}},
        {"N72", {"销售收款汇总统计"}, kReports, {"销售收款统计汇总表"}},
        {"N33", {"销售分析"}, kReports, {"销售额分析", "毛利润分析"}},
        {"N5",
         {"仓库报表查询"},
         kReports,
         {"领料单统计汇总表", "退料单统计汇总表", "仓库货品明细帐", "产品进仓单统计汇总表",
          "调拨单统计汇总表", "仓库收发一缆表"}},
        {"N39", {"货品成本单价仓库余额"}, kReports, {"货品成本价与仓库余额"}},
        {"N42", {"应收帐款查询"}, kReports, {"应收帐款汇总统计", "应收帐款帐龄分析", "应收帐款明细帐"}},
        {"N73", {"应付帐款查询"}, kReports, {"应付帐款汇总统计", "应付帐款帐龄分析", "应付帐款明细帐"}},
        {"XSFHMX", {"销售发货明细表"}, kReports, {"销售发、退货明细表"}},
        {"CGJHMX", {"采购进货明细表"}, kReports, {"采购进、退货明细表"}},
        {"SKMX", {"销售收款明细表"}, kReports, {"销售收款明细表"}},
        {"FKMX", {"采购付款明细表"}, kReports, {"采购付款明细表"}},
        {"N13", {"货品类别维护"}, kMasterData, {"货品类别资料"}},
        {"N14", {"货品单位编码"}, kMasterData, {"计量单位资料"}},
        {"N9", {"货品编码维护"}, kMasterData, {"货品资料"}},
        {"N45", {"片区编码维护"}, kMasterData, {"片区资料"}},
        // A customer's own prices are part of what is kept of the customer.
        {"N46", {"客户档案维护"}, kMasterData, {"客户档案资料", "客户价格"}},
        {"N65", {"供应商档案维护"}, kMasterData, {"供应商档案资料"}},
        {"N10", {"仓库编码维护"}, kMasterData, {"仓库资料"}},
        {"N54", {"业务员编码维护"}, kMasterData, {"业务员资料"}},
        {"YuanGong", {"员工编码维护"}, kMasterData, {"公司员工资料"}},
        {"N66", {"收付款方式编码"}, kMasterData, {"收付款方式"}},
        {"N37", {"数据备份与恢复"}, kSystem, {"数据库备份与恢复"}},
        {"N78", {"数据库的压缩与修复"}, kSystem, {"数据库的压缩与修复"}},
        {"N55", {"数据一致性校验"}, kSystem, {"数据一致性校验"}},
        {"N19", {"进销存系统数据重建"}, kSystem, {"系统数据重建"}},
        {"N82", {"系统维护工具"}, kSystem, {"系统维护工具"}},
        {"N12", {"系统选项设置"}, kSystem, {"系统选项设置"}},
        {"N51", {"应收帐款初始化"}, kSystem, {"应收帐款初始化"}},
        {"N69", {"应付帐款初始化"}, kSystem, {"应付帐款初始化"}},
        {"N61", {"采购进货和退货单查询"}, kQueries, {"采购进货和退货单查询"}},
        {"N62", {"销售发货和退货单查询"}, kQueries, {"销售发货和退货单查询"}},
        {"N63", {"仓库出库和入库单查询"}, kQueries, {}},
        {"N7", {}, QString(), {"操作员及权限"}},
        // Partner statements.
        {"KHDZD", {"客户对账单"}, kReports, {"客户对账单"}},
        {"GYSDZD", {"供应商对账单"}, kReports, {"供应商对账单"}},
        // Orders.
        {"CGDD", {"采购订单"}, kBills, {"采购订单"}},
        {"XSDD", {"销售订单"}, kBills, {"销售订单"}},
        {"DDZX",
         {"订单执行情况"},
         kReports,
         {"采购订单执行情况", "销售订单执行情况", "未完成采购订单（按供应商）", "未完成销售订单（按客户）",
          "未完成订单（按货品）"}},
        {"BHJY", {"补货建议"}, kBills, {"补货建议"}},
        // The figures that columnrights.h hides; these windows are nothing
        // but such figures: a bill at cost or at purchase price shows it in
        // every line, its total, its words and its print.
        {"ViewCost",
         {"查看成本和毛利"},
         kReports,
         {},
         {"领  料  单", "退  料  单", "产品进仓单", "仓库调拨单", "仓库盘点单", "货品调价单", "毛利润分析",
          "货品成本价与仓库余额"}},
        // A supplier's payables are its purchase bills' amounts, bill by bill.
        {"ViewPurchasePrice",
         {"查看进价"},
         kReports,
         {},
         {"采购进货单", "采购退货单", "采购进货和退货单查询", "应付帐款汇总统计", "应付帐款帐龄分析",
          "应付帐款明细帐", "供应商对账单", "采购订单"}},
    };
}

} // namespace

const QList<RightDef>& rightsTable() {
    // Built on the first call only. The language initialises a function-local static once even
    // with concurrent callers, and every call returns the same list.
    static const QList<RightDef> table = buildRights();
    return table;
}

const QStringList& rightsTabs() {
    static const QStringList tabs = {kBills, kReports, kMasterData, kSystem, kQueries};
    return tabs;
}

OperatorRights OperatorRights::load(const QSqlDatabase& db, const QString& operatorId) {
    OperatorRights rights;
    // Selects every column, so each rights column the schema names can be looked up in the record
    // by name.
    QSqlQuery row = runSql(db, "SELECT * FROM Users WHERE UserId = :id", {{"id", operatorId}});
    // An unknown operator gets rights with an empty grant map.
    if (!row.next())
        return rights;
    const QSqlRecord record = row.record();
    for (const QString& column : schema::rightsColumns()) {
        const int at = record.indexOf(column);
        // A column missing from this database, or NULL in the row, is left out of the map rather
        // than stored as false.
        if (at >= 0 && !row.isNull(at))
            rights.granted_.insert(column.toLower(), row.value(at).toBool());
    }
    return rights;
}

QStringList OperatorRights::disabledMenuEntries() const {
    QStringList entries;
    // Entries are not deduplicated: a name listed by two rights the operator lacks appears twice.
    for (const RightDef& right : rightsTable())
        if (!has(right.column))
            entries << right.menuEntries << right.alsoDisables;
    // The order follows the table, and within a row menuEntries come before alsoDisables.
    return entries;
}

} // namespace qv
