/*
 * Checks that SQL condition fragments join without their placeholders clashing and that LIKE
 * patterns escape their wildcards, then drives the customer, supplier and goods list searches on
 * each database engine. The fixture seeds master data and builds Picks over the data and a
 * scripted UI, then SearchFilters over that Picks. Each search test sets ui.onListSearch to fill
 * the form's boxes and confirm or cancel, calls a Build*SearchClause, and runs the returned clause
 * against its table through codes().
 */
#include "core/sql.h"
#include "core/sqlcondition.h"
#include "pick_fixtures.h"

namespace qv::test {
namespace {

// Appending b renumbers its placeholders after a's two, so b's values end up as :c3 to :c12. Ten
// values in b put :c1 next to :c10, so a renaming that matched by prefix would show up as a wrong
// value in the list.
TEST(SqlConditionTest, JoinedConditionsKeepTheirValuesApart) {
    SqlCondition a;
    a.append(" WHERE x = %1 AND y = %2", {1, 2});
    SqlCondition b;
    b.append(" AND z = %1", {3});
    for (int i = 0; i < 9; ++i)
        b.append(" AND w = %1", {10 + i}); // b now holds c1 ... c10
    a.append(b);
    EXPECT_EQ(a.params.size(), 12);
    // Every placeholder of the text names its own value.
    QStringList values;
    // Splitting on spaces works because each placeholder in these fragments stands between spaces;
    // the colon is dropped because params is looked up by the bare name.
    for (const QString& token : a.text.split(' ', Qt::SkipEmptyParts))
        if (token.startsWith(':'))
            values << a.params.value(token.mid(1)).toString();
    EXPECT_EQ(values, QStringList({"1", "2", "3", "10", "11", "12", "13", "14", "15", "16", "17", "18"}));
}

TEST(SqlConditionTest, LikePatternEscapesItsWildcards) {
    // Percent, underscore and backslash each get a backslash, and the text is wrapped in percent
    // signs for a contains match; the quote stays as it is because the pattern is bound as a
    // value.
    EXPECT_EQ(likeContainsPattern("a%b_c\\d'"), "%a\\%b\\_c\\\\d'%");
    // An empty text gives %%, which matches every row.
    EXPECT_EQ(likeContainsPattern(""), "%%");
}

class ListSearchTest : public EngineTest {
protected:
    // Skipped engines return before seeding. Picks is built first because SearchFilters takes a
    // reference to it.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        seedMasterData(db());
        picksPtr = std::make_unique<Picks>(data(), ui);
        filtersPtr = std::make_unique<SearchFilters>(*picksPtr);
    }

    // Types the texts into the boxes in order and confirms.
    void typeAndConfirm(QStringList texts) {
        // texts is captured by value because the callback only runs later, when a Build call opens
        // the form. Boxes past the given texts keep what the form put there, and returning true
        // confirms.
        ui.onListSearch = [texts](ListSearchForm& form) {
            for (int i = 0; i < texts.size(); ++i)
                form.fields[i].text = texts[i];
            return true;
        };
    }
    // Runs SELECT * on the table with the clause appended and collects the key column in the order
    // the engine returns it.
    QStringList codes(const QString& table, const QString& key, const SqlCondition& clause) {
        QSqlQuery query = runSql(db(), "SELECT * FROM " + table, clause);
        QStringList result;
        while (query.next())
            result << query.value(key).toString();
        // An empty clause has no ORDER BY, so the rows are sorted here instead; QStringList::sort
        // compares code units, so "K'04" comes before "K001" because the quote sorts below the
        // digit.
        if (clause.isEmpty())
            result.sort();
        return result;
    }

