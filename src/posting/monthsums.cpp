#include "posting/monthsums.h"

namespace qv::monthsums {

const schema::SumSource& source(const QString& table) {
    for (const schema::SumSource& s : schema::sumSources())
        if (s.table == table)
            return s;
    Q_UNREACHABLE();
}

void subtractRows(PreparedStatements& sql, const QString& sumsTable, const QString& condition,
                  const QVariantList& values) {
    sql.runWrite(schema::addLedgerSumsSql(source(sumsTable), condition, -1), values);
}

void addSalesBill(PreparedStatements& sql, const QString& billNo, int sign) {
    sql.runWrite(schema::addLedgerSumsSql(source(QStringLiteral("SalesDaySum")),
                                          QStringLiteral(" AND BillNo = ?"), sign),
                 QVariantList{billNo});
}

void addRows(PreparedStatements& sql, const QString& sumsTable, const QList<QVariantList>& rows) {
    // As the stock book writes its rows: one per statement in process, a few
    // per statement to a server.
    const int perStatement = sql.isPostgres() ? 16 : 1;
    const schema::SumSource& s = source(sumsTable);
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int n = static_cast<int>(qMin<qsizetype>(perStatement, rows.size() - start));
        QVariantList values;
        for (int i = 0; i < n; ++i)
            values << rows.at(start + i);
        sql.runWrite(schema::addSumRowSql(s, n), values);
    }
}

} // namespace qv::monthsums
