// The sales and gross-profit analyses and the two document searches on both
// engines: the rows and totals each choice of documents, period and filter
// gives, and what the searches list at opening and by their filters.
#include "analysis_fixture.h"
#include "core/clock.h"
#include "core/errors.h"
#include "reports/analysisdefs.h"
#include "reports/documentsearch.h"
#include "reports/reportcontroller.h"
#include "support/recording_dialogs.h"

#include <functional>

namespace qv::test {
namespace {

// Runs once per database engine; each test starts from the analysis company seeded in SetUp.
class AnalysisTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine has no database to seed.
        if (IsSkipped())
            return;
        seedAnalysisCompany(db());
    }

    // "key|value" per row, then "total" with the totals row's two cells.
    static QStringList shown(const ReportController& c) {
        // Reads the grid's rows as the window would show them. Each cell passes through formatCell
        // with its column's format, so amounts come out as, for example, "46.97", and the cells of
        // a row are joined with '|'. The totals row is not in this list; tests read it from
        // gridTable().totals.
        const DataTable t = c.gridTable();
        QStringList lines;
        for (const QVariantList& row : t.rows) {
            QStringList cells;
            for (int col = 0; col < t.columns.size(); ++col)
                cells << formatCell(row.value(col), t.columns[col].format);
            lines << cells.join(u'|');
        }
        return lines;
    }

    // Records every message the controller shows; the tests expect none.
    RecordingDialogs dialogs;
};

// One analysis run: the definition key, the document choice, the grouping period, the date range,
// any extra filter settings, and the expected grid rows and total.
struct AnalysisCase {
    const char* name;
    const char* key;
    int documents; // 0 销售, 1 退货, 2 全部
    AnalysisPeriod period;
    QDate from, to;
    // Applied to the controller just before the run; none leaves all filters off.
    std::function<void(ReportController&)> filters;
    QStringList rows;
    QString total;
};

