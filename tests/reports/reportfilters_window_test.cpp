// Every report window against its own filter panel: a code picked through
// the ":::" button, with no box touched, narrows the run to that code and
// names it in the print header; an always-dated window keeps its dates after
// "恢复默认". A window that shows a pick and computes without it fails here.
#include "analysis_fixture.h"
#include "core/clock.h"
#include "core/logincontext.h"
#include "core/sql.h"
#include "report_fixture.h"
#include "reports/analysisdefs.h"
#include "reports/ledgerdefs.h"
#include "reports/ui/analysiswindow.h"
#include "reports/ui/reportwindow.h"
#include "reportwindow_fixture.h"
#include "support/recording_dialogs.h"
#include "support/seeding.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {
namespace {

class ReportFilterWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        setFixedDateTimeForTests(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
        seedAnalysisCompany(db());
        // Bills that make every pick narrow: each filter's column holds at
        // least two codes among the bills of each report.
        runSql(db(), "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('E2', '赵领料')");
        addGoodsBill(db(), "CT2026120700010001", "S2", "P2", "Y2", {{"G03", 1, 1}});
        addGoodsBill(db(), "LL2026120800010001", "S2", "E2", "", {{"G01", 1, 0, 4}});
        addGoodsBill(db(), "TL2026120800010001", "S2", "E2", "", {{"G01", 1, 0, 4}});
        addGoodsBill(db(), "RK2026120800010001", "S1", "E1", "", {{"G02", 1, 0, 3}});
        addMoneyBill(db(), "FK2026120400010001", "P2", 30);
        // Category T1 holds G01 only.
        addTreeNode(db(), "GoodsType", "T1", "五金", "0000");
        runSql(db(), "UPDATE goods SET GoodsType_no = 'T1' WHERE Goods_no = 'G01'");
        login.SetLoginContext("0001", "系统管理员", "系统默认", "测试公司", "", "", "");
        context = std::make_unique<AppContext>(AppContext{data(), login, dialogs});
    }
    void TearDown() override {
        setFixedDateTimeForTests({});
        EngineTest::TearDown();
    }

    // A fresh window of the key, on its default layout, dated over every
    // bill where it is always dated (an undated box stays unticked).
    std::unique_ptr<ReportWindow> open(const QString& key) {
        std::unique_ptr<ReportWindow> window;
        if (const AnalysisDef* analysis = analysisDef(key))
            window = std::make_unique<AnalysisWindow>(*context, *analysis);
        else
            window = std::make_unique<ReportWindow>(*context, *reportDef(key));
        window->show();
        window->restoreDefaultLayout();
        if (!window->dateBox() && window->dateFrom()) {
            window->dateFrom()->setDate({2026, 11, 1});
            window->dateTo()->setDate({2027, 1, 10});
        }
        return window;
    }

    static void pick(ReportWindow& window, int filter, const QString& code) {
        pickInNextDialog(code);
        QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("filterPick%1").arg(filter)),
                          Qt::LeftButton);
    }

    LoginContext login;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

// Every report key: the fourteen lists and summaries, the ten stock and
// partner windows and the two analyses.
QStringList allReportKeys() {
    QStringList keys;
    for (const QList<ReportDef>* defs : {&reportDefs(), &stockAndLedgerDefs()})
        for (const ReportDef& d : *defs)
            keys << d.key;
    for (const AnalysisDef& a : analysisDefs())
        keys << a.key;
    return keys;
}

TEST_P(ReportFilterWindowTest, EveryWindowShowsABoxOnlyWhereItsFilterHasOne) {
    const QStringList keys = allReportKeys();
    ASSERT_EQ(keys.size(), 26);
    // The filters whose Parts name no check box: required picks, the in/out
    // overview's two optional picks.
    const QStringList boxless{"TFrmCKHPMXZ/0", "TFrmCKHPMXZ/1", "TFrmCKSFYLB/0",
                              "TFrmCKSFYLB/1", "TFrmYSZKMXZ/0", "TFrmYFZKMXZ/0"};
    // Dated windows without a "制单日期" box.
    const QStringList alwaysDated{"TFrmCKHPMXZ",  "TFrmCKSFYLB",    "TFrmYSZKMXZ",  "TFrmYFZKMXZ",
                                  "TFrmYSZKHZTJ", "TFrmYFZKHZTJ",   "TFrmYSZKZLFX", "TFrmYFZKZLFX",
                                  "TFrmLiRunFX",  "TFrmXiaoShouEFX"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        std::unique_ptr<ReportWindow> window = open(key);
        const ReportDef& def = window->controller().def();
        for (int i = 0; i < def.filters.size(); ++i)
            EXPECT_EQ(window->filterBox(i) == nullptr,
                      boxless.contains(QStringLiteral("%1/%2").arg(key).arg(i)))
                << "filter " << i;
        if (window->dateFrom()) {
            EXPECT_EQ(window->dateBox() == nullptr, alwaysDated.contains(key));
        }
        // No box the operator cannot see decides what a run counts.
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            EXPECT_TRUE(box->isVisible()) << box->objectName().toStdString();
    }
}

