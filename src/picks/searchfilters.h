#pragma once

#include "core/sqlcondition.h"

#include <QList>
#include <QString>

namespace qv {

class Picks;

// A bill filter: which bills of which type, through which dialog.
struct BillFilterMember {
    QString argument;    // what the bill window passes ("CGJH"), empty for one-type filters
    QString typeCode;    // first two letters of the bill number
    QString dialogName;  // the bill search design
    QString title;       // the dialog's title for this type
    QString personLabel; // requisition filters: the label of the person condition
    bool enableSalesman = false;
    QString table; // the table the caller lists: CRBillM or ShouFuKBill
};

const QList<BillFilterMember>& billFilterMembers();

// One box of a list search dialog.
struct ListSearchField {
    QString label;
    QString column;
    QString text;
};

// The state of a list search dialog ("请输入查询条件").
struct ListSearchForm {
    QString dialogName;
    QString title;
    QList<ListSearchField> fields;
    QString order;

    // Of the boxes that are not blank after trimming, the last one decides:
    // " WHERE <its column> contains <its text> ORDER BY ..."; all blank: an
    // empty clause.
    SqlCondition clause() const;
};

// The searches behind "查找": each shows its dialog and returns the condition
// with which the caller reloads its list.
class SearchFilters {
public:
    explicit SearchFilters(Picks& picks) : picks_(picks) {}

    // Bill filters: the caller runs
    //     runSql(db, "SELECT * FROM CRBillM", condition, " ORDER BY BillNo")
    // (money bills: ShouFuKBill). The condition always selects the bill type,
    // so a cancelled dialog lists every bill of the type.
    SqlCondition BuildPurchaseBillFilter(const QString& kind);    // "CGJH" or "CGTH"
    SqlCondition BuildSalesBillFilter(const QString& kind);       // "XSFH" or "XSTH"
    SqlCondition BuildRequisitionBillFilter(const QString& kind); // "LLBill" or "TLBill"
    SqlCondition BuildInStockBillFilter(const QString& kind = QStringLiteral("RKBill"));
    SqlCondition BuildTransferBillFilter();
    SqlCondition BuildStockTakingBillFilter();
    SqlCondition BuildPriceAdjustBillFilter();
    SqlCondition BuildReceiptBillFilter();
    SqlCondition BuildPaymentBillFilter();
    SqlCondition BuildOrderFilter(const QString& typeCode); // "CD" or "XD"

    // Master-list searches: a clause the caller appends to "SELECT * FROM"
    // its table (Cust, GongYing, goods). Cancel returns previous unchanged.
    SqlCondition BuildCustSearchClause(const SqlCondition& previous);
    SqlCondition BuildSupplierSearchClause(const SqlCondition& previous);
    SqlCondition BuildGoodsSearchClause(const SqlCondition& previous);

    SqlCondition billFilter(const BillFilterMember& member);

    // The list search forms, empty.
    static ListSearchForm custSearchForm();
    static ListSearchForm supplierSearchForm();
    static ListSearchForm goodsSearchForm();

private:
    SqlCondition billFilter(const QString& dialogName, const QString& argument);
    SqlCondition listSearch(ListSearchForm form, const SqlCondition& previous);

    Picks& picks_;
};

} // namespace qv