// The expected sums come from the fixture's posted bills. Over ten days with all documents, AA =
// 46.97 - 9.99 = 36.98 (days 2 and 6), BB = 100.00, CC = 31.00 - 10.00 = 21.00, total 157.98. By
// month, December gives the same 157.98 and January's 8.00 makes 165.98.
TEST_P(AnalysisTest, DocumentsPeriodsAndFiltersGiveTheirRowsAndTotals) {
    const QDate dec1(2026, 12, 1), dec31(2026, 12, 31), jan31(2027, 1, 31);
    const auto none = [](ReportController&) {};
    const QList<AnalysisCase> cases = {
        // Days without sales have no row; the unposted delivery of the 5th is
        // not in the view.
        {"sales by day",
         "TFrmXiaoShouEFX",
         0,
         AnalysisPeriod::Day,
         dec1,
         dec31,
         none,
         {"20261202|46.97", "20261215|100.00", "20261225|31.00"},
         "177.97"},
        {"returns by day",
         "TFrmXiaoShouEFX",
         1,
         AnalysisPeriod::Day,
         dec1,
         dec31,
         none,
         {"20261206|-9.99", "20261226|-10.00"},
         "-19.99"},
        // Deliveries and returns added as the view signs them.
        {"all by ten days",
         "TFrmXiaoShouEFX",
         2,
         AnalysisPeriod::TenDays,
         dec1,
         dec31,
         none,
         {"202612AA|36.98", "202612BB|100.00", "202612CC|21.00"},
         "157.98"},
        {"all by month",
         "TFrmXiaoShouEFX",
         2,
         AnalysisPeriod::Month,
         dec1,
         jan31,
         none,
         {"202612|157.98", "202701|8.00"},
         "165.98"},
        {"profit of all by month",
         "TFrmLiRunFX",
         2,
         AnalysisPeriod::Month,
         dec1,
         jan31,
         none,
         {"202612|104.98", "202701|5.50"},
         "110.48"},
        {"profit of sales by ten days",
         "TFrmLiRunFX",
         0,
         AnalysisPeriod::TenDays,
         dec1,
         jan31,
         none,
         {"202612AA|31.97", "202612BB|60.00", "202612CC|25.00", "202701AA|5.50"},
         "122.47"},
        {"profit of returns by day",
         "TFrmLiRunFX",
         1,
         AnalysisPeriod::Day,
         dec1,
         jan31,
         none,
         {"20261206|-5.99", "20261226|-6.00"},
         "-11.99"},
        // The date range is that of the bill numbers, both days included.
        {"one day",
         "TFrmXiaoShouEFX",
         2,
         AnalysisPeriod::Day,
         QDate(2026, 12, 15),
         QDate(2026, 12, 15),
         none,
         {"20261215|100.00"},
         "100.00"},
        {"a range without sales",
         "TFrmXiaoShouEFX",
         2,
         AnalysisPeriod::Day,
         QDate(2026, 12, 7),
         QDate(2026, 12, 14),
         none,
         {},
         "0.00"},
        {"warehouse S2",
         "TFrmXiaoShouEFX",
         2,
         AnalysisPeriod::Day,
         dec1,
         jan31,
         [](ReportController& c) {
             // Warehouse S2 keeps only the posted delivery of the 15th (100.00) and the return of
             // the 26th (-10.00), which gives 90.00; the unposted S2 return of the 2nd is not
             // counted.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "S2");
         },
         {"20261215|100.00", "20261226|-10.00"},
         "90.00"},
        {"customer K1",
         "TFrmLiRunFX",
         2,
         AnalysisPeriod::Month,
         dec1,
         jan31,
         [](ReportController& c) {
             // The profit for customer K1 is 31.97 - 5.99 = 25.98 in December plus 5.50 in
             // January, 31.48 in total.
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "K1");
         },
         {"202612|25.98", "202701|5.50"},
         "31.48"},
        {"warehouse and customer",
         "TFrmXiaoShouEFX",
         0,
         AnalysisPeriod::Day,
         dec1,
         jan31,
         [](ReportController& c) {
             // With both filters together, only the S1 delivery to K2 on the 25th remains.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "S1");
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "K2");
         },
         {"20261225|31.00"},
         "31.00"},
        // A ticked box without a code, or a code without its box, adds nothing.
        {"ticked without a code",
         "TFrmXiaoShouEFX",
         1,
         AnalysisPeriod::Day,
         dec1,
         dec31,
         [](ReportController& c) {
             // The ticked warehouse box has only spaces as its code, and K2 is typed while its box
             // is left unticked. The rows must be exactly those of plain returns by day.
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "  ");
             c.setFilterCode(1, "K2");
         },
         {"20261206|-9.99", "20261226|-10.00"},
         "-19.99"},
    };
    for (const AnalysisCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case builds a fresh definition and controller, so no choice or filter carries over
        // from one case to the next.
        ReportDef def = analysisReportDef(*analysisDef(k.key));
        ReportController c(def, data(), dialogs, nullptr);
        setAnalysisPeriod(def, k.period);
        c.setChoice(k.documents);
        // The date range applies only once the date box is checked.
        c.setDateChecked(true);
        c.setDateRange(k.from, k.to);
        k.filters(c);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(shown(c), k.rows);
        const DataTable grid = c.gridTable();
        // The totals row holds the spaced-out label and the sum of the value column.
        EXPECT_EQ(grid.totals, (QStringList{"     合       计", k.total}));
        // The chart bars come from the same result: one per grid row, labelled with the row's key
        // and as high as its value.
        const QList<ChartBar> bars = chartBars(c.result(), analysisDef(k.key)->valueField);
        ASSERT_EQ(bars.size(), grid.rows.size());
        for (int i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].label, grid.rows[i].value(0).toString());
            EXPECT_DOUBLE_EQ(bars[i].value, grid.rows[i].value(1).toDouble());
        }
    }
    // No case, not even the empty range, may raise a message.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(AnalysisTest, DefinitionsMatchTheirWindows) {
    // The definitions must carry the captions, document choices and column settings of their
    // windows. The sales choices are FH and XK, XT alone, and all three; neither analysis names a
    // print template.
    const ReportDef sales = analysisReportDef(*analysisDef("TFrmXiaoShouEFX"));
    EXPECT_EQ(sales.caption, "销售额分析");
    EXPECT_EQ(sales.runCaption, "汇总");
    EXPECT_TRUE(sales.templateName.isEmpty());
    QStringList documents;
    for (const BillTypeChoice& choice : sales.choices)
        documents << choice.caption + "=" + choice.billTypes.join(',');
    EXPECT_EQ(documents, (QStringList{"销售=FH,XK", "退货=XT", "全部=FH,XK,XT"}));
    EXPECT_EQ(sales.tableColumns(sales.gridFields).value(1).caption, "金额");
    const ReportDef profit = analysisReportDef(*analysisDef("TFrmLiRunFX"));
    EXPECT_EQ(profit.caption, "销售毛利润分析");
    EXPECT_EQ(profit.tableColumns(profit.gridFields).value(1).caption, "毛利润");
    EXPECT_EQ(profit.tableColumns(profit.gridFields).value(1).chars, 12);
    EXPECT_EQ(analysisDef("TFrmLiRunFX")->chartTitle, "销售毛利润汇总分析");
    EXPECT_EQ(analysisDef("TFrmXiaoShouEFX")->chartTitle, "销售Amt汇总分析");
}

