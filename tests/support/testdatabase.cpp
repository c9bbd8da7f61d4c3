/*
 * Builds and removes the database behind one test case. For SQLite the constructor fills a file in
 * a temporary folder, which goes away with the object. For PostgreSQL it works through the
 * maintenance database to create a uniquely named one, either filled directly or copied from a
 * template that TTemplates keeps per content until the test program ends. The first PostgreSQL
 * database of a process also triggers a sweep of databases whose owning process is dead.
 */
#include "testdatabase.h"

#include "schema/datasource.h"
#include "schema/initdb.h"

#include "testsession.h"

#include "db/odbcerror.h"
#include "db/odbcinstaller.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <map>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// Statements on the maintenance database, one connection per call.
void execMaintenance(const QStringList &statements)
{
    TTestSession session(TTestDatabase::postgresMaintenance());
    for (const QString &sql : statements)
        session.exec(sql);
}

// The name is made of prefix, kind, process id, salt as eight hex digits and counter, e.g.
// tavrel_t_tpl_4711_00c0ffee_2. dropStaleDatabases reads the process id back out of it, so its
// pattern must change together with this format.
QString uniqueName(const char *kind)
{
    static std::atomic<int> counter{0};
    static const quint32 salt = QRandomGenerator::global()->generate();
    return QStringLiteral("tavrel_t_%1%2_%3_%4")
        .arg(QLatin1String(kind))
        .arg(::getpid())
        .arg(salt, 8, 16, QLatin1Char('0'))
        .arg(++counter);
}

// Databases left by test processes that died before dropping them. Only on a
// server reached through a Unix socket, where the process ids are this
// machine's.
void dropStaleDatabases()
{
    const TDataSourceAttributes attributes = SplitConnectionString(TTestDatabase::postgresMaintenance());
    QString server = ConnectionStringValue(attributes, QStringLiteral("Servername"));
    if (server.isNull())
        server = ConnectionStringValue(attributes, QStringLiteral("Server"));
    if (!server.startsWith(u'/'))
        return;
    // A match holds only lower-case letters, digits and underscores, so the name can go into the
    // DROP statement unquoted.
    static const QRegularExpression ours(QStringLiteral("^tavrel_t_(?:tpl_)?(\\d+)_[0-9a-f]{8}_\\d+$"));
    QStringList stale;
    const QString list = QStringLiteral("SELECT datname FROM pg_database");
    for (const QStringList &row : TTestSession(TTestDatabase::postgresMaintenance()).rows(list)) {
        const QRegularExpressionMatch match = ours.match(row.first());
        // Signal 0 delivers nothing and only probes for the process. ESRCH means it does not
        // exist; a living process of another user gives EPERM, and its database stays.
        if (match.hasMatch() && ::kill(pid_t(match.captured(1).toLongLong()), 0) != 0 && errno == ESRCH)
            stale.append(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(row.first()));
    }
    if (!stale.isEmpty())
        execMaintenance(stale);
}

void fillPostgres(const QString &database, TTestContent content)
{
    if (content == TTestContent::Empty)
        return;
    TInitDbOptions options;
    options.connectionString = TTestDatabase::postgresConnectionString(database);
    options.demo = content == TTestContent::Demo;
    InitDatabase(options);
}

void dropPostgres(const QString &database)
{
    // FORCE ends sessions still connected to the database, which would otherwise make the DROP
    // fail.
    execMaintenance({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database)});
}

// A new database with the given content; nothing is left when that fails.
void createPostgres(const QString &database, TTestContent content)
{
    // Outside the try block: when the creation itself fails, there is no new database to drop.
    execMaintenance({QStringLiteral("CREATE DATABASE %1").arg(database)});
    try {
        fillPostgres(database, content);
    } catch (...) {
        dropPostgres(database);
        throw;
    }
}

