#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qv {

// One yes/no right of the Users table: its check boxes in the operators and
// rights window (caption and tab) and the main menu entries, by caption, that
// are disabled while the operator lacks it. A right may have no box (N7 is
// set in the database only) or guard no entry (JIzhang and N81 become the
// posting rights; N63 guards nothing).
struct RightDef {
    QString column;
    QStringList checkBoxes; // N53 has two boxes on one column
    QString tab;
    QStringList menuEntries;
    // Entries guarded by a right of their own that also need this one.
    QStringList alsoDisables = {};
};

// Every right with a check box or a menu entry, in the order of the rights window.
const QList<RightDef>& rightsTable();

// Names of the rights window's tabs, in order.
const QStringList& rightsTabs();

// One operator's rights, read once per login. A right whose column is null or
// missing counts as false, and so does every right of an operator whose row
// is gone.
class OperatorRights {
public:
    // Reads the operator's Users row; the code is a bound value, so a quote in
    // it is just an unknown code. Throws DbError.
    static OperatorRights load(const QSqlDatabase& db, const QString& operatorId);
    // No rights at all: what is left when they cannot be read.
    static OperatorRights none() { return {}; }

    bool has(const QString& column) const { return granted_.value(column.toLower(), false); }
    bool PostRight() const { return has(QStringLiteral("JIzhang")); }
    bool UnpostRight() const { return has(QStringLiteral("N81")); }

    // The menu entries, by caption, that the missing rights disable.
    QStringList disabledMenuEntries() const;

private:
    QHash<QString, bool> granted_; // by lower-case column name
};

} // namespace qv
