// The duplicate and usage tests of every master-data window, and what a
// database error in one of them does.
#include "core/sql.h"
#include "masterdata_fixtures.h"

namespace qv::test {
namespace {

class MasterRulesTest : public MasterTest {
protected:
    // Seeds the categories 0001 > 0002 (holding G01 and G02) and an empty 0003. It seeds the areas
    // 0001 > 0002, 0003 holding five customers, 0004 holding five suppliers, and an empty 0005.
    // The one unit 个 is set on every goods row.
    void SetUp() override {
        MasterTest::SetUp();
        if (IsSkipped())
            return;
        addNode(db(), "GoodsType", "0001", "五金", "0000");
        addNode(db(), "GoodsType", "0002", "螺丝", "0001");
        addNode(db(), "GoodsType", "0003", "空类别", "0000");
        addGoods(db(), "G01", "锤子", "0002");
        addGoods(db(), "G02", "扳手", "0002");
        addNode(db(), "Area", "0001", "华东", "0000");
        addNode(db(), "Area", "0002", "杭州", "0001");
        addNode(db(), "Area", "0003", "华南", "0000");
        addNode(db(), "Area", "0004", "华北", "0000");
        addNode(db(), "Area", "0005", "西北", "0000");
        for (const char* code : {"K01", "K02", "K03", "K04", "K05"})
            addPartner(db(), "Cust", code, "客户", "0003");
        for (const char* code : {"S01", "S02", "S03", "S04", "S05"})
            addPartner(db(), "GongYing", code, "供应商", "0004");
        runSql(db(),
               "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001','一号库'), ('0002','二号库'), "
               "('0003','三号库')");
        runSql(db(),
               "INSERT INTO YeWuYuan (YeWuYuan_No, YeWuYuan_Name) VALUES ('0001','王五'), ('0002','赵六')");
        runSql(db(), "INSERT INTO unit (Unit_no, Unit_name) VALUES ('0001','个')");
        runSql(db(), "INSERT INTO YuanGong (YuanGong_No, YuanGong_Name) VALUES ('0001','钱七')");
        runSql(db(), "INSERT INTO SFkCode (ShouFu_No, ShouFu_Name) VALUES ('0001','现金')");
        runSql(db(), "UPDATE goods SET Unit_name = '个'");
    }

    // Makes the row with this code current: list windows find it with 查找.
    void goTo(MasterDataController& c, const QString& code) {
        if (c.def().family == MasterFamily::ListUnderTree) {
            ui.search(QStringList{code});
            c.search();
        }
        c.setCurrentRow(c.indexOfCode(code));
        // Fails the test at once when the search or code lookup did not land on the wanted row.
        ASSERT_EQ(c.row(c.currentRow()).value(c.def().codeColumn).toString(), code);
    }

    // Counts rows with that code straight in the window's table, apart from what the controller
    // lists.
    int count(const MasterDataController& c, const QString& code) {
        return sqlScalar(db(),
                         "SELECT count(*) FROM " + c.def().table + " WHERE " + c.def().codeColumn + " = :c",
                         {{"c", code}})
            .toInt();
    }
};

TEST_P(MasterRulesTest, NewCodesAreTestedForDuplicatesWithTheWindowsMessage) {
    struct Case {
        const char* window;
        const char* code;
        const char* message; // empty: saved
    };
    const Case cases[] = {
        {"TFrmGoods", "0001", "此货品编码已经存在!"}, // a category's code
        {"TFrmGoods", "G01", "此货品编码已经存在!"},
        {"TFrmGoods", " G01 ", "此货品编码已经存在!"}, // tested trimmed
        {"TFrmGoods", "G09", ""},
        {"TFrmGoodsType", "G02", "此类别编码已经存在!"}, // typed over the generated code
        {"TFrmGoodsType", "0002", "此类别编码已经存在!"},
        {"TFrmGoodsType", "0100", ""},
        {"TFrmCust", "0003", "此客户编码已经存在!"}, // an area's code
        {"TFrmCust", "K01", "此客户编码已经存在!"},
        {"TFrmCust", "S01", ""}, // a supplier's code is free for a customer
        {"TFrmGongYing", "0004", "此供应商编码已经存在!"},
        {"TFrmGongYing", "S02", "此供应商编码已经存在!"},
        {"TFrmGongYing", "K02", ""},
        {"TFrmUsers", "0001", "此用户编码已经存!"},
        {"TFrmArea", "0009", ""},
    };
    // Each case opens a fresh controller, adds a row, types code and name, and saves. An empty
    // message means the save must succeed silently and leave exactly one row under the trimmed
    // code, so " G01 " would be counted as "G01".
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.window) + " " + k.code);
        auto c = window(k.window);
        c->add();
        ASSERT_TRUE(c->isEditing());
        c->setValue(c->def().codeColumn, QString::fromUtf8(k.code));
        c->setValue(c->def().nameColumn, "新名称");
        const bool saved = c->save();
        const QString message = QString::fromUtf8(k.message);
        if (message.isEmpty()) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(shown(), QStringList());
            EXPECT_EQ(count(*c, QString::fromUtf8(k.code).trimmed()), 1);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(shown(), QStringList{message});
            // A refused save shows exactly one message and keeps the row in editing.
            EXPECT_TRUE(c->isEditing()) << "a refused code keeps the row in editing";
        }
    }
}

