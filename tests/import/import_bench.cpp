// 10,000 goods rows from .xlsx: read, checked and imported, with the times
// printed. Bounds: 5 s on SQLite, 10 s on PostgreSQL, for the three steps
// together.

#include "import_fixture.h"

#include <QElapsedTimer>
#include <iostream>

namespace qv::test {
namespace {

constexpr int kRows = 10000;

class ImportBench : public ImportTest {};

TEST_P(ImportBench, TenThousandGoods) {
    // 2,000 goods exist already and are updated; the categories are paths,
    // thirty of them new.
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) "
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                 "SELECT 'B' || CAST(100000 + i AS TEXT), '旧名', '0002' FROM n");
    QList<QStringList> rows;
    for (int i = 0; i < kRows; ++i)
        rows << QStringList{QString("B%1").arg(100000 + i),
                            QString("货品%1号 规格齐全的长名称").arg(i),
                            QString("%1x%2").arg(i % 50).arg(i % 7),
                            i % 2 ? "个" : "把",
                            QString("五金/类%1/小类%2").arg(i % 10).arg(i % 4),
                            QString::number(10 + i % 97 * 0.25),
                            "100",
                            "5",
                            "导入"};
    const QString file =
        xlsx("bench.xlsx",
             {"货品编码", "货品名称", "规格", "单位", "货品类别", "销售价", "最高库存", "最低库存", "备注"},
             rows, {0});

    QElapsedTimer timer;
    timer.start();
    const import::Sheet sheet = import::readSheet(file);
    const qint64 readMs = timer.restart();
    import::ImportOptions options;
    options.updateExisting = true;
    const import::ImportPlan p = import::checkSheet(db(), import::ImportKind::Goods, sheet, options);
    const qint64 checkMs = timer.restart();
    ASSERT_TRUE(p.canImport()) << problemsOf(p).mid(0, 5).join(';').toStdString();
    const import::ImportResult r = write(p);
    const qint64 writeMs = timer.elapsed();

    EXPECT_EQ(r.added, 8000);
    EXPECT_EQ(r.updated, 2000);
    EXPECT_EQ(r.nodesCreated, 30); // 10 classes, 20 of their sub-classes
    EXPECT_EQ(count("goods"), kRows);
    const qint64 total = readMs + checkMs + writeMs;
    std::cout << "[import bench] " << (isPostgres() ? "PostgreSQL" : "SQLite") << ": " << kRows
              << " goods rows: read " << readMs << " ms, check " << checkMs << " ms, import " << writeMs
              << " ms, total " << total << " ms" << std::endl;
    EXPECT_LT(total, isPostgres() ? 10000 : 5000);
}

QV_INSTANTIATE_FOR_ENGINES(ImportBench);

} // namespace
} // namespace qv::test