TEST_P(AnalysisTest, AFailingRunLeavesTheGridEmpty) {
    ReportDef def = analysisReportDef(*analysisDef("TFrmXiaoShouEFX"));
    ReportController c(def, data(), dialogs, nullptr);
    c.setDateChecked(true);
    c.setDateRange(QDate(2026, 12, 1), QDate(2026, 12, 31));
    // A good run comes first, so the result holds December's three sales days.
    ASSERT_TRUE(c.run());
    ASSERT_EQ(c.result().rows.size(), 3);
    // Pointing the select at a table that does not exist makes the next run throw DbError. The
    // result must then be empty, not the previous three rows.
    def.select.replace("SalesDaySum", "NoSuchTable");
    EXPECT_THROW(c.run(), DbError);
    EXPECT_TRUE(c.result().rows.isEmpty());
}

// Instantiates the parameterized tests above per engine.
QV_INSTANTIATE_FOR_ENGINES(AnalysisTest);

class DocumentSearchTest : public AnalysisTest {
protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        // Fixes today on the 2nd, a day with bills on both the sales and the purchase side, for
        // the opening list and the default dates. TearDown clears it with an empty QDateTime.
        setFixedDateTimeForTests(QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
    }
    void TearDown() override {
        setFixedDateTimeForTests({});
        AnalysisTest::TearDown();
    }
};

// One search: sales or purchase window, the type choice, the posting choice, whether the fixed
// range from the 1st to the 6th applies, any extra filters and the expected rows.
struct SearchCase {
    const char* name;
    bool sales;
    int type;    // 0 全部, 1 receipts or deliveries, 2 returns
    // Judging by the expected rows, 1 lists only 未记帐 bills and 2 only 已记帐 ones, while 0 lists
    // both.
    int posting; // PostingChoice
    bool dated;
    std::function<void(ReportController&)> filters;
    // Each row holds the posting state, bill number, bill date, warehouse, partner and posting
    // date, which stays empty for unposted bills.
    QStringList rows;
};

