#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace qv::import {

// A code made from the code rules: one more than the highest numeric code of
// the length, skipping codes that are taken (in the file, or a code of the
// other table that shares the code space).
class CodeSequence {
public:
    CodeSequence(int length, const QSet<QString>& existing);
    void take(const QString& code) { taken_.insert(code); }
    bool isTaken(const QString& code) const { return taken_.contains(code); }
    // Empty when the length has run out of codes.
    QString next();

private:
    int length_;
    qlonglong last_ = 0;
    QSet<QString> taken_;
};

// A node the import creates: a category or area named in a row but missing.
struct NewNode {
    QString code;
    QString name;
    QString parent;
};

// The category or area tree as the import sees it: stored nodes, nodes of the
// file's earlier rows and nodes created for names that were missing.
class TreeIndex {
public:
    static inline const QString kTop = QStringLiteral("0000");

    explicit TreeIndex(int nameWidth = 30) : nameWidth_(nameWidth) {}
    void add(const QString& code, const QString& name, const QString& parent);
    bool has(const QString& code) const { return nodes_.contains(code); }
    QString parentOf(const QString& code) const { return nodes_.value(code).parent; }

    struct Found {
        QString code;
        QString error; // empty when found or created
    };
    // A node by its code; else by its name when one node has it; else by its
    // names from the top ("五金/手动工具"), creating the missing ones with
    // codes from nextCode. kindName words the messages ("类别", "区域").
    Found resolve(const QString& text, const QString& kindName, const std::function<QString()>& nextCode);

    const QList<NewNode>& created() const { return created_; }

private:
    struct Node {
        QString name;
        QString parent;
    };
    static bool isTop(const QString& parent) { return parent.isEmpty() || parent == kTop; }
    QString childNamed(const QString& parent, const QString& name) const;

    QHash<QString, Node> nodes_;
    QHash<QString, QStringList> byName_;
    QList<NewNode> created_;
    int nameWidth_;
};

} // namespace qv::import
