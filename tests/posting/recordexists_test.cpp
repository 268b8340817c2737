/*
 * Checks that RecordExists finds rows through tables and a view, answers false on errors, and that
 * recordExistsOrThrow raises DbError instead.
 */
#include "core/errors.h"
#include "core/sql.h"
#include "posting/recordexists.h"
#include "support/test_database.h"

namespace qv::test {
namespace {

using RecordExistsTest = EngineTest;

TEST_P(RecordExistsTest, FindsRowsOfTablesAndViews) {
    runSql(db(),
           "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES ('0001', '五金', '0000')");
    // The doubled quote stores G'1, so the lookup below must pass the quote through as data.
    runSql(db(), "INSERT INTO goods (Goods_no, Goods_name, GoodsType_no) VALUES ('G''1', '螺丝', '0001')");
    EXPECT_TRUE(RecordExists(db(), "goods", "Goods_no", "G'1"));
    EXPECT_FALSE(RecordExists(db(), "goods", "Goods_no", "G1"));
    EXPECT_TRUE(RecordExists(db(), "GoodsTypeGoodsView", "GoodsType_no", "G'1"));
    // Prevno comes from the goods type, so the goods row is found through its type.
    EXPECT_TRUE(RecordExists(db(), "GoodsTypeGoodsView", "Prevno", "0001"));
    EXPECT_FALSE(RecordExists(db(), "CKMXZ", "BillNo", "CG2026121200010001"));
}

TEST_P(RecordExistsTest, ErrorsAnswerFalseOrRaiseOnRequest) {
    EXPECT_FALSE(RecordExists(db(), "NoSuchTable", "x", "1"));
    EXPECT_FALSE(RecordExists(db(), "goods; DROP TABLE goods", "x", "1"));
    EXPECT_THROW(recordExistsOrThrow(db(), "NoSuchTable", "x", "1"), DbError);
    // Shows goods still exists after the name carrying a second statement.
    EXPECT_NO_THROW(runSql(db(), "SELECT * FROM goods"));
}

QV_INSTANTIATE_FOR_ENGINES(RecordExistsTest);

} // namespace
} // namespace qv::test
