#pragma once

#include "support/test_database.h"

#include <QSqlDatabase>

namespace qv::test {

// The report company (report_fixture.h) with more sales documents for the
// analyses and bills of 2 December 2026 for the document searches:
//  posted  FH 2026-12-02 S1 K1  amount 46.97, profit 31.97  (from the report company)
//  posted  XT 2026-12-06 S1 K1  amount -9.99, profit -5.99  (from the report company)
//  posted  FH 2026-12-15 S2 K2  amount 100.00, profit 60.00
//  posted  FH 2026-12-25 S1 K2  amount 31.00, profit 25.00
//  posted  XT 2026-12-26 S2 K2  amount -10.00, profit -6.00
//  posted  FH 2027-01-03 S1 K1  amount 8.00, profit 5.50
//  unposted FH 2026-12-05 (report company), XT 2026-12-02 S2 K2,
//           CG 2026-12-02 S2 P2, CT 2026-12-02 S1 P1
// Every header's ten-day key follows its day: 1-10 "AA", 11-20 "BB", else "CC".
void seedAnalysisCompany(const QSqlDatabase& db);

} // namespace qv::test
