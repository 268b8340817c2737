/*
 * Builds the report definition of the sales or purchase bill search over CRBillM. setPostingChoice
 * then sets the statement's tail: a posting condition, if any, followed by a fixed order. The
 * remaining helpers run the opening list of today's bills without disturbing the operator's
 * settings, decide from a bill number's type whether a row opens a bill, and route the
 * controller's statements to a given connection.
 */
#include "reports/documentsearch.h"

#include "core/sql.h"
#include "reports/interruptiblequery.h"

#include <QSqlQuery>

namespace qv {

namespace {

// Columns built here never total; the lookup defaults to the stock table.
ReportColumn column(const QString& field, const QString& caption, int chars, CellFormat format,
                    Compute compute = Compute::None, const QString& from = {},
                    LookupTable lookup = LookupTable::Stock) {
    return {{field, caption, chars, format}, compute, from, lookup, Total::None};
}

const QString kOrder = QStringLiteral(" ORDER BY MakeDate, BillNo");

} // namespace

ReportDef documentSearchDef(bool sales) {
    ReportDef d;
    d.key = sales ? kSalesSearchKey : kPurchaseSearchKey;
    d.caption = sales ? QStringLiteral("销 售 发 货 和 退 货 单 查 询")
                      : QStringLiteral("采 购 进 货 和 退 货 单 查 询");
    d.runCaption = QStringLiteral("查询");
    d.kind = ReportKind::List;
    const QString first = sales ? QStringLiteral("FH") : QStringLiteral("CG");
    const QString returns = sales ? QStringLiteral("XT") : QStringLiteral("CT");
    // The first choice, "全部", holds both types, and searchOpensBill reads exactly that entry, so
    // receipts or deliveries and returns all open their bills.
    d.choices = {{QStringLiteral("全部"), {first, returns}},
                 {sales ? QStringLiteral("发货") : QStringLiteral("进货"), {first}},
                 {QStringLiteral("退货"), {returns}}};
    d.dateFilter = true;
    const LookupTable partner = sales ? LookupTable::Cust : LookupTable::Supplier;
    d.filters = {
        {sales ? QStringLiteral("仓     库") : QStringLiteral("仓    库"), QStringLiteral("Stock_no"),
         PickKind::Stock, QStringLiteral("stock_no"), LookupTable::Stock, QStringLiteral("仓库："),
         QStringLiteral("StockName")},
        {sales ? QStringLiteral("客    户") : QStringLiteral("供 应 商"), QStringLiteral("Cust_No"),
         sales ? PickKind::Cust : PickKind::Supplier, QStringLiteral("Cust_No"), partner,
         sales ? QStringLiteral("客户：") : QStringLiteral("供应商："), QStringLiteral("PartnerName")},
    };
    d.select = QStringLiteral("SELECT * FROM CRBillM");
    d.columns = {
        column(QStringLiteral("PostFlag"), QStringLiteral("单据状态"), 8, CellFormat::Text),
        column(QStringLiteral("BillNo"), QStringLiteral("单据号"), 20, CellFormat::Text),
        column(QStringLiteral("MakeDate"), QStringLiteral("制单日期"), 10, CellFormat::Date),
        column(QStringLiteral("Stock_name"), QStringLiteral("仓         库"), 14, CellFormat::Text,
               Compute::Name, QStringLiteral("Stock_no"), LookupTable::Stock),
        column(QStringLiteral("Cust_Name"), sales ? QStringLiteral("客户") : QStringLiteral("供应商"), 22,
               CellFormat::Text, Compute::Name, QStringLiteral("Cust_No"), partner),
        column(QStringLiteral("PostDate"), QStringLiteral("记帐日期"), 10, CellFormat::Date),
    };
    d.gridFields = QStringList{"PostFlag", "BillNo", "MakeDate", "Stock_name", "Cust_Name", "PostDate"};
    // The default is All, whose tail is only the order.
    setPostingChoice(d, PostingChoice::All);
    return d;
}

void setPostingChoice(ReportDef& def, PostingChoice choice) {
    // Bills of one day follow each other by number, so a list reads the same
    // at every run.
    switch (choice) {
    case PostingChoice::All:
        // Unposted, for example, gives " AND PostFlag = '未记帐' ORDER BY MakeDate, BillNo".
        def.tail = kOrder;
        break;
    case PostingChoice::Unposted:
        def.tail = QStringLiteral(" AND PostFlag = '未记帐'") + kOrder;
        break;
    case PostingChoice::Posted:
        def.tail = QStringLiteral(" AND PostFlag = '已记帐'") + kOrder;
        break;
    }
}

// Saves the choice, the date box, the period and each filter's tick, then runs with no filters,
// the single first type and today's date only. restore puts everything back whether the run
// succeeds or throws, and the exception is rethrown.
void listTodaysBills(ReportController& search, const QDate& today) {
    const bool dated = search.dateChecked();
    // The period as the operator left it: today stays "今天", not the fixed
    // date it is on this day, or the window would open on it tomorrow.
    const Period period = search.period();
    const int choice = search.choice();
    QList<bool> ticked;
    for (int i = 0; i < search.def().filters.size(); ++i) {
        ticked << search.filterChecked(i);
        search.setFilterChecked(i, false);
    }
    // Index 1 is the second choice: the first type alone (发货 or 进货).
    search.setChoice(1);
    search.setDateChecked(true);
    search.setDateRange(today, today);
    auto restore = [&] {
        search.setChoice(choice);
        search.setDateChecked(dated);
        search.setPeriod(period);
        for (int i = 0; i < ticked.size(); ++i)
            search.setFilterChecked(i, ticked[i]);
    };
    try {
        search.run();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// The type is the first two characters of the bill number; for example, "XT…" with the sales
// definition is in {FH, XT} and opens. A definition without choices opens nothing.
bool searchOpensBill(const ReportDef& def, const QString& billNo) {
    return !def.choices.isEmpty() && def.choices.first().billTypes.contains(billNo.left(2));
}

// Each statement runs on the connection's database with its parameters, and every row is fetched
// before the result is returned.
void runOnConnection(ReportController& controller, const OwnConnection& connection) {
    controller.setStatementRunner([&connection](const QString& sql, const SqlParams& params) {
        QSqlQuery query = runSql(connection.database(), sql, params);
        return fetchAll(query);
    });
}

} // namespace qv
