/*
 * Holds the fixed navigation tables: the menu titles, every menu entry with its right column, open
 * check and window key, and the side-bar groups, whose buttons point at entries by caption. Each
 * table is built on first use into a function-local static and returned by reference. Pointers
 * handed out by the lookups therefore stay valid for the rest of the program. The lookups are
 * linear scans that return the first match.
 */
#include "mainwindow/navigation.h"

namespace qv {

namespace {

// The spaces inside each title are part of it: the main window files an entry under the menu whose
// title equals its menu string exactly.
const QString kPurchase = QStringLiteral("【采 购 管 理 】");
const QString kSales = QStringLiteral("【销 售 管 理 】");
const QString kStock = QStringLiteral("【 仓 库 管 理 】");
const QString kMasterData = QStringLiteral("【 基 础 资 料 】");
const QString kSystem = QStringLiteral("【 系 统 管 理 】");
const QString kHelp = QStringLiteral("【 帮 助 】");

// Builds an OpenWindow entry. openCheck decides whether running the entry while it is disabled is
// refused with a warning.
NavEntry open(const QString& menu, const QString& caption, const QString& right, bool openCheck,
              const QString& window) {
    return {menu, caption, right, openCheck, EntryAction::OpenWindow, window};
}

// Commands have no right column, so rights never disable them and the open check never stops them.
NavEntry command(const QString& menu, const QString& caption, EntryAction action) {
    return {menu, caption, QString(), false, action, QString()};
}

// The caption "-" is what isSeparator tests. The empty window key can never be found, because
// entryByWindow rejects an empty key.
NavEntry separator(const QString& menu) {
    return {menu, QStringLiteral("-"), QString(), false, EntryAction::OpenWindow, QString()};
}

// The order here is the order shown in each menu. Several entries share one right column, for
// example N5 on six stock reports and DDZX on five order reports, while an empty right ("库存报警查询")
// is never disabled. Lookups return the first caption match, and the main window keys its actions
// by caption, so captions must stay unique among non-separators.
QList<NavEntry> buildEntries() {
    const QString& p = kPurchase;
    const QString& s = kSales;
    const QString& w = kStock;
    const QString& m = kMasterData;
    const QString& y = kSystem;
    return {
        open(p, "采购进货单", "N20", true, "TFrmCGJHBill"),
        open(p, "采购退货单", "N27", true, "TFrmCGTHBill"),
        open(p, "采购付款单", "N67", true, "TFrmFkBill"),
        open(p, "采购订单", "CGDD", true, "TFrmCGDDBill"),
        open(p, "补货建议", "BHJY", true, "TFrmBuHuo"),
        separator(p),
        open(p, "采购进货和退货单查询", "N61", true, "TFrmSearchCGJHTHD"),
        separator(p),
        open(p, "采购进、退货明细表", "CGJHMX", false, "TFrmCGJHMXB"),
        open(p, "采购付款明细表", "FKMX", false, "TFrmFKMXB"),
        separator(p),
        open(p, "采购进货统计汇总表", "N3", true, "TFrmCGJHHZTJB"),
        open(p, "采购退货统计汇总表", "N3", true, "TFrmCGTHHZTJB"),
        open(p, "采购付款统计汇总表", "N71", true, "TFrmFKBillHZTJB"),
        separator(p),
        open(p, "采购订单执行情况", "DDZX", true, "TFrmCGDDZXQK"),
        open(p, "未完成采购订单（按供应商）", "DDZX", true, "TFrmCGDDWWCHZ"),
        open(p, "未完成订单（按货品）", "DDZX", true, "TFrmDDWWCHP"),
        separator(p),
        open(p, "应付帐款汇总统计", "N73", true, "TFrmYFZKHZTJ"),
        open(p, "应付帐款帐龄分析", "N73", true, "TFrmYFZKZLFX"),
        open(p, "应付帐款明细帐", "N73", true, "TFrmYFZKMXZ"),
        open(p, "供应商对账单", "GYSDZD", true, "TFrmGYSDZD"),

        open(s, "销售发货单", "N21", true, "TFrmXSFHBill"),
        open(s, "销售退货单", "N28", true, "TFrmXSTHBill"),
        open(s, "销售收款单", "N50", true, "TFrmSkBill"),
        open(s, "销售订单", "XSDD", true, "TFrmXSDDBill"),
        open(s, "客户价格", "N46", true, "TFrmCustPrice"),
        separator(s),
        open(s, "销售发货和退货单查询", "N62", true, "TFrmSearchXSFHTHD"),
        separator(s),
        open(s, "销售发、退货明细表", "XSFHMX", false, "TFrmXSFHMXB"),
        open(s, "销售收款明细表", "SKMX", false, "TFrmSKMXB"),
        separator(s),
        open(s, "销售发货统计汇总表", "N4", true, "TFrmXSFHHZTJB"),
        open(s, "销售退货统计汇总表", "N4", true, "TFrmXSTHHZTJB"),
        open(s, "销售收款统计汇总表", "N72", true, "TFrmSKBillHZTJB"),
        separator(s),
        open(s, "销售订单执行情况", "DDZX", true, "TFrmXSDDZXQK"),
        open(s, "未完成销售订单（按客户）", "DDZX", true, "TFrmXSDDWWCHZ"),
        separator(s),
        open(s, "销售额分析", "N33", true, "TFrmXiaoShouEFX"),
        open(s, "毛利润分析", "N33", true, "TFrmLiRunFX"),
        separator(s),
        open(s, "应收帐款汇总统计", "N42", true, "TFrmYSZKHZTJ"),
        open(s, "应收帐款帐龄分析", "N42", true, "TFrmYSZKZLFX"),
        open(s, "应收帐款明细帐", "N42", true, "TFrmYSZKMXZ"),
        open(s, "客户对账单", "KHDZD", true, "TFrmKHDZD"),

        open(w, "领  料  单", "N501", true, "TFrmLLBill"),
        open(w, "退  料  单", "TLBill", true, "TFrmTLBill"),
        open(w, "产品进仓单", "N500", true, "TFrmRKBill"),
        open(w, "仓库调拨单", "N29", true, "TFrmDBBill"),
        open(w, "仓库盘点单", "N53", true, "TFrmCKPDBill"),
        open(w, "货品调价单", "N53", false, "TFrmHPTJBill"),
        separator(w),
        open(w, "领料单统计汇总表", "N5", true, "TFrmLLBillHZTJB"),
        open(w, "退料单统计汇总表", "N5", true, "TFrmTLBillHZTJB"),
        open(w, "仓库货品明细帐", "N5", true, "TFrmCKHPMXZ"),
        open(w, "产品进仓单统计汇总表", "N5", true, "TFrmRKBillHZTJB"),
        open(w, "调拨单统计汇总表", "N5", true, "TFrmDBHZTJB"),
        open(w, "仓库收发一缆表", "N5", false, "TFrmCKSFYLB"),
        separator(w),
        open(w, "货品成本价与仓库余额", "N39", true, "TFrmLedger"),
        open(w, "库存报警查询", "", false, "TFrmGoodsKCBJ"),

        open(m, "片区资料", "N45", true, "TFrmArea"),
        open(m, "客户档案资料", "N46", true, "TFrmCust"),
        open(m, "供应商档案资料", "N65", true, "TFrmGongYing"),
        separator(m),
        open(m, "货品类别资料", "N13", true, "TFrmGoodsType"),
        open(m, "计量单位资料", "N14", true, "TFrmUnit"),
        open(m, "货品资料", "N9", true, "TFrmGoods"),
        separator(m),
        open(m, "业务员资料", "N54", true, "TFrmYeWuYuan"),
        open(m, "公司员工资料", "YuanGong", true, "TFrmYuanGong"),
        separator(m),
        open(m, "仓库资料", "N10", true, "TFrmStock"),
        separator(m),
        open(m, "收付款方式", "N66", true, "TFrmSFkCode"),
        separator(m),
        // Each kind is guarded by its master window's right inside the window.
        open(m, "Excel数据导入", "", false, "TFrmImport"),

        open(y, "操作员及权限", "N7", true, "TFrmUsers"),
        command(y, "操作员密码设置", EntryAction::ChangePassword),
        separator(y),
        open(y, "数据库备份与恢复", "N37", true, "TFrmBackup"),
        open(y, "数据库的压缩与修复", "N78", true, "CompactAndRepair"),
        separator(y),
        open(y, "数据一致性校验", "N55", true, "TFrmDataCheck"),
        open(y, "系统数据重建", "N19", true, "TFrmRebuild"),
        open(y, "系统维护工具", "N82", false, "TFrmTools"),
        separator(y),
        open(y, "系统选项设置", "N12", true, "TFrmDanWei"),
        open(y, "应收帐款初始化", "N51", true, "TFrmYSZKCSH"),
        open(y, "应付帐款初始化", "N69", true, "TFrmYFZKCSH"),

        command(kHelp, "帮    助", EntryAction::Help),
        command(kHelp, "Quorvel进销存网站", EntryAction::WebSite),
        command(kHelp, "电子邮件", EntryAction::Mail),
        command(kHelp, "关于...", EntryAction::About),
    };
}

// Each button's last field must equal a menu caption exactly, internal spaces included ("领  料
// 单"), because the main window resolves it with entryByCaption. Positions are pixels in the client
// area for 140-pixel-wide buttons: purchase buttons at 80, 250 and 410 end at 220, 390 and 550,
// leaving gaps of 30 and 20. "退出系统" has no buttons and only sets exits.
QList<SideItem> buildSideBar() {
    return {
        {"采购管理",
         {{"采购进货单", 80, 80, "采购进货单"},
          {"采购退货单", 250, 80, "采购退货单"},
          {"采购付款单", 410, 80, "采购付款单"},
          {"采购进货单汇总", 80, 200, "采购进货统计汇总表"},
          {"采购退货单汇总", 250, 200, "采购退货统计汇总表"},
          {"采购付款单汇总", 410, 200, "采购付款统计汇总表"},
          {"采购单查询", 80, 320, "采购进货和退货单查询"},
          {"应付帐款汇总", 250, 320, "应付帐款汇总统计"},
          {"应付帐款明细帐", 410, 320, "应付帐款明细帐"}},
         false},
        {"销售管理",
         {{"销售发货单", 30, 80, "销售发货单"},
          {"销售退货单", 190, 80, "销售退货单"},
          {"销售收款单", 360, 80, "销售收款单"},
          {"销售发货单汇总", 30, 200, "销售发货统计汇总表"},
          {"销售退货单汇总", 190, 200, "销售退货统计汇总表"},
          {"销售收款单汇总", 360, 200, "销售收款统计汇总表"},
          {"销售额分析", 520, 200, "销售额分析"},
          {"销售单查询", 30, 320, "销售发货和退货单查询"},
          {"应收帐款汇总", 190, 320, "应收帐款汇总统计"},
          {"应收帐款明细帐", 360, 320, "应收帐款明细帐"},
          {"毛利润分析", 520, 320, "毛利润分析"}},
         false},
        {"仓库管理",
         {{"领料单", 100, 30, "领  料  单"},
          {"退料单", 300, 30, "退  料  单"},
          {"产品进仓单", 30, 130, "产品进仓单"},
          {"仓库调拨单", 190, 130, "仓库调拨单"},
          {"仓库盘点单", 360, 130, "仓库盘点单"},
          {"领料单汇总", 30, 230, "领料单统计汇总表"},
          {"退料单汇总", 190, 230, "退料单统计汇总表"},
          {"产品进仓单汇总", 360, 230, "产品进仓单统计汇总表"},
          {"仓库调拨单汇总", 30, 330, "调拨单统计汇总表"},
          {"仓库货品明细帐", 190, 330, "仓库货品明细帐"},
          {"成本价与仓库余额", 360, 330, "货品成本价与仓库余额"}},
         false},
        {"退出系统", {}, true},
    };
}

} // namespace

const QList<QString>& menuTitles() {
    // Menu-bar order; each entry's menu string must be one of these titles.
    static const QList<QString> titles = {kPurchase, kSales, kStock, kMasterData, kSystem, kHelp};
    return titles;
}

const QList<NavEntry>& navigationEntries() {
    // A function-local static is initialised once, even with concurrent first calls, so
    // buildEntries runs a single time.
    static const QList<NavEntry> entries = buildEntries();
    return entries;
}

// Separators are skipped, so looking up "-" gives nullptr rather than the first separator.
const NavEntry* entryByCaption(const QString& caption) {
    for (const NavEntry& e : navigationEntries())
        if (!e.isSeparator() && e.caption == caption)
            return &e;
    return nullptr;
}

// An empty key gives nullptr, which keeps commands and separators (both with empty window keys)
// from ever matching. Window keys are unique in the table, so the first match is the only one.
const NavEntry* entryByWindow(const QString& window) {
    for (const NavEntry& e : navigationEntries())
        if (!window.isEmpty() && e.window == window)
            return &e;
    return nullptr;
}

const QList<SideItem>& sideBarItems() {
    static const QList<SideItem> items = buildSideBar();
    return items;
}

} // namespace qv
