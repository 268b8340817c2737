/*
 * Tests the bill search filters. Each filter opens a search form through the scripted pick UI,
 * whose onBillSearch callback ticks boxes and enters codes as an operator would and returns
 * whether the dialog is confirmed. The resulting SqlCondition is compared as text with numbered
 * parameters. It is then run against seeded stock bills in CRBillM and money bills in ShouFuKBill,
 * so a condition must both read right and select the right bills.
 */
#include "core/clock.h"
#include "core/sql.h"
#include "core/sqlcondition.h"
#include "pick_fixtures.h"

namespace qv::test {
namespace {

class BillFiltersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // The date in the bill number is what counts, not MakeDate.
        const QString bill =
            "INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YeWuYuan_No, PostFlag, MakeDate) "
            "VALUES (:no, :stock, :cust, :man, :flag, :made)";
        struct Row {
            const char *no, *stock, *cust, *man, *flag;
        };
        // Every row has MakeDate 2026-01-09, which no case asks for, so a date filter can match
        // only through the number's date. K'01 checks that a code with a quote is bound as a
        // parameter.
        const Row rows[] = {
            {"FH20260105A0010001", "0001", "K'01", "0001", "未记帐"},
            {"FH20260106A0010001", "0002", "K002", "0002", "已记帐"},
            {"FH20260107A0010001", "0001", "K002", "0001", "已记帐"},
            {"XT20260105A0010001", "0001", "K'01", "0001", "未记帐"},
            {"CG20260105A0010001", "0001", "S001", "0001", "未记帐"},
            {"DB20260105A0010001", "0001", "0002", "", "未记帐"},
            {"DB20260106A0010001", "0002", "0001", "", "未记帐"},
            {"TJ20260106A0010001", "", "", "", "已记帐"},
        };
        for (const Row& r : rows)
            runSql(db(), bill,
                   {{"no", r.no},
                    {"stock", r.stock},
                    {"cust", r.cust},
                    {"man", r.man},
                    {"flag", r.flag},
                    {"made", QDate(2026, 1, 9)}});
        const QString money = "INSERT INTO ShouFuKBill (BillNo, Cust_No, ShouFu_No, Amt, PostFlag) "
                              "VALUES (:no, :cust, :way, 10, :flag)";
        // Money bills reuse Row: cust fills Cust_No, man fills the payment method ShouFu_No, and
        // stock is not used.
        const Row moneyRows[] = {
            {"SK20260105A0010001", "", "K'01", "0001", "未记帐"},
            {"SK20260106A0010001", "", "K002", "0002", "已记帐"},
            {"FK20260105A0010001", "", "S001", "0001", "未记帐"},
        };
        for (const Row& r : moneyRows)
            runSql(db(), money, {{"no", r.no}, {"cust", r.cust}, {"way", r.man}, {"flag", r.flag}});
        // The doubled quotes store S'01 and 东方'供应 for the choose test.
        runSql(db(), "INSERT INTO GongYing (Cust_No, Cust_Name) VALUES ('S''01', '东方''供应')");
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')");
        picksPtr = std::make_unique<Picks>(data(), ui);
        filtersPtr = std::make_unique<SearchFilters>(picks());
    }

    // Runs SELECT * from the table with the condition appended and keeps the first ten characters
    // of each number, type and date such as FH20260105, in number order.
    QStringList billsOf(const QString& table, const SqlCondition& condition) {
        QSqlQuery query = runSql(db(), "SELECT * FROM " + table, condition, " ORDER BY BillNo");
        QStringList bills;
        while (query.next())
            bills << query.value("BillNo").toString().left(10);
        return bills;
    }

    ScriptedPickUi ui;
    std::unique_ptr<Picks> picksPtr;
    std::unique_ptr<SearchFilters> filtersPtr;
    Picks& picks() { return *picksPtr; }
    SearchFilters& filters() { return *filtersPtr; }
};

// What the operator does in the dialog, as a script over its form.
struct Tick {
    QString column; // "" for the date, "state" for the state
    QString code;   // the chosen code; for the state "0" or "1"
};

