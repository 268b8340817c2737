#pragma once

#include "core/datalink.h"

#include <QAtomicInt>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <gtest/gtest.h>

namespace qv::test {

// A session of another workstation on the test server: a plain connection
// of the driver, without this program's application name.
class ForeignSession {
public:
    explicit ForeignSession(const DataLink& link) {
        static QAtomicInt counter;
        name_ = QStringLiteral("foreign-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(link.host);
        db.setPort(link.port);
        db.setDatabaseName(link.databaseName);
        db.setUserName(link.userName);
        db.setPassword(link.password);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~ForeignSession() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    ForeignSession(const ForeignSession&) = delete;
    ForeignSession& operator=(const ForeignSession&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// A server process on the company's database that is no workstation: a
// replication sender, held open by psql waiting for its input.
class ReplicationSession {
public:
    explicit ReplicationSession(const DataLink& link) {
        psql_.start(QStringLiteral("psql"),
                    {QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 replication=database")
                         .arg(link.host)
                         .arg(link.port)
                         .arg(link.databaseName, link.userName)});
        EXPECT_TRUE(psql_.waitForStarted());
    }
    ~ReplicationSession() {
        psql_.closeWriteChannel();
        if (!psql_.waitForFinished(5000))
            psql_.kill();
        psql_.waitForFinished();
    }
    ReplicationSession(const ReplicationSession&) = delete;
    ReplicationSession& operator=(const ReplicationSession&) = delete;

private:
    QProcess psql_;
};

} // namespace qv::test
