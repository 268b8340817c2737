/*
 * A shared fixture for import tests. SetUp seeds units, warehouses and a two-level category tree
 * for each engine, and the helpers write workbooks or raw files into a per-test temporary folder.
 * They then run the read-and-check step through plan() and the write step through write(), with a
 * fixed operator and date. The query helpers count, fetch and dump rows so that tests can compare
 * database state before and after.
 */
#include "import_fixture.h"

#include "masterdata/treemaintenance.h"

#include <QFile>
#include <QSqlRecord>

namespace qv::test {

void ImportTest::SetUp() {
    EngineTest::SetUp();
    // When the engine is unavailable the base SetUp skips the test, and returning here keeps the
    // seeding SQL from running against no database.
    if (IsSkipped())
        return;
    runSql(db(),
           "INSERT INTO unit (Unit_no, Unit_name, Remark) VALUES ('0001', '个', ''), ('0002', '把', '')");
    runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name, Remark) VALUES ('0001', '主仓库', ''), "
                 "('0002', '门市', '')");
    runSql(db(), "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Remark, Prevno) VALUES "
                 "('0001', '五金', '', '0000'), ('0002', '手动工具', '', '0001')");
    // Builds GoodsTypeTree closure rows from the Prevno links, so it must follow the GoodsType
    // inserts. '0000' serves as the parent of the top level.
    MakeTree(db(), {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});
}

QString ImportTest::xlsx(const QString& name, const QStringList& header, const QList<QStringList>& rows,
                         const QList<int>& textColumns) {
    // Every file lands in the QTemporaryDir, so it is removed with the fixture.
    const QString path = files.filePath(name);
    import::writeWorkbook(path, "数据", header, rows, textColumns);
    return path;
}

QString ImportTest::textFile(const QString& name, const QByteArray& content) {
    const QString path = files.filePath(name);
    QFile file(path);
    // EXPECT rather than ASSERT, so a failed open is reported but the path is still returned. The
    // QFile closes when it goes out of scope at the return.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

import::ImportPlan ImportTest::plan(import::ImportKind kind, const QString& path,
                                    bool updateExisting){import::ImportOptions options;
options.updateExisting = updateExisting;
// Any ImportError thrown by readSheet or checkSheet propagates to the caller, and tests rely on
// this to see refusals.
return import::checkSheet(db(), kind, import::readSheet(path), options);
} // namespace qv::test

import::ImportResult ImportTest::write(const import::ImportPlan& plan, const import::Progress& progress){
    // A fixed operator code, name and date make the written rows the same on every run.
    return import::writePlan(data(), plan, "0001", "系统管理员", progress, QDate(2026, 3, 5));
}

int ImportTest::count(const QString& table, const QString& where) {
    // The table and the condition are pasted into the SQL as given. The default "1 = 1" counts
    // every row.
    return sqlScalar(db(), "SELECT COUNT(*) FROM " + table + " WHERE " + where).toInt();
}

QString ImportTest::text(const QString& sql, const SqlParams& params) {
    return sqlScalar(db(), sql, params).toString();
}

QStringList ImportTest::dump(const QString& table, const QString& key) {
    QSqlQuery query = runSql(db(), "SELECT * FROM " + table + " ORDER BY " + key);
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        const QSqlRecord r = query.record();
        for (int i = 0; i < r.count(); ++i)
            cells << r.fieldName(i).toLower() + "=" + r.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

QStringList problemsOf(const import::ImportPlan& plan) {
    QStringList out;
    for (const import::PreviewRow& row : plan.rows)
        for (const import::RowProblem& p : row.problems)
            out << QString("第%1行 %2：%3").arg(row.rowNumber).arg(p.column, p.reason);
    return out;
}

QString fixturePath(const QString& name) {
    // IMPORT_FIXTURES_DIR is a macro supplied at build time.
    return QString::fromUtf8(IMPORT_FIXTURES_DIR) + "/" + name;
}

} // namespace qv::test
