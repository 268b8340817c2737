// 10,000 goods rows from .xlsx: read, checked and imported, with the times
// printed. Bounds: 5 s on SQLite, 10 s on PostgreSQL, for the three steps
// together.

#include "import_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <iostream>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace qv::test {
namespace {

// Each row's code is 'B' followed by 100000 + i. With the 2,000 seeded codes B100000 to B101999
// matching the first 2,000 rows, the expected split is 8,000 added and 2,000 updated.
constexpr int kRows = 10000;

class ImportBench : public ImportTest {};

// Runs once per engine. Reading, checking and writing are timed separately, and only their sum is
// held to the bound.
TEST_P(ImportBench, TenThousandGoods) {
    // 2,000 goods exist already and are updated; the categories are paths,
    // thirty of them new.
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) "
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                 "SELECT 'B' || CAST(100000 + i AS TEXT), '旧名', '0002' FROM n");
    // The category is 五金/类(i%10)/小类(i%4). The pair of remainders repeats every 20 rows, so it
    // yields 10 classes and 20 sub-classes under the existing 五金. The price parses as 10 + (i %
    // 97) * 0.25, so for i = 100 it is 10.75.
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
    // Column 0 is written as text, so the codes stay strings in the cells.
    const QString file =
        xlsx("bench.xlsx",
             {"货品编码", "货品名称", "规格", "单位", "货品类别", "销售价", "最高库存", "最低库存", "备注"},
             rows, {0});

    QElapsedTimer timer;
    timer.start();
    const import::Sheet sheet = import::readSheet(file);
    // restart() returns the time since the last start and begins timing anew, so each step's
    // milliseconds exclude the step before.
    const qint64 readMs = timer.restart();
    import::ImportOptions options;
    // Without this option the 2,000 existing codes would be skipped rather than updated.
    options.updateExisting = true;
    const import::ImportPlan p = import::checkSheet(db(), import::ImportKind::Goods, sheet, options);
    const qint64 checkMs = timer.restart();
    // On failure, only the first five problems are printed, which keeps the output short for a
    // large sheet.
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
    // The bound is 10,000 ms on PostgreSQL and 5,000 ms on SQLite.
    EXPECT_LT(total, isPostgres() ? 10000 : 5000);
}

QV_INSTANTIATE_FOR_ENGINES(ImportBench);

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. A peak only rises, so a
// difference of two readings shows growth above the earlier high-water mark.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A sheet of a million rows is refused after the limit, read as a stream:
// the memory it takes stays near what the kept rows need.
TEST(ImportBenchFile, MillionRowsAreRefusedWithBoundedMemory) {
    QTemporaryDir dir;
    const QString file = dir.filePath("million.xlsx");
    lxw_workbook_options options = {};
    // constant_memory makes libxlsxwriter flush each row to disk as it goes, so building the
    // million-row file does not hold it all in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "货品编码", nullptr);
    worksheet_write_string(sheet, 0, 1, "货品名称", nullptr);
    worksheet_write_string(sheet, 0, 2, "销售价", nullptr);
    // Rows 1 to 1,000,000 plus the header at row 0 give the 1,000,001 rows that the progress
    // callback expects as its total.
    for (int r = 1; r <= 1000000; ++r) {
        worksheet_write_string(sheet, r, 0, QByteArray::number(100000 + r).constData(), nullptr);
        worksheet_write_string(sheet, r, 1, "一个相当长的货品名称", nullptr);
        worksheet_write_number(sheet, r, 2, r * 0.5, nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    // Taken after the file is written, so the writer's own memory is already in this peak and does
    // not count as growth.
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    qint64 reports = 0;
    try {
        import::readSheet(file, [&reports](qint64, qint64 total) {
            EXPECT_EQ(total, 1000001); // from the sheet's dimension
        ++reports;
        return true;
    });
    // Reached only if readSheet returns without throwing.
    FAIL() << "a million rows were accepted";
}
catch (const import::ImportError& e) {
    EXPECT_EQ(e.message(), "文件的数据超过200000行，请分成几个不超过200000行的文件分别导入。");
}
const long grown = peakKilobytes() - before;
std::cout << "[import bench] 1,000,000-row sheet refused after " << timer.elapsed() << " ms, peak memory +"
          << grown / 1024 << " MB, " << reports << " progress reports" << std::endl;
// More than 100 reports are expected before the refusal at 200,000 rows.
EXPECT_GT(reports, 100);
// The allowed growth is 300 × 1024 KB, which is 300 MB.
EXPECT_LT(grown, 300 * 1024);
} // namespace

} // namespace qv::test
} // namespace qv::test
