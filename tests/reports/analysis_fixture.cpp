/*
 * Extends the report company with more goods bills and posts four of them. It then stamps every
 * bill header's ten-day key from its bill number and rebuilds the monthly sums. The key update
 * runs over all headers, the report company's included, so it must come after every bill has been
 * added.
 */
#include "analysis_fixture.h"

#include "core/schema.h"
#include "core/sql.h"
#include "report_fixture.h"
#include "support/seeding.h"

#include <QSqlQuery>

namespace qv::test {

void seedAnalysisCompany(const QSqlDatabase& db) {
    seedReportCompany(db);
    addGoodsBill(db, "FH2026121500010001", "S2", "K2", "Y2", {{"G01", 10, 10, 4}});
    addGoodsBill(db, "FH2026122500010001", "S1", "K2", "Y1", {{"G02", 2, 15.5, 3}});
    addGoodsBill(db, "XT2026122600010001", "S2", "K2", "Y2", {{"G01", 1, 10, 4}});
    addGoodsBill(db, "FH2027010300010001", "S1", "K1", "Y1", {{"G03", 1, 8, 2.5}});
    addGoodsBill(db, "XT2026120200010002", "S2", "K2", "Y2", {{"G01", 1, 9.99, 4}});
    addGoodsBill(db, "CG2026120200010002", "S2", "P2", "Y2", {{"G02", 3, 3.3}});
    addGoodsBill(db, "CT2026120200010001", "S1", "P1", "Y1", {{"G01", 1, 4}});
    postSeededBills(db, {"FH2026121500010001", "FH2026122500010001", "XT2026122600010001", "FH2027010300010001"},
                    QDate(2027, 1, 5));

    QSqlQuery bills = runSql(db, "SELECT BillNo FROM CRBillM");
    QStringList numbers;
    while (bills.next())
        numbers << bills.value(0).toString();
    for (const QString& no : numbers) {
        // The date follows the two-letter type. For FH2026121500010001, mid(8, 2) is "15", which
        // gives "BB", and mid(2, 6) is "202612", so the key is "202612BB".
        const int day = no.mid(8, 2).toInt();
        const QString tenDays = day <= 10 ? "AA" : day <= 20 ? "BB" : "CC";
        runSql(db, "UPDATE CRBillM SET YYYYMMXX = :p WHERE BillNo = :no",
               {{"p", no.mid(2, 6) + tenDays}, {"no", no}});
    }
    // The windows write the period when they make a bill; seeded after the
    // postings, it reaches the stored sums as the check's repair does.
    schema::refillMonthSums(db);
}

} // namespace qv::test
