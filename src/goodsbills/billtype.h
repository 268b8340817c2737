#pragma once

#include "core/billtypes.h"
#include "core/mainvalues.h"
#include "core/sqlcondition.h"

#include <QList>
#include <QString>

namespace qv {

class Lookups;
class SearchFilters;
struct GoodsBillPosting;

// What a line column shows and how its cells are written.
enum class LineColumnKind {
    GoodsCode, // Goods_no, typed or picked
    GoodsName, // computed from the goods item
    UnitSpec,
    UnitName,   // the goods' base unit
    LineUnit,   // the unit the line is entered in (LineUnit, UnitFactor); base unit when empty
    Quantity,   // a stored number shown as typed (Qty, ShiJiQty, ZhangMianQty; TJ's new price)
    Price,      // a stored price, at least two decimals (Price, AvgPrice)
    Discount,   // ZheKou
    Difference, // stock-taking: ShiJiQty - ZhangMianQty, computed
    Amount,     // Amt, computed, two decimals with separators
    Remark,
    DueDate, // an order line's date, typed
    OpenQty, // an order line's Qty - ExecQty, computed
};

struct LineColumn {
    QString caption;
    QString field; // CRBillD column; for computed kinds the name the footer and print use
    int widthChars = 10;
    bool editable = false;
    LineColumnKind kind = LineColumnKind::Remark;

    // Quantities are stored in base units and prices per base unit; a line
    // entered in a larger unit shows and takes them in that unit.
    double shownFromStored(double stored, double factor) const;
    double storedFromShown(double shown, double factor) const;

    bool isNumber() const {
        return kind == LineColumnKind::Quantity || kind == LineColumnKind::Price ||
               kind == LineColumnKind::Discount;
    }
};

// How a line gets its figures when its goods code is set: from the goods
// table, or (stock-taking) from the balance row of the counted warehouse.
enum class LineFiller { GoodsPrices, StockQtyAndAvgPrice };

// What a barcode of goods already on the bill does.
enum class RepeatScan { AddOneToQty, AddOneToCounted, SelectLine };

// What the window calls posting and the one who posted: an order is approved
// (审核), not posted, though the command and its columns are the same.
struct PostingCaptions {
    QString post = QStringLiteral("记帐");       // the button
    QString unpost = QStringLiteral("取消记帐"); // the button
    QString date = QStringLiteral("记帐日期");   // the header field of PostDate
    QString by = QStringLiteral("记帐");         // the bottom field of PostMan
};

// One goods bill type: everything in which the ten bill windows differ,
// besides the facts every part of the program knows of the type.
struct BillType {
    QString prefix;         // "FH"
    QString windowKey;      // "TFrmXSFHBill"
    QString queryWindowKey; // "TFrmXSFHBillCX"; empty where there is no query window
    QString title;          // window and printed title, blanks included
    QString warehouseLabel; // empty: the type has no warehouse
    QString partnerLabel;   // empty: the type has no partner
    QString partnerMissingText; // 保存 with an empty partner
    bool hasSalesman = false;
    bool hasDeliveryFields = false; // SHAddress, the cash-sale tick and XSFHLX
    bool hasDueDate = false;        // the header's 交货日期, which new lines take
    PostingCaptions captions;
    QList<LineColumn> columns;
    LineFiller filler = LineFiller::GoodsPrices;
    RepeatScan repeatScan = RepeatScan::AddOneToQty;
    bool showsAmountInWords = true;
    // 查找: the type's bill filter.
    SqlCondition (*search)(SearchFilters& filters) = nullptr;

    bool hasWarehouse() const { return !warehouseLabel.isEmpty(); }
    const BillTypeFacts& facts() const;
    // Whom the header's Cust_No names, and so which pick chooses it; the
    // warehouse bills without a partner field name nobody.
    PartnerKind partner() const { return hasPartner() ? facts().partner : PartnerKind::None; }
    bool hasPartner() const { return !partnerLabel.isEmpty(); }
    bool hasQueryWindow() const { return !queryWindowKey.isEmpty(); }
    bool isOrder() const { return facts().isOrder; }
    // Posting rules are the posting engine's; the window asks them whether
    // the type checks the ledger before posting and whether it can be unposted.
    const GoodsBillPosting& posting() const;
    bool canUnpost() const;
    bool checksLedgerBeforePosting() const;
    QString templateName() const;
    int linesPerPage(const MainValues& values) const;
    // Name of the partner code in the table the type's Cust_No refers to.
    QString partnerName(Lookups& lookups, const QString& code) const;
    // The grid has a unit column: lines may be entered in further units.
    bool hasLineUnits() const { return columnOf(QStringLiteral("LineUnit")) >= 0; }
    // Index of the column of a field, -1 if the grid does not show it.
    int columnOf(const QString& field) const;
};

// The types in menu order: CG CT FH XT LL TL RK DB PD TJ, then the orders CD XD.
const QList<BillType>& billTypes();
// nullptr for an unknown prefix or key.
const BillType* billTypeByPrefix(const QString& prefix);
// A bill window key ("TFrmXSFHBill") or a query window key ("TFrmXSFHBillCX").
const BillType* billTypeByWindowKey(const QString& key);

} // namespace qv