    ScriptedPickUi ui;
    std::unique_ptr<Picks> picksPtr;
    std::unique_ptr<SearchFilters> filtersPtr;
};

// Boxes are code, name, phone and contact. Only the last box holding more than blanks goes into
// the clause: for {"K00", "五金"} the name decides and matches only K003, and a box of spaces counts
// as empty.
TEST_P(ListSearchTest, TheLastFilledBoxDecides) {
    struct Case {
        QStringList texts;
        QString expectedText;
        QStringList expectedCodes;
    };
    const QString byName = " WHERE lower(Cust_Name) LIKE lower(:c1) ESCAPE '\\' ORDER BY Cust_No";
    const QList<Case> cases = {
        {{"K00", "五金"}, byName, {"K003"}},
        {{"K00", "", "", ""},
         " WHERE lower(Cust_No) LIKE lower(:c1) ESCAPE '\\' ORDER BY Cust_No",
         {"K001", "K002", "K003"}},
        {{"", "", "010", "   "},
         " WHERE lower(TelNo) LIKE lower(:c1) ESCAPE '\\' ORDER BY Cust_No",
         {"K'04", "K003"}},
        {{" ", "", "", ""}, "", {"K'04", "K001", "K002", "K003"}},
        // A quote and a percent sign are just characters.
        {{"", "'记%"}, byName, {"K001"}},
        {{"", "王'记"}, byName, {"K001", "K002"}},
        {{"k'0"}, " WHERE lower(Cust_No) LIKE lower(:c1) ESCAPE '\\' ORDER BY Cust_No", {"K'04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        typeAndConfirm(c.texts);
        // An empty previous clause, so a search with every box blank is expected to give empty
        // text.
        const SqlCondition clause = filtersPtr->BuildCustSearchClause({});
        EXPECT_EQ(clause.text, c.expectedText);
        EXPECT_EQ(codes("Cust", "Cust_No", clause), c.expectedCodes);
    }
}

TEST_P(ListSearchTest, EachListSearchHasItsBoxesAndCancelKeepsThePreviousClause) {
    QStringList labels;
    QString title;
    // Records the title and labels each form shows, then cancels by returning false.
    ui.onListSearch = [&](ListSearchForm& form) {
        title = form.title;
        labels.clear();
        for (const ListSearchField& f : form.fields)
            labels << f.label;
        return false;
    };
    SqlCondition previous;
    previous.append(" WHERE Cust_No = %1", {"K001"});
    // On cancel the previous clause comes back unchanged, both its text here and its params below.
    EXPECT_EQ(filtersPtr->BuildCustSearchClause(previous).text, previous.text);
    EXPECT_EQ(title, "请输入查询条件");
    EXPECT_EQ(labels, QStringList({"客户编码", "客户名称", "电话号码", "联 系 人"}));
    EXPECT_EQ(filtersPtr->BuildSupplierSearchClause(previous).params, previous.params);
    EXPECT_EQ(labels, QStringList({"供应商编码", "供应商名称", "电话号码", "联 系 人"}));
    // Only the labels matter here; the returned clause is not checked.
    filtersPtr->BuildGoodsSearchClause(previous);
    EXPECT_EQ(labels, QStringList({"货品编码", "货品名称", "规    格"}));

    typeAndConfirm({"", "供应"});
    EXPECT_EQ(codes("GongYing", "Cust_No", filtersPtr->BuildSupplierSearchClause(previous)),
              QStringList({"S001", "S002"}));
    typeAndConfirm({"", "", "m"});
    EXPECT_EQ(codes("goods", "Goods_no", filtersPtr->BuildGoodsSearchClause(previous)),
              QStringList({"L01", "L02"}));
    // Upper and lower case match alike on both engines.
    typeAndConfirm({"x9l"});
    EXPECT_EQ(codes("goods", "Goods_no", filtersPtr->BuildGoodsSearchClause(previous)), QStringList({"X9L"}));
}

// The TEST_P cases of this fixture only run once they are instantiated here.
QV_INSTANTIATE_FOR_ENGINES(ListSearchTest);

} // namespace
} // namespace qv::test