TEST_P(MasterRulesTest, UsedRowsAreNotDeleted) {
    // These bills and the rows below each make one code count as used, as the case comments say.
    // The CKMXZ row makes G01 used through goods, while its warehouse 0009 does not exist.
    addBill(db(), "CG20240105000100001", {{"Stock_no", "0001"}, {"Cust_No", "K04"}});
    addBill(db(), "DB20240105000100001", {{"Stock_no", "0003"}, {"Cust_No", "0002"}});
    addBill(db(), "FH20240105000100001", {{"Cust_No", "K01"}, {"YeWuYuan_No", "0001"}});
    addBill(db(), "CT20240105000100001", {{"Cust_No", "S01"}});
    addBill(db(), "XD20240105000100001", {{"Cust_No", "K05"}});
    addBill(db(), "CD20240105000100001", {{"Cust_No", "S05"}});
    // Own prices go with their customer or goods.
    runSql(db(),
           "INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES ('K04', 'G01', 1), ('K01', 'G02', 2)");
    addMoneyBill(db(), "SK20240105000100001", "K02");
    addMoneyBill(db(), "FK20240105000100001", "S02");
    runSql(db(),
           "INSERT INTO YingShouZKMXZ (PostDate, BillNo, Cust_No) VALUES ('20240105', '当前余额', 'K03')");
    runSql(db(),
           "INSERT INTO YingFuZKMXZ (PostDate, BillNo, Cust_No) VALUES ('20240105', '当前余额', 'S03')");
    runSql(db(), "INSERT INTO CKMXZ (BillNo, Goods_no, Stock_no) VALUES ('当前余额', 'G01', '0009')");

    struct Case {
        const char* window;
        const char* code;
        const char* message; // empty: deleted
    };
    const char* category = "此类别编码有下级类别或下挂货品，不能删除!";
    const char* area = "此区域编码有下级区域或下挂客户或下挂供应商，不能删除!";
    const Case cases[] = {
        {"TFrmGoods", "G01", "此产品编码已经使用不能删除!"},
        {"TFrmGoods", "G02", ""},
        {"TFrmGoodsType", "0001", category}, // has a sub-category
        {"TFrmGoodsType", "0002", category}, // has goods
        {"TFrmGoodsType", "0003", ""},
        {"TFrmArea", "0001", area}, // only a sub-area
        {"TFrmArea", "0003", area}, // customers
        {"TFrmArea", "0004", area}, // suppliers
        {"TFrmArea", "0005", ""},
        {"TFrmStock", "0001", "此仓库编码已经使用不能删除!"},
        {"TFrmStock", "0002", "此仓库编码已经使用不能删除!"}, // receiving warehouse of a transfer
        {"TFrmYeWuYuan", "0001", "此YeWuYuan_No已经使用不能删除!"},
        {"TFrmYeWuYuan", "0002", ""},
        {"TFrmCust", "K01", "此客户编码已经使用不能删除!"}, // a delivery
        {"TFrmCust", "K02", "此客户编码已经使用不能删除!"}, // a receipt
        {"TFrmCust", "K03", "此客户编码已经使用不能删除!"}, // the receivable ledger
        {"TFrmCust", "K04", ""},                            // only a purchase bill names the code
        {"TFrmCust", "K05", "此客户编码已经使用不能删除!"}, // a sales order
        {"TFrmGongYing", "S01", "此供应商编码已经使用不能删除!"},
        {"TFrmGongYing", "S02", "此供应商编码已经使用不能删除!"},
        {"TFrmGongYing", "S03", "此供应商编码已经使用不能删除!"},
        {"TFrmGongYing", "S04", ""},
        {"TFrmGongYing", "S05", "此供应商编码已经使用不能删除!"}, // a purchase order
        {"TFrmUnit", "0001", ""},                                 // goods keep the unit's name
        {"TFrmYuanGong", "0001", ""},
        {"TFrmSFkCode", "0001", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.window) + " " + k.code);
        auto c = window(k.window);
        const QString code = QString::fromUtf8(k.code);
        goTo(*c, code);
        const QString message = QString::fromUtf8(k.message);
        // remove() succeeds exactly when no message is expected. A deleted code is gone both from
        // the table and from the controller's list, while a refused one stays in both.
        EXPECT_EQ(c->remove(), message.isEmpty());
        EXPECT_EQ(shown(), message.isEmpty() ? QStringList() : QStringList{message});
        EXPECT_EQ(count(*c, code), message.isEmpty() ? 0 : 1);
        EXPECT_EQ(c->indexOfCode(code) < 0, message.isEmpty());
    }
    // Both price rows go: K04's with its customer and K01's G02 row with its goods, so 2 inserted
    // rows become 0.
    EXPECT_EQ(textOf(db(), "SELECT count(*) FROM CustPrice"), "0");
    // G02 has been deleted, so the query finds no row and textOf yields an empty string. G01 still
    // carries 个 after its unit was deleted.
    EXPECT_EQ(textOf(db(), "SELECT Unit_name FROM goods WHERE Goods_no = 'G02'"), QString());
    EXPECT_EQ(textOf(db(), "SELECT Unit_name FROM goods WHERE Goods_no = 'G01'"), "个");
}

