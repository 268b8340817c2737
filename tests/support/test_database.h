#pragma once

#include "core/datalink.h"
#include "core/dmdata.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace qv::test {

enum class Engine { Sqlite, Postgres };

// The PostgreSQL server for tests, "host:port" from QUORVEL_TEST_PG; empty
// when none was started.
QString testServer();

// A fresh program folder (QUORVEL_HOME points at it) with a data-link file
// naming a fresh, empty database of the engine: a SQLite file in the folder,
// or a new database on the test server that is dropped again at the end.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    QString folder() const { return dir_.path(); }
    DataLink link() const;
    // A data module on its own connection name, as the program opens it.
    std::unique_ptr<DmData> open() const;

private:
    Engine engine_;
    QTemporaryDir dir_;
    QString serverDatabase_;
};

// Base of tests that run on both engines; PostgreSQL runs are skipped when no
// test server is configured.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase& database() { return *database_; }
    DmData& data() { return *data_; }
    QSqlDatabase db() { return data_->cntRemote(); }
    bool isPostgres() const { return GetParam() == Engine::Postgres; }

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<DmData> data_;
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

} // namespace qv::test

#define QV_INSTANTIATE_FOR_ENGINES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                 \
                             ::testing::Values(::qv::test::Engine::Sqlite, ::qv::test::Engine::Postgres),    \
                             ::qv::test::engineName)

namespace qv::test {
inline void PrintTo(Engine engine, std::ostream* os) {
    *os << (engine == Engine::Sqlite ? "Sqlite" : "Postgres");
}
} // namespace qv::test