// One scripted dialog run: the form and filter member, whether it is confirmed, the date range,
// the ticks, and the expected condition text and bills.
struct FilterCase {
    const char* name;
    const char* dialog;
    const char* argument;
    bool confirmed;
    QDate from, to;
    QList<Tick> ticks;
    QString expectedText;
    QStringList expectedBills;
};

// Finds the filter member by dialog name and argument; an unknown pair fails the test and returns
// a default member.
BillFilterMember memberFor(const char* dialog, const char* argument) {
    for (const BillFilterMember& m : billFilterMembers())
        if (m.dialogName == QLatin1String(dialog) && m.argument == QLatin1String(argument))
            return m;
    ADD_FAILURE() << "no member " << dialog;
    return {};
}

// Every expected text starts with the type as c1; a ticked date range then takes c2 and c3, and
// later conditions continue the numbering.
const QString kType = " WHERE substr(BillNo,1,2) = :c1";
// The yyyyMMdd part of the number compares as text in date order, for example 20260105 <=
// 20260106.
const QString kDate = " AND substr(BillNo,3,8) >= :c2 AND substr(BillNo,3,8) <= :c3";
const QDate d5(2026, 1, 5), d6(2026, 1, 6), d7(2026, 1, 7);

TEST_P(BillFiltersTest, ConditionsForTheTickedBoxes) {
    // A cancelled dialog keeps only the type, whatever was ticked. A ticked box with an empty or
    // blank code adds nothing. A from after to still adds the range and selects nothing. The order
    // of conditions is fixed by the form, not by the order of ticks.
    const QList<FilterCase> cases = {
        {"cancelled lists the type",
         "TDlgFrmSearchCKD",
         "XSFH",
         false,
         d5,
         d5,
         {{"", ""}, {"stock_no", "0001"}},
         kType,
         {"FH20260105", "FH20260106", "FH20260107"}},
        {"nothing ticked",
         "TDlgFrmSearchCKD",
         "XSFH",
         true,
         d5,
         d5,
         {},
         kType,
         {"FH20260105", "FH20260106", "FH20260107"}},
        {"one day by the number's date",
         "TDlgFrmSearchCKD",
         "XSFH",
         true,
         d5,
         d5,
         {{"", ""}},
         kType + kDate,
         {"FH20260105"}},
        {"from after to", "TDlgFrmSearchCKD", "XSFH", true, d7, d5, {{"", ""}}, kType + kDate, {}},
        {"ticked without a code",
         "TDlgFrmSearchCGD",
         "CGJH",
         true,
         d5,
         d5,
         {{"stock_no", ""}, {"Cust_No", "  "}, {"YeWuYuan_No", ""}},
         kType,
         {"CG20260105"}},
        {"code with a quote",
         "TDlgFrmSearchCKD",
         "XSTH",
         true,
         d5,
         d5,
         {{"Cust_No", "K'01"}},
         kType + " AND Cust_No = :c2",
         {"XT20260105"}},
        {"order: date, warehouse, partner, salesman, state",
         "TDlgFrmSearchCKD",
         "XSFH",
         true,
         d5,
         d7,
         {{"state", "1"}, {"YeWuYuan_No", "0001"}, {"Cust_No", "K002"}, {"stock_no", "0001"}, {"", ""}},
         kType + kDate + " AND stock_no = :c4 AND Cust_No = :c5 AND YeWuYuan_No = :c6 AND PostFlag = :c7",
         {"FH20260107"}},
        {"state not posted",
         "TDlgFrmSearchCKD",
         "XSFH",
         true,
         d5,
         d5,
         {{"state", "0"}},
         kType + " AND PostFlag = :c2",
         {"FH20260105"}},
        {"transfer: sending and receiving warehouse",
         "TDlgFrmSearchDBD",
         "",
         true,
         d5,
         d5,
         {{"Cust_No", "0001"}, {"Stock_No", "0002"}},
         kType + " AND Stock_No = :c2 AND Cust_No = :c3",
         {"DB20260106"}},
        {"price adjustment: date and state",
         "TDlgFrmSearchTJD",
         "",
         true,
         d6,
         d6,
         {{"", ""}, {"state", "1"}},
         kType + kDate + " AND PostFlag = :c4",
         {"TJ20260106"}},
        {"receipts: date, method, customer, state",
         "TDlgFrmSearchSKD",
         "",
         true,
         d5,
         d6,
         {{"Cust_No", "K002"}, {"ShouFu_No", "0002"}, {"state", "1"}, {"", ""}},
         kType + kDate + " AND ShouFu_No = :c4 AND Cust_No = :c5 AND PostFlag = :c6",
         {"SK20260106"}},
        {"payments by supplier",
         "TDlgFrmSearchFKD",
         "",
         true,
         d5,
         d5,
         {{"Cust_No", "S001"}},
         kType + " AND Cust_No = :c2",
         {"FK20260105"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback fills the form from the case; it runs inside billFilter below, while c is
        // still alive.
        ui.onBillSearch = [&c](BillSearchForm& form) {
            form.from = c.from;
            form.to = c.to;
            for (const Tick& tick : c.ticks) {
                if (tick.column.isEmpty()) {
                    form.dateTicked = true;
                } else if (tick.column == QLatin1String("state")) {
                    form.stateTicked = true;
                    form.state = tick.code.toInt();
                } else {
                    // Columns are looked up by name among the form's conditions, which differ from
                    // dialog to dialog.
                    const int i = form.indexOf(tick.column);
                    EXPECT_GE(i, 0) << tick.column.toStdString();
                    form.conditions[i].ticked = true;
                    form.conditions[i].code = tick.code;
                }
            }
            return c.confirmed;
        };
        const BillFilterMember member = memberFor(c.dialog, c.argument);
        // billFilter opens the form through ui.onBillSearch and builds the condition from what the
        // callback left in it.
        const SqlCondition condition = filters().billFilter(member);
        EXPECT_EQ(condition.text, c.expectedText);
        // c1 carries the member's type code, which the condition compares with the number's first
        // two characters.
        EXPECT_EQ(condition.params.value("c1").toString(), member.typeCode);
        EXPECT_EQ(billsOf(member.table, condition), c.expectedBills);
    }
}

TEST_P(BillFiltersTest, EachFilterTitlesAndLabelsItsDialog) {
    // What each builder is expected to show: the type code, form name, title, condition labels,
    // and whether the salesman condition is enabled.
    struct Expect {
        std::function<SqlCondition()> run;
        QString type, design, title;
        QStringList labels;
        bool salesmanEnabled;
    };
    const QList<Expect> expects = {
        {[&] { return filters().BuildPurchaseBillFilter("CGJH"); },
         "CG",
         "TDlgFrmSearchCGD",
         "查找采购进货单",
         {"仓    库", "供 应 商", "业 务 员"},
         true},
        {[&] { return filters().BuildPurchaseBillFilter("CGTH"); },
         "CT",
         "TDlgFrmSearchCGD",
         "查找采购退货单",
         {"仓    库", "供 应 商", "业 务 员"},
         true},
        {[&] { return filters().BuildSalesBillFilter("XSFH"); },
         "FH",
         "TDlgFrmSearchCKD",
         "查找销售发货单",
         {"仓    库", "客    户", "业 务 员"},
         true},
        {[&] { return filters().BuildSalesBillFilter("XSTH"); },
         "XT",
         "TDlgFrmSearchCKD",
         "查找销售退货单",
         {"仓    库", "客    户", "业 务 员"},
         true},
        {[&] { return filters().BuildRequisitionBillFilter("LLBill"); },
         "LL",
         "TDlgFrmSearchLLD",
         "查找领料单",
         {"仓    库", "领 料 人"},
         false},
        {[&] { return filters().BuildRequisitionBillFilter("TLBill"); },
         "TL",
         "TDlgFrmSearchLLD",
         "查找退料单",
         {"仓    库", "退 料 人"},
         false},
        {[&] { return filters().BuildInStockBillFilter(); },
         "RK",
         "TDlgFrmSearchRKD",
         "查找产品进仓单",
         {"仓    库"},
         false},
        {[&] { return filters().BuildTransferBillFilter(); },
         "DB",
         "TDlgFrmSearchDBD",
         "查找调拨单据",
         {"调出仓库", "调入仓库"},
         false},
        {[&] { return filters().BuildStockTakingBillFilter(); },
         "PD",
         "TDlgFrmSearchPDD",
         "查找盘点单据",
         {"盘点仓库"},
         false},
        {[&] { return filters().BuildPriceAdjustBillFilter(); },
         "TJ",
         "TDlgFrmSearchTJD",
         "查找货品调价单",
         {},
         false},
        {[&] { return filters().BuildReceiptBillFilter(); },
         "SK",
         "TDlgFrmSearchSKD",
         "查找收款单据",
         {"收款方式", "客    户"},
         false},
        {[&] { return filters().BuildPaymentBillFilter(); },
         "FK",
         "TDlgFrmSearchFKD",
         "查找付款单据",
         {"付款方式", "供 应 商"},
         false},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.title.toStdString());
        QStringList labels;
        QString design, title;
        bool salesmanEnabled = false;
        // Records what the form offers and confirms with nothing ticked; the range must default to
        // today and the state to 0.
        ui.onBillSearch = [&](BillSearchForm& form) {
            design = form.dialogName;
            title = form.title;
            for (const BillSearchPick& c : form.conditions) {
                labels << c.label;
                // Only the purchase and sales forms offer an enabled salesman condition; elsewhere
                // it is disabled or absent, and absent leaves false.
                if (c.column == QLatin1String("YeWuYuan_No"))
                    salesmanEnabled = c.enabled;
            }
            EXPECT_EQ(form.from, currentDate());
            EXPECT_EQ(form.to, currentDate());
            EXPECT_EQ(form.state, 0);
            return true;
        };
        const SqlCondition condition = e.run();
        EXPECT_EQ(design, e.design);
        EXPECT_EQ(title, e.title);
        EXPECT_EQ(labels, e.labels);
        EXPECT_EQ(salesmanEnabled, e.salesmanEnabled);
        // With nothing ticked, only the type parameter remains.
        EXPECT_EQ(condition.params, (SqlParams{{"c1", e.type}}));
    }
    // A sales argument given to the purchase builder throws instead of opening a form.
    EXPECT_THROW(filters().BuildPurchaseBillFilter("XSFH"), std::invalid_argument);
}

TEST_P(BillFiltersTest, ChoosingAConditionKeepsTheCodeAndShowsTheName) {
    // A form built on its own, without a filter, to test choosing a condition.
    BillSearchForm form("TDlgFrmSearchCGD", picks());
    const int supplier = form.indexOf("Cust_No");
    // The queued supplier row is chosen after the prompt 请选择供应商; the form keeps its code S'01 and
    // shows its name.
    ui.ok(rowOf(db(), "SELECT * FROM GongYing", "Cust_No", "S'01"));
    form.choose(supplier);
    EXPECT_EQ(ui.captions.last(), "请选择供应商");
    EXPECT_EQ(form.conditions[supplier].code, "S'01");
    EXPECT_EQ(form.conditions[supplier].name, "东方'供应");

    // Cancelling or confirming an empty choice forgets the earlier one.
    ui.cancel();
    form.choose(supplier);
    EXPECT_EQ(form.conditions[supplier].code, "");
    EXPECT_EQ(form.conditions[supplier].name, "");
    ui.ok(rowOf(db(), "SELECT * FROM GongYing", "Cust_No", "S'01"));
    form.choose(supplier);
    // A valid choice followed by a confirmed pick with no row also ends with no code.
    ui.okWithoutRow();
    form.choose(supplier);
    EXPECT_EQ(form.conditions[supplier].code, "");

    const int stock = form.indexOf("stock_no");
    // The warehouse row is read with the stock pick's own SQL.
    ui.ok(rowOf(db(), pickDef(PickKind::Stock).sql, "Stock_no", "0001"));
    form.choose(stock);
    EXPECT_EQ(ui.captions.last(), "请选择仓库");
    EXPECT_EQ(form.conditions[stock].name, "成品库");
}

// Instantiates each TEST_P above for the engines the macro supplies.
QV_INSTANTIATE_FOR_ENGINES(BillFiltersTest);

} // namespace
} // namespace qv::test
