#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace qv {

// A tree of master rows (goods categories, areas) drawn from their parent
// links. Every row appears exactly once: a row whose parent is "0000",
// empty, itself or no row of the list stands at the top, and a loop in the
// parent links is cut at one of its rows, which then stands at the top too,
// so a damaged tree can still be shown and repaired.
struct CodeTree {
    struct Node {
        QSqlRecord row;
        QString code;
        int parent = -1;     // index into nodes, -1 at the top
        QList<int> children; // indexes into nodes, in code order
    };
    QList<Node> nodes; // in code order
    QList<int> roots;  // in code order

    // Index of the node with this code, -1 when there is none.
    int indexOf(const QString& code) const;
};

CodeTree buildCodeTree(QList<QSqlRecord> rows, const QString& keyColumn, const QString& parentColumn);

// Reads the rows of sql and builds their tree.
CodeTree loadCodeTree(const QSqlDatabase& db, const QString& sql, const QString& keyColumn,
                      const QString& parentColumn);

} // namespace qv
