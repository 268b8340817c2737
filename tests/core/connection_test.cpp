/*
 * Checks connections, transactions and SQL helpers on each engine. It covers own connections
 * opened beside the shared one, Transaction rolling back unless committed, and a nested
 * Transaction throwing NestedTransaction while the outer one carries on. The remaining tests cover
 * driver text in DbError, bound values holding quotes, and a query run while another result is
 * still being read.
 */
#include "core/connection.h"
#include "core/errors.h"
#include "core/sql.h"
#include "support/test_database.h"

namespace qv::test {
namespace {

using ConnectionTest = EngineTest;

TEST_P(ConnectionTest, OwnConnectionOpensOnceUnlessForced) {
    // A new own connection starts closed. Opening it again without force does not reopen it and
    // force does, as openCount shows.
    auto own = data().newOwnConnection();
    EXPECT_FALSE(own->isOpen());
    own->OpenOwnConnection(false);
    own->OpenOwnConnection(false);
    EXPECT_EQ(own->openCount(), 1);
    EXPECT_TRUE(own->isOpen());
    own->OpenOwnConnection(true);
    EXPECT_EQ(own->openCount(), 2);
    // A fresh database holds one user row.
    EXPECT_EQ(sqlScalar(own->database(), "SELECT count(*) FROM Users").toInt(), 1);
}

TEST_P(ConnectionTest, RowsSavedOnOneConnectionAreSeenOnTheOther) {
    auto own = data().newOwnConnection();
    own->OpenOwnConnection(false);
    runSql(own->database(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', '成品库')");
    // Read through the shared db(), so the row saved on the own connection must be visible there.
    EXPECT_EQ(sqlScalar(db(), "SELECT Stock_name FROM stockCode").toString(), "成品库");
}

TEST_P(ConnectionTest, TransactionRollsBackWhenAnErrorLeavesItsScope) {
    // The second insert fails on the key, and the DbError leaves the scope before commit. The
    // Transaction destructor then rolls back the first insert too, leaving zero rows.
    try {
        Transaction tx(db());
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', 'A')");
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', 'B')"); // duplicate key
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError&) {
    }
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM stockCode").toInt(), 0);

    {
        // The same insert, committed, stays.
        Transaction tx(db());
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES ('0001', 'A')");
        tx.commit();
    }
    EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM stockCode").toInt(), 1);
}

// A helper that opens a transaction called from inside another one: the
// inner BEGIN throws before anything runs, and neither its COMMIT nor its
// ROLLBACK ends the outer work, which commits or rolls back whole.
TEST_P(ConnectionTest, ATransactionInsideAnotherThrowsAndLeavesTheOuterIntact) {
    const auto insert = [&](const QString& no) {
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:no, '库')", {{"no", no}});
    };
    const auto count = [&] { return sqlScalar(db(), "SELECT count(*) FROM stockCode").toInt(); };
    // A second connection shows what has actually been committed.
    auto other = data().newOwnConnection();
    other->OpenOwnConnection(false);
    for (const bool outerCommits : {true, false}) {
        SCOPED_TRACE(outerCommits ? "outer commits" : "outer rolls back");
        // Each pass starts from an empty table.
        runSql(db(), "DELETE FROM stockCode");
        {
            Transaction outer(db());
            insert("0001");
            EXPECT_TRUE(inTransaction(db().connectionName()));
            // Insert 0002 never runs because the inner constructor throws, which is why the count
            // below is 2 and not 3.
            EXPECT_THROW(
                {
                    Transaction inner(db());
                    insert("0002");
                    inner.commit();
                },
                NestedTransaction);
            // The outer transaction is still open and still uncommitted.
            EXPECT_TRUE(inTransaction(db().connectionName()));
            insert("0003");
            EXPECT_EQ(count(), 2);
            // Only the shared connection is in a transaction; the other one stays outside it.
            EXPECT_FALSE(inTransaction(other->database().connectionName()));
            if (outerCommits)
                outer.commit();
        }
        EXPECT_FALSE(inTransaction(db().connectionName()));
        EXPECT_EQ(count(), outerCommits ? 2 : 0);
        // Seen from the other connection: both rows after commit, none after rollback.
        EXPECT_EQ(sqlScalar(other->database(), "SELECT count(*) FROM stockCode").toInt(),
                  outerCommits ? 2 : 0);
    }
}

// A DbError message starts with the fixed prefix and carries the driver's text naming the table,
// in any case.
TEST_P(ConnectionTest, ErrorsCarryTheDriverText) {
    try {
        runSql(db(), "SELECT * FROM NoSuchTable");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("数据库操作失败：")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("nosuchtable", Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

// Bound parameters carry the quote and percent sign as plain data.
TEST_P(ConnectionTest, QuotesInValuesAreJustCharacters) {
    runSql(db(), "INSERT INTO Cust (Cust_No, Cust_Name) VALUES (:no, :name)",
           {{"no", "O'K"}, {"name", "it's 100%"}});
    EXPECT_EQ(sqlScalar(db(), "SELECT Cust_Name FROM Cust WHERE Cust_No = :no", {{"no", "O'K"}}).toString(),
              "it's 100%");
}

// sqlScalar runs on the same connection while the outer query still has rows to read, and all
// three rows must still come through.
TEST_P(ConnectionTest, OtherStatementsMayRunWhileAResultIsRead) {
    for (const char* code : {"0001", "0002", "0003"})
        runSql(db(), "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:c, 'A')", {{"c", code}});
    QSqlQuery outer = runSql(db(), "SELECT Stock_no FROM stockCode ORDER BY Stock_no");
    int rows = 0;
    while (outer.next()) {
        ++rows;
        EXPECT_EQ(sqlScalar(db(), "SELECT count(*) FROM stockCode").toInt(), 3);
    }
    EXPECT_EQ(rows, 3);
}

QV_INSTANTIATE_FOR_ENGINES(ConnectionTest);

} // namespace
} // namespace qv::test
