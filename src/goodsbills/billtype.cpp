/*
 * Builds the fixed list of goods bill types once and answers lookups on it by prefix or window
 * key. Column lists come from shared builders: the four goods columns first, then each family's
 * figures. Several types start as a copy of a sibling and override some fields, so anything not
 * overwritten is inherited. The posting and printing members look up the posting engine's rule and
 * the shared type facts by prefix, and throw logic_error when none exists. LineColumn converts
 * quantities and prices between base units and the line's unit.
 */
#include "goodsbills/billtype.h"

#include "core/lookups.h"
#include "picks/searchfilters.h"
#include "posting/goodsbillrules.h"

#include <stdexcept>

namespace qv {

namespace {

using K = LineColumnKind;

// The four columns every grid starts with.
QList<LineColumn> goodsColumns() {
    // Each entry is caption, CRBillD field, width in characters, editable, kind. Only the goods
    // code and the unit are typed here.
    return {
        {"货品编码", "Goods_no", 10, true, K::GoodsCode},
        {"货品名称", "Goods_name", 40, false, K::GoodsName},
        {"规格", "UnitSpec", 10, false, K::UnitSpec},
        {"单位", "LineUnit", 6, true, K::LineUnit},
    };
}

const LineColumn kQty{"数量", "Qty", 10, true, K::Quantity};
const LineColumn kAmount{"金额", "Amt", 10, false, K::Amount};
const LineColumn kRemark{"备注", "Remark", 20, true, K::Remark};

// Example: with a discount this gives nine columns (goods four, Qty, Price, ZheKou, Amt, Remark);
// without one, eight.
QList<LineColumn> tradeColumns(bool discount) {
    QList<LineColumn> columns = goodsColumns();
    columns << kQty << LineColumn{"单价", "Price", 10, true, K::Price};
    if (discount)
        columns << LineColumn{"折扣", "ZheKou", 4, true, K::Discount};
    columns << kAmount << kRemark;
    return columns;
}

// Only RK passes true. LL, TL and DB show the cost read-only.
QList<LineColumn> costColumns(bool costEditable) {
    return goodsColumns() << kQty << LineColumn{"成本价", "AvgPrice", 10, costEditable, K::Price} << kAmount
                          << kRemark;
}

// Qty holds the computed difference here and is not editable.
QList<LineColumn> stockTakingColumns() {
    return goodsColumns() << LineColumn{"实际", "ShiJiQty", 10, true, K::Quantity}
                          << LineColumn{"帐面", "ZhangMianQty", 10, true, K::Quantity}
                          << LineColumn{"盈亏数量", "Qty", 10, false, K::Difference}
                          << LineColumn{"成本价", "AvgPrice", 10, false, K::Price} << kAmount << kRemark;
}

QList<LineColumn> priceAdjustColumns() {
    // A new cost is per base unit: no other unit to enter it in.
    QList<LineColumn> columns = goodsColumns();
    // The unit column is replaced by the read-only base unit name, so hasLineUnits is false for
    // TJ. The new price is kept in the Qty field.
    columns.last() = {"单位", "Unit_name", 6, false, K::UnitName};
    return columns << LineColumn{"原加权价", "AvgPrice", 10, false, K::Price}
                   << LineColumn{"新加权价", "Qty", 10, true, K::Price} << kRemark;
}

// The trade columns with what an order line adds: its due date and what
// receipts or deliveries executed of it.
QList<LineColumn> orderColumns(bool discount) {
    // Each insert goes before the last column, Remark, giving Amt, DueDate, ExecQty, OpenQty,
    // Remark at the end.
    QList<LineColumn> columns = tradeColumns(discount);
    columns.insert(columns.size() - 1, {"交货日期", "DueDate", 10, true, K::DueDate});
    columns.insert(columns.size() - 1, {"已执行数量", "ExecQty", 10, false, K::Quantity});
    columns.insert(columns.size() - 1, {"未执行数量", "OpenQty", 10, false, K::OpenQty});
    return columns;
}

// The same four captions in the order of PostingCaptions: button, undo button, date field, person
// field.
PostingCaptions approvalCaptions() {
    return {QStringLiteral("审核"), QStringLiteral("取消审核"), QStringLiteral("审核日期"),
            QStringLiteral("审核人")};
}

// Types are appended in menu order. Copies inherit everything not reset: CT keeps CG's partner,
// salesman and columns; XT keeps FH's discount columns and missing-partner text. CD and XD replace
// the columns with order columns. PD and TJ set no queryWindowKey, and TJ sets no warehouse or
// partner label. The lambdas capture nothing, so they convert to the plain function pointer
// `search`.
QList<BillType> makeTypes() {
    QList<BillType> types;

    BillType cg;
    cg.prefix = "CG";
    cg.windowKey = "TFrmCGJHBill";
    cg.queryWindowKey = "TFrmCGJHBillCX";
    cg.title = "采 购 进 货 单";
    cg.warehouseLabel = "收货仓库";
    cg.partnerLabel = "供 应 商";
    cg.partnerMissingText = "供应商不能为空！";
    cg.hasSalesman = true;
    cg.columns = tradeColumns(false);
    cg.search = [](SearchFilters& f) { return f.BuildPurchaseBillFilter("CGJH"); };
    types << cg;

    BillType ct = cg;
    ct.prefix = "CT";
    ct.windowKey = "TFrmCGTHBill";
    ct.queryWindowKey = "TFrmCGTHBillCX";
    ct.title = "采 购 退 货 单";
    ct.warehouseLabel = "出货仓库";
    ct.search = [](SearchFilters& f) { return f.BuildPurchaseBillFilter("CGTH"); };
    types << ct;

    BillType fh;
    fh.prefix = "FH";
    fh.windowKey = "TFrmXSFHBill";
    fh.queryWindowKey = "TFrmXSFHBillCX";
    fh.title = "销 售 发 货 单";
    fh.warehouseLabel = "出货仓库";
    fh.partnerLabel = "客  户";
    fh.partnerMissingText = "客户不能为空！";
    fh.hasSalesman = true;
    fh.hasDeliveryFields = true;
    fh.columns = tradeColumns(true);
    fh.search = [](SearchFilters& f) { return f.BuildSalesBillFilter("XSFH"); };
    types << fh;

    BillType xt = fh;
    xt.prefix = "XT";
    xt.windowKey = "TFrmXSTHBill";
    xt.queryWindowKey = "TFrmXSTHBillCX";
    xt.title = "销 售 退 货 单";
    xt.warehouseLabel = "退入仓库";
    xt.partnerLabel = "客    户";
    xt.hasDeliveryFields = false;
    xt.search = [](SearchFilters& f) { return f.BuildSalesBillFilter("XSTH"); };
    types << xt;

    BillType ll;
    ll.prefix = "LL";
    ll.windowKey = "TFrmLLBill";
    ll.queryWindowKey = "TFrmLLBillCX";
    ll.title = "   领 料 单";
    ll.warehouseLabel = "领料仓库";
    ll.partnerLabel = "领 料 人";
    ll.partnerMissingText = "领料人不能为空！";
    ll.columns = costColumns(false);
    ll.search = [](SearchFilters& f) { return f.BuildRequisitionBillFilter("LLBill"); };
    types << ll;

    BillType tl = ll;
    tl.prefix = "TL";
    tl.windowKey = "TFrmTLBill";
    tl.queryWindowKey = "TFrmTLBillCX";
    tl.title = "   退 料 单";
    tl.warehouseLabel = "退料仓库";
    tl.partnerLabel = "退 料 人";
    tl.partnerMissingText = "退料人不能为空！";
    tl.search = [](SearchFilters& f) { return f.BuildRequisitionBillFilter("TLBill"); };
    types << tl;

    BillType rk;
    rk.prefix = "RK";
    rk.windowKey = "TFrmRKBill";
    rk.queryWindowKey = "TFrmRKBillCX";
    rk.title = "产 品 进 仓 单";
    rk.warehouseLabel = "仓    库";
    rk.columns = costColumns(true);
    rk.search = [](SearchFilters& f) { return f.BuildInStockBillFilter("RKBill"); };
    types << rk;

    BillType db;
    db.prefix = "DB";
    db.windowKey = "TFrmDBBill";
    db.queryWindowKey = "TFrmDBBillCX";
    db.title = "仓 库 调 拨 单";
    db.warehouseLabel = "调出仓库";
    db.partnerLabel = "调入仓库";
    db.partnerMissingText = "调入仓库不能为空！";
    db.columns = costColumns(false);
    db.search = [](SearchFilters& f) { return f.BuildTransferBillFilter(); };
    types << db;

    BillType pd;
    pd.prefix = "PD";
    pd.windowKey = "TFrmCKPDBill";
    pd.title = "仓 库 盘 点 单";
    pd.warehouseLabel = "盘点仓库";
    pd.columns = stockTakingColumns();
    pd.filler = LineFiller::StockQtyAndAvgPrice;
    pd.repeatScan = RepeatScan::AddOneToCounted;
    pd.search = [](SearchFilters& f) { return f.BuildStockTakingBillFilter(); };
    types << pd;

    BillType tj;
    tj.prefix = "TJ";
    tj.windowKey = "TFrmHPTJBill";
    tj.title = "货 品 调 价 单";
    tj.columns = priceAdjustColumns();
    tj.repeatScan = RepeatScan::SelectLine;
    tj.showsAmountInWords = false;
    tj.search = [](SearchFilters& f) { return f.BuildPriceAdjustBillFilter(); };
    types << tj;

    BillType cd = cg;
    cd.prefix = "CD";
    cd.windowKey = "TFrmCGDDBill";
    cd.queryWindowKey = "TFrmCGDDBillCX";
    cd.title = "采 购 订 单";
    cd.hasDueDate = true;
    cd.captions = approvalCaptions();
    cd.columns = orderColumns(false);
    cd.search = [](SearchFilters& f) { return f.BuildOrderFilter("CD"); };
    types << cd;

    BillType xd = fh;
    xd.prefix = "XD";
    xd.windowKey = "TFrmXSDDBill";
    xd.queryWindowKey = "TFrmXSDDBillCX";
    xd.title = "销 售 订 单";
    xd.hasDeliveryFields = false;
    xd.hasDueDate = true;
    xd.captions = approvalCaptions();
    xd.columns = orderColumns(true);
    xd.search = [](SearchFilters& f) { return f.BuildOrderFilter("XD"); };
    types << xd;

    return types;
}

} // namespace

// Looked up on every call, with nothing cached.
const GoodsBillPosting& BillType::posting() const {
    const GoodsBillPosting* rule = goodsBillPosting(prefix);
    if (!rule)
        throw std::logic_error("no posting rule for bill type " + prefix.toStdString());
    return *rule;
}

bool BillType::canUnpost() const {
    return posting().canUnpost;
}

bool BillType::checksLedgerBeforePosting() const {
    return posting().checksLedgerBeforePosting;
}

const BillTypeFacts& BillType::facts() const {
    const BillTypeFacts* facts = billTypeFactsOf(prefix);
    if (!facts)
        throw std::logic_error("no facts for bill type " + prefix.toStdString());
    return *facts;
}

QString BillType::templateName() const {
    return facts().templateName;
}

// Warehouse and None both fall through to the warehouse count.
int BillType::linesPerPage(const MainValues& values) const {
    switch (facts().printCount) {
    case PrintCount::Delivery:
        return values.DeliveryPrintCount;
    case PrintCount::Purchase:
        return values.PurchasePrintCount;
    case PrintCount::Warehouse:
    case PrintCount::None:
        break;
    }
    return values.WarehousePrintCount;
}

QString BillType::partnerName(Lookups& lookups, const QString& code) const {
    // partner() yields PartnerKind::None for a type without a partner label.
    return qv::partnerName(lookups, partner(), code);
}

// The match ignores case, and the first matching column wins.
int BillType::columnOf(const QString& field) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QList<BillType>& billTypes() {
    // Built on first use and never changed afterwards, so pointers returned by the lookups below
    // stay valid.
    static const QList<BillType> types = makeTypes();
    return types;
}

const BillType* billTypeByPrefix(const QString& prefix) {
    for (const BillType& type : billTypes())
        if (type.prefix == prefix)
            return &type;
    return nullptr;
}

const BillType* billTypeByWindowKey(const QString& key) {
    for (const BillType& type : billTypes())
        if (type.windowKey == key || (type.hasQueryWindow() && type.queryWindowKey == key))
            return &type;
    return nullptr;
}

namespace {

// The kinds whose values count goods, so they scale with the unit.
bool inUnits(LineColumnKind kind) {
    using K = LineColumnKind;
    return kind == K::Quantity || kind == K::Difference || kind == K::OpenQty;
}

} // namespace

// Example with factor 12: a stored Qty of 24 shows as 2, a stored Price of 1.5 per base unit shows
// as 18, and an Amount is unchanged. A factor of 1 or less than or equal to 0 changes nothing.
double LineColumn::shownFromStored(double stored, double factor) const {
    if (factor <= 0 || factor == 1)
        return stored;
    if (inUnits(kind))
        return stored / factor;
    return kind == LineColumnKind::Price ? stored * factor : stored;
}

// The inverse of shownFromStored: with factor 12, a typed 2 is stored as 24 and a typed price of
// 18 as 1.5.
double LineColumn::storedFromShown(double shown, double factor) const {
    if (factor <= 0 || factor == 1)
        return shown;
    if (inUnits(kind))
        return shown * factor;
    return kind == LineColumnKind::Price ? shown / factor : shown;
}

} // namespace qv
