#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace qv {

// A tree kept twice: parent links in the node table and the closure table
// the lists read (GoodsType with GoodsTypeTree, Area with AreaTree).
struct TreeTables {
    QString nodeTable;
    QString keyColumn;
    QString parentColumn;
    QString closureTable;
};

// Parent link of every node, by code; a missing parent reads as empty.
using ParentLinks = QHash<QString, QString>;

ParentLinks readParentLinks(const QSqlDatabase& db, const TreeTables& tables);

// True when walking up the parent links from code comes back to code. The
// walk ends at a code without a node, and at the first code met twice (a
// loop further up that does not pass through code), so it always ends.
bool ParentChainLoops(const ParentLinks& links, const QString& code);

// Replaces the closure rows of node, whose parent is parent: the self row
// (node, node, node); under "0000" the root row ("000000", "000000", node);
// otherwise one row (parent of X, parent, node) for each node X met walking
// up from node, until a code without a node or a code met before. No
// ancestor is written twice for one node.
void SubMakeTree(const QSqlDatabase& db, const TreeTables& tables, const ParentLinks& links,
                 const QString& node, const QString& parent);

// "树型结构维护": nodes that are their own parent move to the top ("0000");
// then, in code order, every node whose parent chain loops back to it moves
// to the top; then the closure rows of every node are rebuilt from the
// repaired links. One transaction: a failure leaves both tables as they were.
// Throws DbError.
void MakeTree(const QSqlDatabase& db, const TreeTables& tables);
// The same inside a transaction of the caller (an import that creates nodes).
void MakeTreeRows(const QSqlDatabase& db, const TreeTables& tables);

} // namespace qv