TEST_P(MasterRulesTest, AUsageTestThatFailsStopsTheDelete) {
    // With CKMXZ renamed, the goods usage query fails. The delete is then refused with one
    // database error, the row stays, and G02 remains the current row.
    execDirect(db(), "ALTER TABLE CKMXZ RENAME TO ckmxz_gone");
    auto c = window("TFrmGoods");
    goTo(*c, "G02");
    EXPECT_FALSE(c->remove());
    ASSERT_EQ(dialogs.texts(RecordingDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs.texts(RecordingDialogs::Kind::Error).first().startsWith("数据库操作失败"));
    EXPECT_EQ(count(*c, "G02"), 1);
    EXPECT_EQ(c->indexOfCode("G02"), c->currentRow());
}

TEST_P(MasterRulesTest, ADuplicateTestThatFailsStopsTheSave) {
    // Dropping the view that the customer duplicate test reads makes that test fail. The save is
    // refused with one error, the row stays in editing, and nothing is written.
    execDirect(db(), "DROP VIEW AreaCustView");
    auto c = window("TFrmCust");
    c->add();
    c->setValue("Cust_No", "K09");
    EXPECT_FALSE(c->save());
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(c->isEditing());
    EXPECT_EQ(count(*c, "K09"), 0);
}

TEST_P(MasterRulesTest, ADeleteWhileEditingDoesNothing) {
    auto c = window("TFrmStock");
    // Delete while a row is in editing returns false without any message and leaves the row in
    // place.
    c->edit();
    ASSERT_TRUE(c->isEditing());
    EXPECT_FALSE(c->remove());
    EXPECT_EQ(count(*c, "0001"), 1);
    EXPECT_EQ(shown(), QStringList());
}

TEST_P(MasterRulesTest, DeletingACategoryLeavesItsClosureRows) {
    auto types = window("TFrmGoodsType");
    // rebuildTree writes the closure rows first, and shown() clears the messages it produced.
    // After 0003 is deleted, its two closure rows are still there.
    types->rebuildTree();
    shown();
    goTo(*types, "0003");
    ASSERT_TRUE(types->remove());
    EXPECT_EQ(closureOf(db(), "GoodsTypeTree", "0003"), QStringList({"000000|000000", "0003|0003"}));
}

QV_INSTANTIATE_FOR_ENGINES(MasterRulesTest);

} // namespace
} // namespace qv::test
