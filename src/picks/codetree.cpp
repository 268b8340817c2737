#include "picks/codetree.h"

#include "core/sql.h"

#include <QHash>
#include <algorithm>

namespace qv {

int CodeTree::indexOf(const QString& code) const {
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].code == code)
            return i;
    return -1;
}

namespace {

// Marks every node below root as placed; returns nothing but never walks a
// node twice, whatever the links say.
void place(CodeTree& tree, int root, QList<bool>& placed) {
    QList<int> stack{root};
    placed[root] = true;
    while (!stack.isEmpty()) {
        const int n = stack.takeLast();
        for (int child : std::as_const(tree.nodes[n].children)) {
            if (!placed[child]) {
                placed[child] = true;
                stack << child;
            }
        }
    }
}

void detach(CodeTree& tree, int n) {
    CodeTree::Node& node = tree.nodes[n];
    if (node.parent >= 0)
        tree.nodes[node.parent].children.removeOne(n);
    node.parent = -1;
}

} // namespace

CodeTree buildCodeTree(QList<QSqlRecord> rows, const QString& keyColumn, const QString& parentColumn) {
    std::stable_sort(rows.begin(), rows.end(), [&keyColumn](const QSqlRecord& a, const QSqlRecord& b) {
        return a.value(keyColumn).toString() < b.value(keyColumn).toString();
    });
    CodeTree tree;
    QHash<QString, int> byCode;
    for (const QSqlRecord& row : std::as_const(rows)) {
        CodeTree::Node node;
        node.row = row;
        node.code = row.value(keyColumn).toString();
        if (byCode.contains(node.code))
            continue; // a code is a key; a second row of it would only confuse the picker
        byCode.insert(node.code, int(tree.nodes.size()));
        tree.nodes << node;
    }
    for (int i = 0; i < tree.nodes.size(); ++i) {
        const QString parentCode = tree.nodes[i].row.value(parentColumn).toString();
        const int parent = byCode.value(parentCode, -1);
        if (parent >= 0 && parent != i) {
            tree.nodes[i].parent = parent;
            tree.nodes[parent].children << i;
        }
    }

    QList<bool> placed(tree.nodes.size(), false);
    for (int i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].parent < 0) {
            tree.roots << i;
            place(tree, i, placed);
        }
    }
    // What is left hangs on a loop. Walk up from the first such node until a
    // node repeats: that one lies on the loop; cut the loop there.
    for (int i = 0; i < tree.nodes.size(); ++i) {
        if (placed[i])
            continue;
        QList<bool> seen(tree.nodes.size(), false);
        int n = i;
        while (!seen[n]) {
            seen[n] = true;
            n = tree.nodes[n].parent;
        }
        detach(tree, n);
        tree.roots << n;
        place(tree, n, placed);
    }
    std::sort(tree.roots.begin(), tree.roots.end());
    return tree;
}

CodeTree loadCodeTree(const QSqlDatabase& db, const QString& sql, const QString& keyColumn,
                      const QString& parentColumn) {
    QSqlQuery query = runSql(db, sql);
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return buildCodeTree(std::move(rows), keyColumn, parentColumn);
}

} // namespace qv