TEST_P(ReportFilterWindowTest, APickedCodeNarrowsEveryWindowAndHeadsItsPrint) {
    struct Case {
        QString key;
        int filter;
        QString code;
        QList<std::pair<int, QString>> alsoRequired; // picks a run needs besides
    };
    const QList<Case> cases = {
        {"TFrmCGJHMXB", 0, "G03", {}},
        {"TFrmCGJHMXB", 1, "P2", {}},
        {"TFrmXSFHMXB", 0, "G02", {}},
        {"TFrmXSFHMXB", 1, "K2", {}},
        {"TFrmXSFHMXB", 2, "Y2", {}},
        {"TFrmSKMXB", 0, "K2", {}},
        {"TFrmFKMXB", 0, "P2", {}},
        {"TFrmCGJHHZTJB", 0, "S2", {}},
        {"TFrmCGJHHZTJB", 1, "P2", {}},
        {"TFrmCGJHHZTJB", 2, "Y2", {}},
        {"TFrmCGTHHZTJB", 0, "S2", {}},
        {"TFrmCGTHHZTJB", 1, "P2", {}},
        {"TFrmCGTHHZTJB", 2, "Y2", {}},
        {"TFrmXSFHHZTJB", 0, "S2", {}},
        {"TFrmXSFHHZTJB", 1, "K2", {}},
        {"TFrmXSFHHZTJB", 2, "Y2", {}},
        {"TFrmXSTHHZTJB", 0, "S2", {}},
        {"TFrmXSTHHZTJB", 1, "K2", {}},
        {"TFrmXSTHHZTJB", 2, "Y2", {}},
        {"TFrmLLBillHZTJB", 0, "S2", {}},
        {"TFrmLLBillHZTJB", 1, "E2", {}},
        {"TFrmTLBillHZTJB", 0, "S2", {}},
        {"TFrmTLBillHZTJB", 1, "E2", {}},
        {"TFrmRKBillHZTJB", 0, "S1", {}},
        {"TFrmDBHZTJB", 0, "S1", {}},
        {"TFrmDBHZTJB", 1, "S1", {}},
        {"TFrmSKBillHZTJB", 0, "K2", {}},
        {"TFrmFKBillHZTJB", 0, "P2", {}},
        {"TFrmCKHPMXZ", 0, "S1", {{1, "G01"}}},
        {"TFrmCKHPMXZ", 1, "G01", {{0, "S1"}}},
        {"TFrmCKSFYLB", 0, "S1", {}},
        {"TFrmCKSFYLB", 1, "T1", {}},
        {"TFrmLedger", 0, "S1", {}},
        {"TFrmYSZKMXZ", 0, "K1", {}},
        {"TFrmYFZKMXZ", 0, "P1", {}},
        {"TFrmXiaoShouEFX", 0, "S2", {}},
        {"TFrmXiaoShouEFX", 1, "K2", {}},
        {"TFrmLiRunFX", 0, "S2", {}},
        {"TFrmLiRunFX", 1, "K2", {}},
    };
    // Every filter of every window is in the table.
    QStringList covered;
    for (const Case& k : cases)
        covered << QStringLiteral("%1/%2").arg(k.key).arg(k.filter);
    for (const QString& key : allReportKeys()) {
        const ReportDef* def = reportDef(key);
        const int filters = def ? def->filters.size() : 2; // the analyses have two
        for (int i = 0; i < filters; ++i)
            EXPECT_TRUE(covered.contains(QStringLiteral("%1/%2").arg(key).arg(i))) << key.toStdString() << i;
    }

    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 filter %2 = %3").arg(k.key).arg(k.filter).arg(k.code).toStdString());
        std::unique_ptr<ReportWindow> window = open(k.key);
        ReportController& c = window->controller();
        const ReportDef& def = c.def();
        for (const auto& [filter, code] : k.alsoRequired)
            pick(*window, filter, code);
        // A window with required picks only warns without them: no run to compare.
        const bool compared = def.requiredPicks.isEmpty();
        QList<QVariantList> everything;
        if (compared) {
            window->action("run")->trigger();
            everything = c.result().rows;
        }

        pick(*window, k.filter, k.code);
        const QString name = window->filterName(k.filter)->text();
        EXPECT_FALSE(name.isEmpty());
        window->action("run")->trigger();
        const DataTable& result = c.result();
        ASSERT_FALSE(result.rows.isEmpty());
        if (compared) {
            EXPECT_TRUE(result.rows != everything) << "the pick changed nothing";
        }
        // Where the rows carry the filtered column, each holds the code.
        const int at = result.columnIndex(def.filters[k.filter].column);
        if (at >= 0) {
            for (const QVariantList& row : result.rows)
                EXPECT_EQ(row.value(at).toString(), k.code);
        }
        if (!def.templateName.isEmpty()) {
            EXPECT_TRUE(window->action("print")->isEnabled());
            EXPECT_EQ(window->printData().labels.value(def.filters[k.filter].printLabel), name);
        }
        EXPECT_EQ(dialogs.texts(), QStringList());
    }
}

TEST_P(ReportFilterWindowTest, AnAnalysisStaysDatedAfterRestoringTheDefaults) {
    // The December sales: 46.97 on the 2nd, 100.00 on the 15th, 31.00 on the
    // 25th; January's 8.00 lies outside.
    for (const AnalysisDef& analysis : analysisDefs()) {
        SCOPED_TRACE(analysis.key.toStdString());
        AnalysisWindow window(*context, analysis);
        window.show();
        window.dateFrom()->setDate({2026, 12, 1});
        window.dateTo()->setDate({2026, 12, 31});
        window.restoreDefaultLayout();
        EXPECT_EQ(window.dateFrom()->date(), currentDate()) << "the defaults open on today";
        window.dateFrom()->setDate({2026, 12, 1});
        window.dateTo()->setDate({2026, 12, 31});
        window.action("run")->trigger();
        QStringList days;
        for (const QVariantList& row : window.controller().result().rows)
            days << row.value(0).toString();
        EXPECT_EQ(days, (QStringList{"20261202", "20261215", "20261225"}));
    }
}

QV_INSTANTIATE_FOR_ENGINES(ReportFilterWindowTest);

} // namespace
} // namespace qv::test