TEST_P(DocumentSearchTest, TypesDatesPartnersAndPostingNarrowTheList) {
    const auto none = [](ReportController&) {};
    const QList<SearchCase> cases = {
        {"purchases: all unposted of the days",
         false,
         0,
         1,
         true,
         none,
         {"未记帐|CG2026120200010002|2026-12-02|二号仓|南方工具公司|",
          "未记帐|CT2026120200010001|2026-12-02|一号仓|华东五金厂|"}},
        {"purchases: receipts of the days",
         false,
         1,
         0,
         true,
         none,
         {"已记帐|CG2026120100010001|2026-12-01|一号仓|南方工具公司|2026-12-12",
          "未记帐|CG2026120200010002|2026-12-02|二号仓|南方工具公司|"}},
        {"purchases: every posted bill, no dates",
         false,
         0,
         2,
         false,
         none,
         {"已记帐|CG2026110100010001|2026-11-01|一号仓|华东五金厂|2026-12-12",
          "已记帐|CT2026111500010001|2026-11-15|一号仓|华东五金厂|2026-12-12",
          "已记帐|CG2026120100010001|2026-12-01|一号仓|南方工具公司|2026-12-12"}},
        {"purchases: a ticked warehouse without a code adds nothing",
         false,
         0,
         0,
         true,
         [](ReportController& c) { c.setFilterChecked(0, true); },
         {"已记帐|CG2026120100010001|2026-12-01|一号仓|南方工具公司|2026-12-12",
          "未记帐|CG2026120200010002|2026-12-02|二号仓|南方工具公司|",
          "未记帐|CT2026120200010001|2026-12-02|一号仓|华东五金厂|"}},
        {"purchases: warehouse S1 and supplier P1",
         false,
         0,
         0,
         false,
         [](ReportController& c) {
             c.setFilterChecked(0, true);
             c.setFilterCode(0, "S1");
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "P1");
         },
         {"已记帐|CG2026110100010001|2026-11-01|一号仓|华东五金厂|2026-12-12",
          "已记帐|CT2026111500010001|2026-11-15|一号仓|华东五金厂|2026-12-12",
          "未记帐|CT2026120200010001|2026-12-02|一号仓|华东五金厂|"}},
        {"purchases: unposted returns",
         false,
         2,
         1,
         true,
         none,
         {"未记帐|CT2026120200010001|2026-12-02|一号仓|华东五金厂|"}},
        {"sales: customer K2 of the days",
         true,
         0,
         0,
         true,
         [](ReportController& c) {
             c.setFilterChecked(1, true);
             c.setFilterCode(1, "K2");
         },
         {"未记帐|XT2026120200010002|2026-12-02|二号仓|宁波商店|",
          "未记帐|FH2026120500010001|2026-12-05|二号仓|宁波商店|"}},
        {"sales: all unposted of the days",
         true,
         0,
         1,
         true,
         none,
         {"未记帐|XT2026120200010002|2026-12-02|二号仓|宁波商店|",
          "未记帐|FH2026120500010001|2026-12-05|二号仓|宁波商店|"}},
        {"sales: posted deliveries of the days",
         true,
         1,
         2,
         true,
         none,
         {"已记帐|FH2026120200010001|2026-12-02|一号仓|杭州百货|2026-12-12"}},
    };
    for (const SearchCase& k : cases) {
        SCOPED_TRACE(k.name);
        ReportDef def = documentSearchDef(k.sales);
        ReportController c(def, data(), dialogs, nullptr);
        setPostingChoice(def, static_cast<PostingChoice>(k.posting));
        c.setChoice(k.type);
        c.setDateChecked(k.dated);
        // The range is always set but counts only when dated is true; the undated cases reach back
        // to November.
        c.setDateRange(QDate(2026, 12, 1), QDate(2026, 12, 6));
        k.filters(c);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(shown(c), k.rows);
    }
}

TEST_P(DocumentSearchTest, OpeningListsTodaysReceiptsOrDeliveriesOnlyOnItsOwnConnection) {
    for (const bool sales : {false, true}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        ReportDef def = documentSearchDef(sales);
        ReportController c(def, data(), dialogs, nullptr);
        // A separate connection is opened for the controller, and the opening list must run on it.
        const auto own = data().newOwnConnection();
        own->OpenOwnConnection(false);
        runOnConnection(c, *own);
        c.setDateRange(currentDate(), currentDate());
        // Lists only today's receipts or deliveries. On the 2nd the purchase side has CG and CT
        // bills and the sales side FH and XT bills, and only the CG and FH ones appear.
        listTodaysBills(c, currentDate());
        // Today's return of the same day is not listed.
        EXPECT_EQ(shown(c),
                  sales ? QStringList{"已记帐|FH2026120200010001|2026-12-02|一号仓|杭州百货|2026-12-12"}
                        : QStringList{"未记帐|CG2026120200010002|2026-12-02|二号仓|南方工具公司|"});
        // The filters stay as the window shows them: "全部", no date range.
        EXPECT_EQ(c.choice(), 0);
        EXPECT_FALSE(c.dateChecked());
        // A plain run with these filters lists every bill of its side. Sales has 8 documents, six
        // posted plus the unposted FH of the 5th and XT of the 2nd; purchases has 5.
        EXPECT_TRUE(c.run());
        EXPECT_EQ(c.result().rows.size(), sales ? 8 : 5);
    }
}

TEST_P(DocumentSearchTest, OnlyTheWindowsOwnTypesOpenABill) {
    const ReportDef purchases = documentSearchDef(false);
    const ReportDef sales = documentSearchDef(true);
    // A search opens only bills of its own types: CG and CT for purchases, XT among the sales
    // types. FH belongs to sales, so the purchase search refuses it, and an empty number opens
    // nothing.
    EXPECT_TRUE(searchOpensBill(purchases, "CG2026120200010002"));
    EXPECT_TRUE(searchOpensBill(purchases, "CT2026120200010001"));
    EXPECT_FALSE(searchOpensBill(purchases, "FH2026120200010001"));
    EXPECT_TRUE(searchOpensBill(sales, "XT2026120200010002"));
    EXPECT_FALSE(searchOpensBill(sales, ""));
}

QV_INSTANTIATE_FOR_ENGINES(DocumentSearchTest);

} // namespace
} // namespace qv::test
