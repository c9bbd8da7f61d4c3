/*
 * Gives each parameterised case a database of its own: SetUp builds it for the case's backend and
 * TearDown destroys it, while the free functions supply the backend list, the case names and the
 * check that skips PostgreSQL.
 */
#include "dbtest.h"

#include "schema/initdb.h"

#include "db/odbcerror.h"

void DbTest::SetUp()
{
    if (!BackendAvailable(backend()))
        GTEST_SKIP() << kNoPostgresNote;
    try {
        // content() is virtual, so a derived suite such as DemoDbTest decides here what gets
        // loaded.
        m_database = std::make_unique<TTestDatabase>(backend(), content());
    } catch (const EInitDbError &error) {
        FAIL() << "fresh " << backendName().toStdString() << " database: " << error.message().toStdString();
    } catch (const EODBCException &error) {
        FAIL() << "fresh " << backendName().toStdString() << " database: " << error.message().toStdString();
    }
}

const QString &DbTest::connectionString() const
{
    // Static because a reference to it is returned and must outlive the call.
    static const QString none;
    return m_database ? m_database->connectionString() : none;
}

void DbTest::TearDown()
{
    m_database.reset();
}

std::vector<TDbBackend> TestBackends()
{
    return {TDbBackend::SQLite, TDbBackend::PostgreSQL};
}

std::string BackendParamName(const ::testing::TestParamInfo<TDbBackend> &info)
{
    return BackendName(info.param).toStdString();
}

bool BackendAvailable(TDbBackend backend)
{
    return backend == TDbBackend::SQLite || TTestDatabase::postgresAvailable();
}
