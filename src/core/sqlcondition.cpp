#include "core/sqlcondition.h"

#include <QHash>
#include <QRegularExpression>

namespace qv {

namespace {

QString freshName(const SqlParams& taken) {
    for (qsizetype n = taken.size() + 1;; ++n) {
        const QString name = QStringLiteral("c%1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

} // namespace

QString SqlCondition::bind(const QVariant& value) {
    const QString name = freshName(params);
    params.insert(name, value);
    return u':' + name;
}

SqlCondition& SqlCondition::append(const QString& fragment, const QVariantList& values) {
    QString piece = fragment;
    QStringList placeholders;
    for (const QVariant& value : values)
        placeholders << bind(value);
    // From the highest position down, so "%1" never eats the start of "%10".
    for (qsizetype i = placeholders.size(); i > 0; --i)
        piece.replace(u'%' + QString::number(i), placeholders[i - 1]);
    text += piece;
    return *this;
}

SqlCondition& SqlCondition::appendContains(const QString& prefix, const QString& column,
                                           const QString& text) {
    return append(prefix + QStringLiteral("lower(") + column + QStringLiteral(") LIKE lower(%1) ESCAPE '\\'"),
                  {likeContainsPattern(text)});
}

SqlCondition& SqlCondition::append(const SqlCondition& other) {
    // Every value of other gets the next free name, in the order its
    // placeholder first appears, so joined conditions read :c1, :c2, ...
    // The text is rebuilt in one pass: a new name never meets an old one.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QHash<QString, QString> renamed;
    auto rename = [&](const QString& name) {
        auto it = renamed.constFind(name);
        if (it != renamed.cend())
            return *it;
        const QString fresh = bind(other.params.value(name)).mid(1);
        renamed.insert(name, fresh);
        return fresh;
    };
    QString piece;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(other.text)) {
        if (!other.params.contains(m.captured(1)))
            continue; // not ours, e.g. the second colon of a cast
        piece += QStringView(other.text).mid(done, m.capturedStart() - done);
        piece += u':' + rename(m.captured(1));
        done = m.capturedEnd();
    }
    piece += QStringView(other.text).mid(done);
    for (auto it = other.params.cbegin(); it != other.params.cend(); ++it)
        rename(it.key()); // values the text does not name still travel
    text += piece;
    return *this;
}

QString likeContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QSqlQuery runSql(const QSqlDatabase& db, const QString& select, const SqlCondition& condition,
                 const QString& order) {
    return runSql(db, condition.sql(select, order), condition.params);
}

QSqlQuery runScrollableSql(const QSqlDatabase& db, const QString& select, const SqlCondition& condition,
                           const QString& order) {
    return runScrollableSql(db, condition.sql(select, order), condition.params);
}

} // namespace qv
