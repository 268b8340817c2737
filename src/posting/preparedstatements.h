#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace qv {

// Statements of the posting engine, prepared once per connection and run many
// times: a bill of ten lines runs the same few statements dozens of times, and
// preparing them again for every row would cost more than running them.
//
// The cache belongs to one connection. revalidate() forgets every statement
// when that connection was closed or reopened since they were prepared, so a
// long-lived owner (the posting service) calls it before each transaction.
class PreparedStatements {
public:
    using Binding = std::pair<const char*, QVariant>;

    explicit PreparedStatements(QSqlDatabase db);
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    const QSqlDatabase& database() const { return db_; }
    bool isPostgres() const { return postgres_; }
    // " FOR UPDATE" on PostgreSQL; SQLite has no row locks (its write
    // transaction already holds the whole database).
    QString forUpdate(const char* of = nullptr) const;

    void revalidate();

    // Runs the statement with the values bound to ":name" placeholders and
    // returns it positioned before its first row. Throws DbError.
    QSqlQuery& run(const QString& sql, std::initializer_list<Binding> bindings = {});
    // Rows a write statement changed.
    int runWrite(const QString& sql, std::initializer_list<Binding> bindings = {});
    // The same with values bound in order to "?" placeholders, for statements
    // whose length depends on the data (several rows in one INSERT).
    int runWrite(const QString& sql, const QVariantList& values);

private:
    QSqlQuery& prepared(const QString& sql);

    QSqlDatabase db_;
    bool postgres_ = false;
    QVariant handle_;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
};

// A NULL double parameter that both drivers bind as a number.
QVariant nullDouble();

} // namespace qv
