/*
 * Rebuilds a closure table from the parent links in its node table. MakeTreeRows first moves
 * self-parented nodes to the top and reads all links into a hash. It then cuts each looping chain
 * in code order, changing row and hash together, and only then rewrites every node's closure rows
 * through SubMakeTree from the repaired hash. MakeTree runs the same steps inside its own
 * Transaction and commits only once all of them have succeeded.
 */
#include "masterdata/treemaintenance.h"

#include "core/sql.h"

#include <QSet>
#include <QStringList>

namespace qv {

namespace {

// The parent value of a top-level node; such a node gets only its self row and a root row filled
// with kRootMarker.
const QString kTopLevel = QStringLiteral("0000");
const QString kRootMarker = QStringLiteral("000000");

// Codes of the node table in the order the rebuild visits them.
QStringList codesInOrder(const QSqlDatabase& db, const TreeTables& t) {
    QSqlQuery query =
        runSql(db, "SELECT " + t.keyColumn + " FROM " + t.nodeTable + " ORDER BY " + t.keyColumn);
    QStringList codes;
    while (query.next())
        codes << query.value(0).toString();
    return codes;
}

} // namespace

ParentLinks readParentLinks(const QSqlDatabase& db, const TreeTables& t) {
    QSqlQuery query = runSql(db, "SELECT " + t.keyColumn + ", " + t.parentColumn + " FROM " + t.nodeTable);
    ParentLinks links;
    while (query.next())
        links.insert(query.value(0).toString(), query.value(1).toString());
    return links;
}

bool ParentChainLoops(const ParentLinks& links, const QString& code) {
    // Example: with A->B, B->C and C->B, testing A walks A, B, C and stops at B, which it has
    // already seen, returning false; the loop is reported only when B or C itself is tested.
    QSet<QString> seen;
    QString current = code;
    while (true) {
        const auto node = links.constFind(current);
        if (node == links.cend())
            return false;
        if (*node == code)
            return true;
        seen.insert(current);
        if (seen.contains(*node))
            return false;
        current = *node;
    }
}

void SubMakeTree(const QSqlDatabase& db, const TreeTables& t, const ParentLinks& links, const QString& node,
                 const QString& parent) {
    runSql(db, "DELETE FROM " + t.closureTable + " WHERE Self_no = :node", {{"node", node}});
    const QString insert = "INSERT INTO " + t.closureTable +
                           " (Indirect_no, Direct_no, Self_no) VALUES (:indirect, :direct, :node)";
    auto write = [&](const QString& indirect, const QString& direct) {
        runSql(db, insert, {{"indirect", indirect}, {"direct", direct}, {"node", node}});
    };
    write(node, node);
    if (parent == kTopLevel) {
        write(kRootMarker, kRootMarker);
        return;
    }
    // For C under B under A under 0000, the self row is followed by (B,B,C), (A,B,C) and
    // (0000,B,C), and the walk stops at the first code without a link; the direct column is always
    // the node's parent.
    QSet<QString> written{node};
    QSet<QString> visited;
    QString current = node;
    while (!visited.contains(current)) {
        const auto found = links.constFind(current);
        if (found == links.cend())
            break;
        visited.insert(current);
        if (!written.contains(*found)) {
            write(*found, parent);
            written.insert(*found);
        }
        current = *found;
    }
}

void MakeTree(const QSqlDatabase& db, const TreeTables& t) {
    Transaction transaction(db);
    MakeTreeRows(db, t);
    transaction.commit();
}

void MakeTreeRows(const QSqlDatabase& db, const TreeTables& t) {
    runSql(db,
           "UPDATE " + t.nodeTable + " SET " + t.parentColumn + " = :top WHERE " + t.parentColumn + " = " +
               t.keyColumn,
           {{"top", kTopLevel}});
    const QStringList codes = codesInOrder(db, t);
    ParentLinks links = readParentLinks(db, t);
    // Every loop is cut before any closure row is written, so that a node
    // below a loop gets the ancestors it has once the loop is gone.
    for (const QString& code : codes) {
        if (!ParentChainLoops(links, code))
            continue;
        runSql(db,
               "UPDATE " + t.nodeTable + " SET " + t.parentColumn + " = :top WHERE " + t.keyColumn +
                   " = :code",
               {{"top", kTopLevel}, {"code", code}});
        // Updating the hash as well lets later tests see the cut: with A->B and B->A, cutting A
        // leaves B->A->0000, so B keeps its parent.
        links.insert(code, kTopLevel);
    }
    for (const QString& code : codes)
        SubMakeTree(db, t, links, code, links.value(code));
}

} // namespace qv
