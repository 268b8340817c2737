#include "posting/monthsums.h"

#include <QHash>
#include <QMutex>

namespace qv::monthsums {

namespace {

// As the stock book writes its rows: one per statement in process, a few
// per statement to a server.
constexpr int kRowsPerServerStatement = 16;

// The statements are the same for every bill, and building their text costs
// more than SQLite takes to run them: each is built once per process.
const QString& addRowsSql(const schema::SumSource& s, int rows) {
    static const QHash<QString, QStringList> all = [] {
        QHash<QString, QStringList> byTable;
        for (const schema::SumSource& source : schema::sumSources())
            for (int n = 1; n <= kRowsPerServerStatement; ++n)
                byTable[source.table] << schema::addSumRowSql(source, n);
        return byTable;
    }();
    return all.find(s.table)->at(rows - 1);
}

// Posting runs on any thread with a connection of its own (the tests post
// from several at once), so the built texts are shared under a lock.
QString ledgerSumsSql(const QString& sumsTable, const QString& condition, int sign) {
    static QMutex mutex;
    static QHash<QString, QString> built;
    const QString key = sumsTable + u'\x1f' + QString::number(sign) + condition;
    const QMutexLocker lock(&mutex);
    auto found = built.constFind(key);
    if (found == built.constEnd())
        found = built.insert(key, schema::addLedgerSumsSql(source(sumsTable), condition, sign));
    return *found;
}

} // namespace

const schema::SumSource& source(const QString& table) {
    for (const schema::SumSource& s : schema::sumSources())
        if (s.table == table)
            return s;
    Q_UNREACHABLE();
}

QStringList tablesOf(const QString& ledger) {
    QStringList tables;
    for (const schema::SumSource& s : schema::sumSources())
        if (s.ledger == ledger)
            tables << s.table;
    return tables;
}

Period periodOf(const QString& sumsTable) {
    return source(sumsTable).keys.contains(QStringLiteral("Y")) ? &yearOf : &monthOf;
}

void subtractRows(PreparedStatements& sql, const QString& sumsTable, const QString& condition,
                  const QVariantList& values) {
    sql.runWrite(ledgerSumsSql(sumsTable, condition, -1), values);
}

bool countsPostedBill(const QString& billNo) {
    const QString type = billNo.left(2);
    for (const schema::SumSource& s : schema::sumSources())
        if (s.postedBillTypes.contains(type))
            return true;
    return false;
}

void addPostedBill(PreparedStatements& sql, const QString& billNo, int sign) {
    const QString type = billNo.left(2);
    for (const schema::SumSource& s : schema::sumSources())
        if (s.postedBillTypes.contains(type))
            sql.runWrite(ledgerSumsSql(s.table, QStringLiteral(" AND BillNo = ?"), sign),
                         QVariantList{billNo});
}

void addRows(PreparedStatements& sql, const QString& sumsTable, const QList<QVariantList>& rows) {
    const int perStatement = sql.isPostgres() ? kRowsPerServerStatement : 1;
    const schema::SumSource& s = source(sumsTable);
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int n = static_cast<int>(qMin<qsizetype>(perStatement, rows.size() - start));
        QVariantList values;
        for (int i = 0; i < n; ++i)
            values << rows.at(start + i);
        sql.runWrite(addRowsSql(s, n), values);
    }
}

} // namespace qv::monthsums
