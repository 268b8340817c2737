// Goods imported with their barcode and further units ("单位2/换算2/条码2/进价2/售价2", "单位3/…").

#include "import_fixture.h"

namespace qv::test {
namespace {

using import::ImportKind;

// The header has two extra units after the base unit. 单位3 has no 进价3/售价3 columns here, although
// the template offers them.
const QStringList kHeader = {"货品编码", "货品名称", "单位",  "货品类别", "条码",  "单位2", "换算2",
                             "条码2",    "进价2",    "售价2", "单位3",    "换算3", "条码3"};
// The indices are those of 货品编码, 条码, 条码2 and 条码3 in kHeader.
const QList<int> kText = {0, 4, 7, 12}; // codes and barcodes keep their digits as typed

class ImportUnitsTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        // The existing goods E1 keeps a barcode, and its 箱 unit (factor 24, barcode, sale price
        // 80) supplies the clashes and the update target for the tests below.
        runSql(db(),
               "INSERT INTO unit (Unit_no, Unit_name, Remark) VALUES ('0003', '瓶', ''), ('0004', '箱', ''), "
               "('0005', '盒', '')");
        runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, Unit_name, GoodsType_no, BarCode) VALUES "
                     "('E1', '啤酒', '瓶', '0001', '6901234567892')");
        runSql(db(), "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, OutPrice) VALUES "
                     "('E1', '箱', 24, '2000000000015', 80)");
    }

    // One row of the header above, the cells after the name given from 单位 on.
    static QStringList row(const QString& code, const QStringList& rest) {
        QStringList cells = {code, "货品" + code};
        cells << rest;
        // Pads with empty cells up to kHeader's 13 columns, so short rows leave the later unit
        // columns blank.
        while (cells.size() < kHeader.size())
            cells << QString();
        return cells;
    }

    QStringList units(const QString& goods) {
        QSqlQuery q = runSql(db(),
                             "SELECT Unit_name, Factor, BarCode, InPrice, OutPrice FROM GoodsUnit "
                             "WHERE Goods_no = :goods ORDER BY Factor",
                             {{"goods", goods}});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1×%2 %3 %4 %5")
                        .arg(q.value(0).toString())
                        .arg(q.value(1).toDouble())
                        .arg(q.value(2).isNull() ? "-" : q.value(2).toString(),
                             q.value(3).isNull() ? "-" : QString::number(q.value(3).toDouble()),
                             q.value(4).isNull() ? "-" : QString::number(q.value(4).toDouble()));
        return rows;
    }
};

