// 树型结构维护: loops cut, closure rows rebuilt, on categories and areas.
#include "core/sql.h"
#include "masterdata/treemaintenance.h"
#include "masterdata_fixtures.h"

namespace qv::test {
namespace {

// Each case gives child-to-parent links, a start code and whether the walk from that code comes
// back to it. A node that only hangs below a loop ("below a loop", "below a self loop") must give
// false, so the walk has to stop on a repeat without calling it a loop of the start. A parent
// absent from the links ("missing parent") and a start code that is not in them ("unknown code")
// both end the walk with false.
TEST(ParentChainLoopsTest, EndsOnEveryShapeOfLinks) {
    struct Case {
        const char* name;
        ParentLinks links;
        const char* code;
        bool loops;
    };
    const Case cases[] = {
        {"top level", {{"A", "0000"}}, "A", false},
        {"own parent", {{"A", "A"}}, "A", true},
        {"two-node loop", {{"A", "B"}, {"B", "A"}}, "A", true},
        {"three-node loop", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, "B", true},
        {"below a loop", {{"X", "A"}, {"A", "B"}, {"B", "A"}}, "X", false},
        {"below a self loop", {{"X", "A"}, {"A", "A"}}, "X", false},
        {"missing parent", {{"A", "Q"}}, "A", false},
        {"unknown code", {{"A", "0000"}}, "Z", false},
    };
    // The streamed case name is added to any failure message, so a failed row of the table can be
    // told apart from the others.
    for (const Case& k : cases)
        EXPECT_EQ(ParentChainLoops(k.links, QString::fromUtf8(k.code)), k.loops) << k.name;
}

// Runs the same rebuild checks on both kinds of tree, goods categories and areas. Each tree is
// reached through its window, and its links and closure rows are read straight from the database.
class TreeRebuildTest : public MasterTest {
protected:
    // Names one tree: the window key passed to window(), the base table, the closure table that
    // rebuildTree fills, and the key column of the base table.
    struct Tree {
        const char* window;
        const char* table;
        const char* closure;
        const char* key;
    };
    static constexpr Tree kTrees[] = {{"TFrmGoodsType", "GoodsType", "GoodsTypeTree", "GoodsType_no"},
                                      {"TFrmArea", "Area", "AreaTree", "Area_no"}};

