#pragma once

#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Base of the database tests: every case gets a fresh database of its
// backend. Use it as
//
//     class LinkTest : public DbTest {};
//     TEST_P(LinkTest, ...) { ... connectionString() ... }
//     TAVREL_DB_TEST_SUITE(LinkTest);
//
// Cases run on SQLite always and on PostgreSQL when TAVREL_TEST_PG is set;
// otherwise the PostgreSQL cases are skipped with a note (they are always
// instantiated, so that test discovery does not depend on the environment).
// A suite with a SetUp of its own calls DbTest::SetUp() first and returns
// when IsSkipped() or HasFatalFailure(): there is no database then.
class DbTest : public ::testing::TestWithParam<TDbBackend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What the fresh database holds; the schema unless a suite says otherwise.
    virtual TTestContent content() const { return TTestContent::Schema; }

    TDbBackend backend() const { return GetParam(); }
    // "SQLite" or "PostgreSQL".
    QString backendName() const { return BackendName(GetParam()); }
    // Empty when SetUp made no database (skipped or failed).
    const QString &connectionString() const;
    TTestDatabase &database() const { return *m_database; }

private:
    std::unique_ptr<TTestDatabase> m_database;
};

// The same with the demo structure loaded.
class DemoDbTest : public DbTest
{
protected:
    TTestContent content() const override { return TTestContent::Demo; }
};

// Case names and failure messages show "SQLite" / "PostgreSQL".
inline void PrintTo(TDbBackend backend, std::ostream *out)
{
    *out << BackendName(backend).toStdString();
}

// Both backends, SQLite first.
std::vector<TDbBackend> TestBackends();
// "SQLite" / "PostgreSQL" as the parameter's part of the case name.
std::string BackendParamName(const ::testing::TestParamInfo<TDbBackend> &info);
// SQLite always; PostgreSQL when TAVREL_TEST_PG is set. For cases that take
// a backend without DbTest:
//     if (!BackendAvailable(b)) GTEST_SKIP() << kNoPostgresNote;
bool BackendAvailable(TDbBackend backend);
inline constexpr char kNoPostgresNote[] =
    "PostgreSQL not tested: set TAVREL_TEST_PG to a connection string of a maintenance database";

#define TAVREL_DB_TEST_SUITE(Suite) \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(TestBackends()), BackendParamName)
