#include "core/sqlcondition.h"

#include <QRegularExpression>

namespace qv {

namespace {

QString freshName(const SqlParams& taken, const SqlParams& alsoTaken = {}) {
    for (qsizetype n = taken.size() + 1;; ++n) {
        const QString name = QStringLiteral("c%1").arg(n);
        if (!taken.contains(name) && !alsoTaken.contains(name))
            return name;
    }
}

// ":name" not followed by more of a name, so ":c1" leaves ":c10" alone.
QRegularExpression placeholderPattern(const QString& name) {
    return QRegularExpression(u':' + QRegularExpression::escape(name) + QStringLiteral("(?![A-Za-z0-9_])"));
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

SqlCondition& SqlCondition::appendContains(const QString& prefix, const QString& column, const QString& text) {
    return append(prefix + QStringLiteral("lower(") + column + QStringLiteral(") LIKE lower(%1) ESCAPE '\\'"),
                  {likeContainsPattern(text)});
}

SqlCondition& SqlCondition::append(const SqlCondition& other) {
    QString piece = other.text;
    for (auto it = other.params.cbegin(); it != other.params.cend(); ++it) {
        QString name = it.key();
        if (params.contains(name)) {
            const QString renamed = freshName(params, other.params);
            piece.replace(placeholderPattern(name), u':' + renamed);
            name = renamed;
        }
        params.insert(name, it.value());
    }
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