// Template databases of this process, dropped when the test program ends.
class TTemplates : public ::testing::EmptyTestEventListener
{
public:
    static QString get(TTestContent content)
    {
        // The listener is appended on first use, so a run that never asks for a template has none
        // to clean up.
        static TTemplates *instance = [] {
            auto *listener = new TTemplates;
            ::testing::UnitTest::GetInstance()->listeners().Append(listener); // owned by GoogleTest
            return listener;
        }();
        return instance->templateFor(content);
    }

    void OnTestProgramEnd(const ::testing::UnitTest &) override
    {
        std::lock_guard lock(m_lock);
        for (const auto &[content, name] : m_names) {
            try {
                dropPostgres(name);
            } catch (const EODBCException &) {
                // The server is gone; nothing left to clean.
            }
        }
        m_names.clear();
    }

private:
    QString templateFor(TTestContent content)
    {
        // Held while the template is being built, so a second caller for the same content waits
        // and then finds the finished name.
        std::lock_guard lock(m_lock);
        auto found = m_names.find(content);
        if (found != m_names.end())
            return found->second;
        const QString name = uniqueName("tpl_");
        createPostgres(name, content);
        // Entered only once the template is complete. A failed build leaves no entry, and the next
        // request tries again under a new name.
        m_names.emplace(content, name);
        return name;
    }

    std::mutex m_lock;
    std::map<TTestContent, QString> m_names;
};

} // namespace

QString TTestDatabase::postgresMaintenance()
{
    return qEnvironmentVariable("TAVREL_TEST_PG");
}

// The key is compared without regard to case: with the name t1, database=postgres gets the value
// t1 and the other attributes keep theirs. Database is appended when neither key occurs.
QString TTestDatabase::postgresConnectionString(const QString &database)
{
    TDataSourceAttributes attributes = SplitConnectionString(postgresMaintenance());
    bool replaced = false;
    for (auto &[key, value] : attributes) {
        if (key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0) {
            value = database;
            replaced = true;
        }
    }
    if (!replaced)
        attributes.append({QStringLiteral("Database"), database});
    return JoinConnectionString(attributes);
}

TTestDatabase::TTestDatabase(TDbBackend backend, TTestContent content) : m_backend(backend)
{
    if (backend == TDbBackend::SQLite) {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            throw EInitDbError(QStringLiteral("no temporary folder: ") + m_folder->errorString());
        m_name = m_folder->filePath(QStringLiteral("tavrel.db"));
        m_connectionString = SqliteConnectionString(m_name);
        if (content != TTestContent::Empty) {
            TInitDbOptions options;
            options.sqliteFile = m_name;
            options.demo = content == TTestContent::Demo;
            InitDatabase(options);
        }
        return;
    }

    if (!postgresAvailable())
        throw EInitDbError(QStringLiteral("TAVREL_TEST_PG is not set"));
    static std::once_flag cleaned;
    // If the sweep throws, the flag stays unset and the next PostgreSQL database tries it again.
    std::call_once(cleaned, dropStaleDatabases);
    m_name = uniqueName("");
    // A template pays off only when the process runs more than one case
    // (ctest runs each discovered case in a process of its own).
    const bool useTemplate = content != TTestContent::Empty
        && ::testing::UnitTest::GetInstance()->test_to_run_count() > 1;
    if (useTemplate) {
        // The first call for a content also builds its template. PostgreSQL refuses to copy a
        // database that other sessions are using, so no connection to the template may stay open
        // after it is filled.
        execMaintenance({QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, TTemplates::get(content))});
    } else {
        createPostgres(m_name, content);
    }
    m_connectionString = postgresConnectionString(m_name);
}

TTestDatabase::~TTestDatabase()
{
    if (m_backend == TDbBackend::PostgreSQL && !m_name.isEmpty()) {
        try {
            dropPostgres(m_name);
        } catch (const EODBCException &error) {
            // Reported as a test failure instead of being thrown on, since an exception leaving a
            // destructor would end the program.
            ADD_FAILURE() << "could not drop " << m_name.toStdString() << ": " << error.message().toStdString();
        }
    }
}
