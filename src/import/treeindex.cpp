/*
 * Supplies new codes and resolves category or area names for the import. CodeSequence hands out
 * the next free fixed-length numeric code. TreeIndex keeps nodes by code and by name and finds a
 * node from a code, a unique name or a slash path. It creates missing path parts with codes from
 * the callback and records them in created().
 */
#include "import/treeindex.h"

#include <QStringList>

namespace qv::import {

CodeSequence::CodeSequence(int length, const QSet<QString>& existing) : length_(length), taken_(existing) {
    // Only numeric codes of exactly the length raise last_, though all codes stay taken; with
    // length 4 and {"0001","0003","A1"} the next code is "0004".
    for (const QString& code : existing) {
        if (code.size() != length)
            continue;
        bool ok = false;
        const qlonglong n = code.toLongLong(&ok);
        if (ok && n > last_)
            last_ = n;
    }
}

QString CodeSequence::next() {
    while (true) {
        const QString code = QString::number(++last_).rightJustified(length_, u'0');
        // Once the count outgrows the length, for example 100 for length 2, this call and every
        // later one return empty.
        if (code.size() > length_)
            return {};
        if (!taken_.contains(code)) {
            taken_.insert(code);
            return code;
        }
    }
}

void TreeIndex::add(const QString& code, const QString& name, const QString& parent) {
    // Re-adding a code first removes it from its old name's list, so a rename or move keeps
    // byName_ in step with nodes_.
    if (nodes_.contains(code))
        byName_[nodes_.value(code).name].removeAll(code);
    nodes_.insert(code, {name, parent});
    byName_[name].append(code);
}

QString TreeIndex::childNamed(const QString& parent, const QString& name) const {
    for (const QString& code : byName_.value(name)) {
        const QString p = nodes_.value(code).parent;
        // At the top level an empty parent and kTop count as the same.
        if (p == parent || (isTop(parent) && isTop(p)))
            return code;
    }
    return {};
}

TreeIndex::Found TreeIndex::resolve(const QString& text, const QString& kindName,
                                    const std::function<QString()>& nextCode) {
    if (nodes_.contains(text))
        return {text, {}};
    // A name without a slash is tried as a unique name first; a missing one falls through as a
    // one-part path and is created at the top.
    if (!text.contains(u'/')) {
        const QStringList named = byName_.value(text);
        if (named.size() == 1)
            return {named.first(), {}};
        if (named.size() > 1)
            return {{},
                    QStringLiteral("名称为“%1”的%2有%3个，请写%2编码或从顶层写起的路径")
                        .arg(text, kindName)
                        .arg(named.size())};
    }
    const QStringList parts = text.split(u'/');
    for (const QString& part : parts)
        if (part.trimmed().isEmpty())
            return {{}, QStringLiteral("%1路径“%2”中有空的名称").arg(kindName, text)};
    QString parent = kTop;
    for (const QString& rawPart : parts) {
        const QString part = rawPart.trimmed();
        QString code = childNamed(parent, part);
        // A part not found under the current parent is created there. An error partway keeps the
        // parts already created, both in the index and in created_.
        if (code.isEmpty()) {
            if (part.size() > nameWidth_)
                return {{}, QStringLiteral("%1名称“%2”超过%3个字符").arg(kindName, part).arg(nameWidth_)};
            code = nextCode();
            if (code.isEmpty())
                return {{}, QStringLiteral("%1编码已经用完，无法新建%1“%2”").arg(kindName, part)};
            add(code, part, parent);
            created_.append({code, part, parent});
        }
        parent = code;
    }
    return {parent, {}};
}

} // namespace qv::import
