// EAN-13 check digits and the shop's own barcode numbers.

#include "core/barcodes.h"
#include "core/ean13.h"
#include "core/sql.h"
#include "support/test_database.h"

namespace qv::test {
namespace {

// EAN-13 check digit: weights 1 and 3 alternate over the twelve digits from the left, and the
// check is (10 − sum mod 10) mod 10. For 500000000000 the sum is 5×1 = 5, so the check is 5; for
// 200000000001 it is 2×1 + 1×3 = 5, again 5.
TEST(Ean13, CheckDigitsOfKnownCodes) {
    const struct {
        const char* twelve;
        int check;
    } cases[] = {
        {"690123456789", 2}, // 6901234567892, a common sample
        {"400638133393", 1}, // 4006381333931
        {"978020137962", 4}, // 9780201379624, a book
        {"500000000000", 5}, // a weighted sum of 5
        {"000000000000", 0}, {"200000000001", 5},
    };
    for (const auto& c : cases) {
        const QString twelve = QString::fromLatin1(c.twelve);
        EXPECT_EQ(ean13CheckDigit(twelve), c.check) << c.twelve;
        EXPECT_TRUE(isValidEan13(twelve + QString::number(c.check))) << c.twelve;
        // (check + 1) % 10 always gives a digit other than the right one, so a valid length with a
        // wrong check must be refused.
        EXPECT_FALSE(isValidEan13(twelve + QString::number((c.check + 1) % 10))) << c.twelve;
    }
    // Wrong lengths, a letter and full-width digits all give −1 rather than a digit.
    for (const char* bad : {"", "69012345678", "6901234567890", "69012345678a", "６９０１２３４５６７８９"})
        EXPECT_EQ(ean13CheckDigit(QString::fromUtf8(bad)), -1) << bad;
    // Twelve digits are the input of the check digit, not a full code.
    EXPECT_FALSE(isValidEan13("690123456789"));
}

TEST(Ean13, InStoreNumbersFollowTheHighestInUseAndSkipTakenOnes) {
    // In-store numbers are "20", a ten-digit sequence and a check digit; with none in use the
    // sequence starts at 1 (…0001 + check 5, …0002 + check 2).
    EXPECT_EQ(nextInStoreNumbers({}, 2), QStringList({"2000000000015", "2000000000022"}));
    // Other prefixes, other lengths and makers' numbers do not move the sequence.
    EXPECT_EQ(nextInStoreNumbers({"2000000000053", "6901234567892", "20000000009", "2100000000997"}, 1),
              QStringList({"2000000000060"}));
    // At the end of the sequence the gaps from the start are used.
    EXPECT_EQ(nextInStoreNumbers({"2099999999992", "2000000000015", "2000000000039"}, 2),
              QStringList({"2000000000022", "2000000000046"}));
    for (const QString& code : nextInStoreNumbers({"2000000000015"}, 5))
        EXPECT_TRUE(isValidEan13(code)) << code.toStdString();
}

// Runs on the database that EngineTest provides through db().
class Ean13Database : public EngineTest {};

TEST_P(Ean13Database, GoodsAndUnitsWithoutABarcodeGetFreeNumbers) {
    // In use afterwards: sequences 1 (G4's barcode), 2 (G3's box unit) and 3 (a goods code). NULL
    // and empty barcodes both count as missing.
    for (const char* sql : {
             "INSERT INTO goods (Goods_no, Goods_name, Unit_name, BarCode) VALUES ('G1', '啤酒', '瓶', NULL)",
             "INSERT INTO goods (Goods_no, Goods_name, Unit_name, BarCode) VALUES ('G2', '可乐', '瓶', '')",
             "INSERT INTO goods (Goods_no, Goods_name, Unit_name, BarCode) VALUES ('G3', '汽水', '瓶', "
             "'6901234567892')",
             // Numbers in use: a goods item's, a unit's and a goods code that is a number.
             "INSERT INTO goods (Goods_no, Goods_name, Unit_name, BarCode) VALUES ('G4', '矿泉水', '瓶', "
             "'2000000000015')",
             "INSERT INTO goods (Goods_no, Goods_name, Unit_name) VALUES ('2000000000039', '苏打水', '瓶')",
             "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES ('G1', '箱', 24, NULL)",
             "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES ('G3', '箱', 24, "
             "'2000000000022')",
             "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode) VALUES ('G3', '托', 480, '')",
         })
        runSql(db(), sql);

    EXPECT_FALSE(isBarcodeFree(db(), "6901234567892"));
    EXPECT_FALSE(isBarcodeFree(db(), "2000000000022"));
    EXPECT_FALSE(isBarcodeFree(db(), "2000000000039")) << "a goods code scans as well";
    EXPECT_TRUE(isBarcodeFree(db(), "2000000000046"));
    // An empty code is reported as free, so missing barcodes are never treated as a clash.
    EXPECT_TRUE(isBarcodeFree(db(), ""));

    // Highest in-store sequence in use is 3, so numbers 4, 5, 6 and 7 are handed out: goods rows
    // first (unit name empty), then unit rows, in the order shown in the expected list.
    const QList<AssignedBarcode> assigned = assignInStoreBarcodes(db(), {"G1", "G2", "G3"});
    QStringList written;
    for (const AssignedBarcode& a : assigned)
        written << a.goodsNo + "/" + a.unitName + "=" + a.barcode;
    EXPECT_EQ(written, QStringList({"G1/=2000000000046", "G2/=2000000000053", "G1/箱=2000000000060",
                                    "G3/托=2000000000077"}));
    EXPECT_EQ(sqlScalar(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'G1'").toString(), "2000000000046");
    EXPECT_EQ(sqlScalar(db(), "SELECT BarCode FROM GoodsUnit WHERE Goods_no = 'G3' AND Unit_name = '托'")
                  .toString(),
              "2000000000077");
    EXPECT_EQ(sqlScalar(db(), "SELECT BarCode FROM goods WHERE Goods_no = 'G3'").toString(), "6901234567892")
        << "a barcode that exists stays";

    // After the first assignment every goods and unit row has a barcode, so a second call assigns
    // nothing.
    EXPECT_TRUE(assignInStoreBarcodes(db(), {"G1", "G2", "G3", "G4"}).isEmpty()) << "nothing left to give";
    EXPECT_TRUE(assignInStoreBarcodes(db(), {}).isEmpty());
}

// Registers this fixture's TEST_P cases with the engine parameters the macro supplies.
QV_INSTANTIATE_FOR_ENGINES(Ean13Database);

} // namespace
} // namespace qv::test