    // Runs the rebuild through the window's controller, the same path a user's button takes, and
    // expects the single success message and nothing else.
    void rebuild(const Tree& t) {
        auto c = window(QString::fromUtf8(t.window));
        c->rebuildTree();
        EXPECT_EQ(shown(), QStringList{"树型结构维护成功"});
    }
    // The table and key names are spliced in with arg(), because identifiers cannot be bound. The
    // code is bound as :c.
    QString prevno(const Tree& t, const QString& code) {
        return textOf(db(), QStringLiteral("SELECT Prevno FROM %1 WHERE %2 = :c").arg(t.table, t.key),
                      {{"c", code}});
    }
    // Empties both tables, so the next scenario starts without nodes and closureOf cannot see rows
    // left by an earlier one.
    void clear(const Tree& t) {
        runSql(db(), QStringLiteral("DELETE FROM %1").arg(t.table));
        runSql(db(), QStringLiteral("DELETE FROM %1").arg(t.closure));
    }
};

TEST_P(TreeRebuildTest, CutsLoopsAndWritesTheClosureRows) {
    for (const Tree& t : kTrees) {
        // Tags every failure inside the loop with the table name, because each check runs once per
        // tree.
        SCOPED_TRACE(t.table);
        const QString table = QString::fromUtf8(t.table);
        const QString closure = QString::fromUtf8(t.closure);

        // A node that is its own parent moves to the top.
        addNode(db(), table, "0001", "自己", "0001");
        // Trace: 0001 names itself as parent, so rebuild sets its Prevno to "0000" and writes the
        // same two rows that a node created at the top gets (compare the 0001 rows of the
        // three-level case).
        rebuild(t);
        EXPECT_EQ(prevno(t, "0001"), "0000");
        EXPECT_EQ(closureOf(db(), closure, "0001"), QStringList({"000000|000000", "0001|0001"}));
        clear(t);

        // Two nodes that are each other's parent: the first moves to the top,
        // which breaks the loop for the second.
        addNode(db(), table, "0001", "甲", "0002");
        addNode(db(), table, "0002", "乙", "0001");
        // Trace: 0001 points to 0002 and 0002 points to 0001. 0001 is moved to the top. 0002 then
        // reaches the top through 0001, so it keeps 0001 as parent and gets three rows.
        rebuild(t);
        EXPECT_EQ(prevno(t, "0001"), "0000");
        EXPECT_EQ(prevno(t, "0002"), "0001");
        EXPECT_EQ(closureOf(db(), closure, "0002"), QStringList({"0000|0001", "0001|0001", "0002|0002"}));
        clear(t);

        // A node below a loop that does not pass through it: the walk ends,
        // and the node gets the ancestors it has once the loop is cut.
        addNode(db(), table, "0001", "下级", "0002");
        addNode(db(), table, "0002", "甲", "0003");
        addNode(db(), table, "0003", "乙", "0002");
        // Trace: 0002 and 0003 point at each other and 0001 hangs below 0002. 0002 goes to the top
        // and 0003 keeps 0002. 0001 is not on the loop, so its Prevno stays 0002.
        rebuild(t);
        EXPECT_EQ(prevno(t, "0001"), "0002");
        EXPECT_EQ(prevno(t, "0002"), "0000");
        EXPECT_EQ(prevno(t, "0003"), "0002");
        EXPECT_EQ(closureOf(db(), closure, "0001"), QStringList({"0000|0002", "0001|0001", "0002|0002"}));
        EXPECT_EQ(closureOf(db(), closure, "0003"), QStringList({"0000|0002", "0002|0002", "0003|0003"}));
        clear(t);

        // Three levels; stale rows of an earlier shape disappear.
        addNode(db(), table, "0001", "一", "0000");
        addNode(db(), table, "0002", "二", "0001");
        addNode(db(), table, "0003", "三", "0002");
        // A row for 0003 that matches no real ancestor. After the rebuild it is gone, so the
        // rebuild replaces a node's closure rows rather than adding to them.
        runSql(db(),
               "INSERT INTO " + closure + " (Indirect_no, Direct_no, Self_no) VALUES ('9999','9999','0003')");
        rebuild(t);
        EXPECT_EQ(closureOf(db(), closure, "0003"),
                  QStringList({"0000|0002", "0001|0002", "0002|0002", "0003|0003"}));
        EXPECT_EQ(closureOf(db(), closure, "0002"), QStringList({"0000|0001", "0001|0001", "0002|0002"}));
        // 0001 has parent "0000", so it gets exactly the rows the self-parent case ended with.
        EXPECT_EQ(closureOf(db(), closure, "0001"), QStringList({"000000|000000", "0001|0001"}));
        clear(t);
    }
}

// An area saved without a parent stores an empty Prevno, not "0000". The rebuild then writes a row
// of two empty fields instead of the "000000|000000" row that a "0000" parent gets.
TEST_P(TreeRebuildTest, AnAreaWithoutParentGetsNoRootRow) {
    auto areas = window("TFrmArea");
    areas->add();
    const QString code = areas->value("Area_no").toString();
    EXPECT_EQ(code, "0001");
    areas->setValue("Area_Name", "无上级");
    ASSERT_TRUE(areas->save());
    EXPECT_EQ(textOf(db(), "SELECT Prevno FROM Area WHERE Area_no = '0001'"), "");
    areas->rebuildTree();
    EXPECT_EQ(closureOf(db(), "AreaTree", "0001"), QStringList({"0001|0001", "|"}));

    // Two areas may share parent and name; the area window tests no codes,
    // and the key refuses a repeated one with the database's message.
    areas->add();
    areas->setValue("Area_Name", "无上级");
    // This second area gets a proposed code of its own and is saved with the same empty parent and
    // the same name as the first, so neither is checked against other areas.
    ASSERT_TRUE(areas->save());
    areas->add();
    areas->setValue("Area_no", "0001");
    // 0001 is taken: the database refuses the insert, one error dialog is shown, and the window
    // stays in editing with the typed values.
    EXPECT_FALSE(areas->save());
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(areas->isEditing());
}

TEST_P(TreeRebuildTest, TheTreeWindowShowsTheRepairedLinks) {
    addNode(db(), "GoodsType", "0001", "甲", "0002");
    addNode(db(), "GoodsType", "0002", "乙", "0001");
    auto c = window("TFrmGoodsType");
    // Neither node reaches "0000", yet the tree shows exactly one root, so the window breaks the
    // loop when it shows it.
    ASSERT_EQ(c->tree().roots.size(), 1) << "a loop is shown cut, so it can be seen and repaired";
    c->selectNode("0002");
    // The rebuild runs while 0002 is selected. Afterwards the window still shows 0002, with its
    // parent 0001 shown by name.
    c->rebuildTree();
    EXPECT_EQ(c->currentNode(), "0002") << "the chosen node stays chosen";
    EXPECT_EQ(c->value("Prevno").toString(), "0001");
    EXPECT_EQ(c->displayText("Prevno"), "甲");
    const CodeTree& tree = c->tree();
    ASSERT_EQ(tree.roots.size(), 1);
    EXPECT_EQ(tree.nodes[tree.roots.first()].code, "0001");
    // The root's own row reads "0000", so after the rebuild the window reloads its rows from the
    // database instead of keeping the ones it first read.
    EXPECT_EQ(tree.nodes[tree.roots.first()].row.value("Prevno").toString(), "0000");
}

TEST_P(TreeRebuildTest, AFailedRebuildChangesNothing) {
    addNode(db(), "GoodsType", "0001", "自己", "0001");
    // With the closure table renamed away, the rebuild fails when it writes closure rows, after
    // the loop repair has been attempted.
    execDirect(db(), "ALTER TABLE GoodsTypeTree RENAME TO goodstypetree_gone");
    auto c = window("TFrmGoodsType");
    c->rebuildTree();
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Error).size(), 1);
    // No success message may follow the error.
    EXPECT_EQ(dialogs.texts(RecordingDialogs::Kind::Info), QStringList());
    // Prevno is still 0001, so the Prevno repair does not outlast the failed closure write.
    EXPECT_EQ(textOf(db(), "SELECT Prevno FROM GoodsType"), "0001") << "the repair was rolled back";
}

// Instantiates the parameterized TreeRebuildTest cases; without it no TEST_P body of this fixture
// runs.
QV_INSTANTIATE_FOR_ENGINES(TreeRebuildTest);

} // namespace
} // namespace qv::test
