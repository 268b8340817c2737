#pragma once

#include "reports/reportcontroller.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QDateTime>
#include <memory>

#include <QList>
#include <QString>

namespace qv::test {

struct FixtureLine {
    QString goodsNo;
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double zheKou = 1;
};

// A small company and bills of every reported type, posted through the
// posting service (one FH bill stays unposted):
//  goods G01 螺丝刀, G02 扳手, G03 钳子; warehouses S1 一号仓, S2 二号仓;
//  suppliers P1 P2, customers K1 K2, salesmen Y1 Y2, employee E1, method F1.
void seedReportCompany(const QSqlDatabase& db);

void addGoodsBill(const QSqlDatabase& db, const QString& billNo, const QString& stockNo,
                  const QString& custNo, const QString& salesmanNo, const QList<FixtureLine>& lines);
void addMoneyBill(const QSqlDatabase& db, const QString& billNo, const QString& custNo, double amount,
                  const QString& ticket = {});

// A test on the small report company, run at a fixed time when one is given.
class ReportCompanyTest : public EngineTest {
protected:
    explicit ReportCompanyTest(QDateTime now = {}) : now_(std::move(now)) {}
    void SetUp() override;
    void TearDown() override;

    // A controller of the report with that window key, on the test's dialogs.
    std::unique_ptr<ReportController> report(const QString& key);

    RecordingDialogs dialogs;

private:
    QDateTime now_;
};

} // namespace qv::test
