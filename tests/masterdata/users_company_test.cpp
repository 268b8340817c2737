// The operators and rights window's rules and the company record.
#include "core/sql.h"
#include "masterdata/companycontroller.h"
#include "masterdata_fixtures.h"

namespace qv::test {
namespace {

class UsersTest : public MasterTest {
protected:
    // Opens a fresh users window on the row with the given code and checks that it landed there.
    // EXPECT_EQ lets the test go on with whatever row is current if the code is not found.
    std::unique_ptr<MasterDataController> usersAt(const QString& code) {
        auto c = window("TFrmUsers");
        c->setCurrentRow(c->indexOfCode(code));
        EXPECT_EQ(c->value("UserId").toString(), code);
        return c;
    }
    // Adds the operator through the window, so its code and name rules apply. A refused save fails
    // the test and shows every dialog text.
    void addOperator(const QString& code, const QString& name) {
        auto c = window("TFrmUsers");
        c->add();
        c->setValue("UserId", code);
        c->setValue("User_name", name);
        ASSERT_TRUE(c->save()) << dialogs.texts().join(' ').toStdString();
    }
    // Counts every row of Users, whatever window is open.
    int operators() { return sqlScalar(db(), "SELECT count(*) FROM Users").toInt(); }
};

TEST_P(UsersTest, TheBuiltInOperatorIsNeitherEditedNorDeleted) {
    auto c = usersAt("0001");
    c->edit();
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(shown(), QStringList{"此用户是系统内置超级用户不能修改!，只能修改它的密码"});
    EXPECT_FALSE(c->remove());
    EXPECT_EQ(shown(), QStringList{"此用户是系统内置超级用户不能删除!，只能修改它的密码"});
    // 0001 is the fixture's only operator, so a count of 1 shows that the refused remove deleted
    // nothing.
    EXPECT_EQ(operators(), 1);
}

// Accepted lengths after trimming: 4 (" 0002 "), 6, 8 and 10. Refused: 0, 5 and 12. Each refusal
// shows the same length message.
TEST_P(UsersTest, NewCodesNeedAValidLength) {
    auto c = window("TFrmUsers");
    const struct {
        const char* code;
        bool saved;
    } cases[] = {{"00001", false}, {"", false},        {"000000000001", false}, {"000001", true},
                 {" 0002 ", true}, {"00000003", true}, {"0000000004", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        c->add();
        // The code box is open whenever a new row is being added.
        EXPECT_TRUE(c->controlStates().codeBox);
        c->setValue("UserId", QString::fromUtf8(k.code));
        c->setValue("User_name", "操作员");
        EXPECT_EQ(c->save(), k.saved);
        if (!k.saved) {
            EXPECT_EQ(shown(), QStringList{"此用户编码长度不对，编码长度应该符合编码级数为4位编码"});
            // Cancels after a refused save, so the next add starts from browsing and not from the
            // failed row.
            c->cancel();
        }
    }
    // Codes are listed in string order, which is why the ten-character "0000000004" comes first. "
    // 0002 " was stored trimmed as "0002".
    EXPECT_EQ(codes(*c), QStringList({"0000000004", "00000003", "000001", "0001", "0002"}));
}

TEST_P(UsersTest, RightsAreSavedAndPasswordsAreLeftAlone) {
    addOperator("0002", "张三");
    auto c = usersAt("0002");
    EXPECT_FALSE(c->value("N20").toBool()) << "a new operator starts without rights";
    c->edit();
    // The code of an existing operator cannot be edited.
    EXPECT_FALSE(c->controlStates().codeBox);
    c->setValue("N20", true);
    c->setValue("N53", true);
    c->setValue("JIzhang", true);
    ASSERT_TRUE(c->save());
    const QSqlRecord row = storedRow(db(), "Users", "UserId", "0002");
    EXPECT_TRUE(row.value("N20").toBool());
    EXPECT_TRUE(row.value("N53").toBool());
    EXPECT_TRUE(row.value("JIzhang").toBool());
    EXPECT_FALSE(row.value("N21").toBool());
    EXPECT_FALSE(row.value("N7").toBool());
    // A new operator is saved with an empty password, not a null one.
    EXPECT_EQ(row.value("PSWord").toString(), "");

    // Columns the window does not show keep what the database holds.
    runSql(db(), "UPDATE Users SET PSWord = 'secret', N7 = :yes, N16 = :yes WHERE UserId = '0002'",
           {{"yes", true}});
    c = usersAt("0002");
    c->edit();
    c->setValue("User_name", "张三丰");
    c->setValue("N20", false);
    // The save writes only the columns the window shows. The password and the rights set behind
    // its back survive, while the shown N20 and User_name take the new values.
    ASSERT_TRUE(c->save());
    const QSqlRecord after = storedRow(db(), "Users", "UserId", "0002");
    EXPECT_EQ(after.value("PSWord").toString(), "secret");
    EXPECT_TRUE(after.value("N7").toBool());
    EXPECT_TRUE(after.value("N16").toBool());
    EXPECT_FALSE(after.value("N20").toBool());
    EXPECT_EQ(after.value("User_name").toString(), "张三丰");
}

TEST_P(UsersTest, AnOperatorNamedAsAMakerStays) {
    addOperator("0002", "张三");
    addOperator("0003", "李四");
    // The bill names its maker by operator name, not code, so deletion is checked against names.
    addBill(db(), "FH20240105000200001", {{"MakeBill", "张三"}});
    addMoneyBill(db(), "SK20240105000300001", "K01"); // made by 张三 too

    auto c = usersAt("0002");
    EXPECT_FALSE(c->remove());
    EXPECT_EQ(shown(), QStringList{"此用户名称已经使用不能删除!"});

    // Renamed, the old name no longer blocks; bills keep the old name.
    c->edit();
    c->setValue("User_name", "张三丰");
    // After the rename no bill carries the current name, so remove succeeds silently. The stored
    // bill still reads 张三: renaming does not rewrite bills.
    ASSERT_TRUE(c->save());
    EXPECT_TRUE(c->remove());
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(textOf(db(), "SELECT MakeBill FROM CRBillM"), "张三");

    // Every money bill now names 李四, so 0003 is blocked through ShouFuKBill alone.
    runSql(db(), "UPDATE ShouFuKBill SET MakeBill = '李四'");
    c = usersAt("0003");
    EXPECT_FALSE(c->remove()) << "money bills name their maker too";
    EXPECT_EQ(shown(), QStringList{"此用户名称已经使用不能删除!"});
}

TEST_P(UsersTest, TheLastOperatorIsNotDeleted) {
    addOperator("0002", "张三");
    // Removes the built-in 0001 behind the window's back, so 0002 is the only operator left.
    runSql(db(), "DELETE FROM Users WHERE UserId = '0001'");
    auto c = usersAt("0002");
    EXPECT_FALSE(c->remove());
    // The refusal to delete the last operator shows no message; only the unchanged count shows it.
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(operators(), 1);
}

QV_INSTANTIATE_FOR_ENGINES(UsersTest);

// Uses EngineTest, not MasterTest, and keeps its own RecordingDialogs, which is handed to each
// CompanyController it builds.
class CompanyTest : public EngineTest {
protected:
    RecordingDialogs dialogs;
};

TEST_P(CompanyTest, EditsTheCompanyRecord) {
    CompanyController c(data(), dialogs);
    c.open();
    ASSERT_TRUE(c.hasRecord());
    // The fixture's company row has code 0001 and FHPrintCount 7.
    EXPECT_EQ(c.text("单位编码"), "0001");
    EXPECT_EQ(c.text("FHPrintCount"), "7");

    // Typing while browsing is dropped, as the next check shows.
    c.setText("单位名称", "不在编辑");
    EXPECT_NE(c.text("单位名称"), "不在编辑") << "boxes are read-only while browsing";
    c.edit();
    // The code is typed as 0002, yet the row is still found under 0001 after the save, so the code
    // is not written.
    c.setText("单位编码", "0002");
    c.setText("单位名称", "杭州五金公司");
    c.setText("地址电话", "杭州 0571-1234");
    // " 12 " is trimmed and stored as the number 12.
    c.setText("FHPrintCount", " 12 ");
    c.setText("CKPrintCount", "1");
    c.setText("CGPrintCount", "99");
    ASSERT_TRUE(c.save());
    EXPECT_FALSE(c.isEditing());
    const QSqlRecord row = storedRow(db(), "DanWei", "单位编码", "0001");
    EXPECT_EQ(row.value("单位名称").toString(), "杭州五金公司");
    EXPECT_EQ(row.value("FHPrintCount").toDouble(), 12);
    EXPECT_EQ(row.value("CGPrintCount").toDouble(), 99);
    // After the save, the company info under "cDeptID" returns the new name, so the save updates
    // that data too.
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "杭州五金公司");
}

TEST_P(CompanyTest, RefusesLineCountsThatAreNoWholeNumberFrom1To99) {
    CompanyController c(data(), dialogs);
    c.open();
    c.edit();
    // Refused: 0 and 100 (outside 1 to 99), 7.5 (not whole), abc and the empty text (not numbers),
    // and -3. Each refusal keeps the window in editing.
    for (const char* count : {"0", "100", "7.5", "abc", "", "-3"}) {
        SCOPED_TRACE(count);
        c.setText("CKPrintCount", QString::fromUtf8(count));
        EXPECT_FALSE(c.save());
        EXPECT_EQ(dialogs.texts(), QStringList{"仓库单据打印行数必须是1到99之间的整数!"});
        EXPECT_TRUE(c.isEditing());
        // Clears the recorded dialogs, so the next value is checked against its own message only.
        dialogs.clear();
    }
    // The stored CKPrintCount still holds the fixture's 7, so no refused save wrote anything.
    EXPECT_EQ(sqlScalar(db(), "SELECT CKPrintCount FROM DanWei").toDouble(), 7);
}

TEST_P(CompanyTest, StartsTheRecordWhenThereIsNone) {
    runSql(db(), "DELETE FROM DanWei");
    CompanyController c(data(), dialogs);
    // With no DanWei row, open() leaves hasRecord() false. edit() then proposes code 0001, and the
    // save inserts the row.
    c.open();
    EXPECT_FALSE(c.hasRecord());
    c.edit();
    EXPECT_EQ(c.text("单位编码"), "0001");
    c.setText("单位名称", "新公司");
    for (const char* column : {"FHPrintCount", "CKPrintCount", "CGPrintCount"})
        c.setText(QString::fromUtf8(column), "7");
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(c.hasRecord());
    EXPECT_EQ(data().GetCompanyInfo("cDeptID"), "新公司");
}

QV_INSTANTIATE_FOR_ENGINES(CompanyTest);

} // namespace
} // namespace qv::test