TEST_P(ImportUnitsTest, NewGoodsComeWithTheirBarcodeAndUnitsInOneImport) {
    const QString file = xlsx(
        "units.xlsx", kHeader,
        {row("G1", {"瓶", "0001", "6911111111111", "箱", "24", "6922222222222", "", "80", "盒", "6", ""}),
         row("G2", {"个", "0001"})},
        kText);
    const import::ImportPlan p = plan(ImportKind::Goods, file);
    ASSERT_TRUE(p.canImport()) << problemsOf(p).join(';').toStdString();
    EXPECT_TRUE(p.unknownColumns.isEmpty()) << p.unknownColumns.join(',').toStdString();
    write(p);
    EXPECT_EQ(text("SELECT BarCode FROM goods WHERE Goods_no = 'G1'"), "6911111111111");
    EXPECT_TRUE(sqlScalar(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'G2'").isNull())
        << "no barcode is none, not an empty one";
    // 盒 (factor 6) sorts before 箱 (factor 24). Empty cells are stored as NULL, not as zero or an
    // empty string.
    EXPECT_EQ(units("G1"), QStringList({"盒×6 - - -", "箱×24 6922222222222 - 80"}))
        << "an empty price is none: the base price times the factor";
    EXPECT_TRUE(units("G2").isEmpty());

    // The template offers the same columns.
    const QString path = files.filePath("template.xlsx");
    import::writeTemplate(path, ImportKind::Goods);
    const QStringList header = import::readSheet(path).header;
    // The template also carries 进价3 and 售价3.
    for (const QString& caption : kHeader + QStringList{"进价3", "售价3"})
        EXPECT_TRUE(header.contains(caption)) << caption.toStdString();
}

TEST_P(ImportUnitsTest, EachBadUnitOrBarcodeIsNamedOnItsRow) {
    // Each case is one row, so case i sits on sheet row i + 2. A null problem marks a row that is
    // valid on its own.
    const struct {
        QStringList cells;
        const char* problem;
    } cases[] = {
        {row("B1", {"瓶", "0001", "", "箱", "0"}), "换算2：换算必须大于0"},
        {row("B2", {"瓶", "0001", "", "箱", "abc"}), "换算2：不是有效的数字：“abc”"},
        {row("B3", {"瓶", "0001", "", "箱", ""}), "换算2：请填写换算：1箱等于多少个基本单位"},
        {row("B4", {"瓶", "0001", "", "盒", "1"}), "换算2：换算为1的单位与基本单位相同，不必另设"},
        {row("B5", {"瓶", "0001", "", "瓶", "6"}), "单位2：单位“瓶”与基本单位相同"},
        {row("B6", {"瓶", "0001", "", "", "12"}), "单位2：填写了换算、条码或价格，但没有填写单位"},
        {row("B7", {"瓶", "0001", "", "吨", "2"}), "单位2：计量单位“吨”不存在，请先在计量单位资料中增加"},
        {row("B8", {"瓶", "0001", "", "箱", "12", "", "", "", "箱", "24"}), "单位3：单位“箱”与单位2重复"},
        {row("B9", {"瓶", "0001", "6901234567892"}), "条码：条码“6901234567892”已被货品“E1”使用"},
        {row("BA", {"瓶", "0001", "", "箱", "12", "2000000000015"}),
         "条码2：条码“2000000000015”已被货品“E1”的单位“箱”使用"},
        {row("BB", {"瓶", "0001", "7000000000001"}), nullptr},
        {row("BC", {"瓶", "0001", "", "箱", "12", "7000000000001"}),
         "条码2：条码“7000000000001”与第12行重复"},
        {row("BD", {"瓶", "0001", "E1"}), "条码：条码“E1”与货品编码“E1”相同，扫描时分不清"},
        {row("BE", {"瓶", "0001", "", "箱", "12", "", "-5"}), "进价2：不能为负数"},
        {row("2000000000015", {"瓶", "0001"}), "货品编码：编码与货品“E1”的单位“箱”的条码相同，扫描时分不清"},
    };
    QList<QStringList> rows;
    QStringList expected;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        rows << cases[i].cells;
        if (cases[i].problem)
            expected << QStringLiteral("第%1行 %2").arg(i + 2).arg(QString::fromUtf8(cases[i].problem));
    }
    const QStringList before = dump("GoodsUnit", "Goods_no, Unit_name");
    const import::ImportPlan p = plan(ImportKind::Goods, xlsx("bad.xlsx", kHeader, rows, kText));
    EXPECT_EQ(problemsOf(p), expected);
    // Every case but BB fails, so 14 error rows are expected.
    EXPECT_EQ(p.errorRows, expected.size());
    // writing a plan with errors throws, and the GoodsUnit dump shows nothing was written.
    EXPECT_THROW(write(p), import::ImportError);
    EXPECT_EQ(dump("GoodsUnit", "Goods_no, Unit_name"), before);
}

TEST_P(ImportUnitsTest, AnUpdateAddsUnitsAndPricesButNeverChangesAFactor) {
    // Its own barcodes again are no clash; a blank keeps what is stored.
    const QString update = xlsx("update.xlsx", kHeader,
                                {row("E1", {"", "", "6901234567892", "箱", "", "2000000000015", "70", "90",
                                            "盒", "6", "6933333333333"})},
                                kText);
    const import::ImportPlan p = plan(ImportKind::Goods, update, true);
    ASSERT_TRUE(p.canImport()) << problemsOf(p).join(';').toStdString();
    write(p);
    // 箱 keeps factor 24 and its barcode, while its prices become 70 and 90. The stored 80 is
    // replaced.
    EXPECT_EQ(units("E1"), QStringList({"盒×6 6933333333333 - -", "箱×24 2000000000015 70 90"}));
    EXPECT_EQ(text("SELECT BarCode FROM goods WHERE Goods_no = 'E1'"), "6901234567892");

    // Giving the existing 箱 a factor of 12 instead of 24 is refused at checking time.
    const import::ImportPlan refactor = plan(
        ImportKind::Goods, xlsx("factor.xlsx", kHeader, {row("E1", {"", "", "", "箱", "12"})}, kText), true);
    EXPECT_EQ(problemsOf(refactor),
              QStringList({"第2行 换算2：单位“箱”的换算现为24，导入不修改换算；要修改请在货品档案中进行"}));
}

QV_INSTANTIATE_FOR_ENGINES(ImportUnitsTest);

} // namespace
} // namespace qv::test
