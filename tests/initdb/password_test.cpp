// The command-line tools take the database password from TAVREL_PASSWORD,
// never from an argument. What psqlODBC connected with is read from the log
// the connection string asks it for.
//
// The process runs on a driver list of its own whose psqlODBC entry logs
// into a folder of the test. unixODBC reads the folder of that list once, so
// main() sets it up before the first ODBC call; the programs run by the
// tests inherit it.

#include "tempodbcini.h"
#include "testdatabase.h"

#include "schema/datasource.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

QTemporaryDir *logFolder = nullptr;

// The driver entry "PostgreSQL Unicode" of the private list logs into the
// test's folder when a connection asks for it.
void makeDriverLog(const QString &odbcInstIni, const QString &folder)
{
    QFile file(odbcInstIni);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + odbcInstIni.toStdString());
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    QStringList out;
    bool inSection = false;
    for (const QString &line : lines) {
        if (line.startsWith(u'[')) {
            inSection = line.trimmed() == QLatin1String("[PostgreSQL Unicode]");
            out.append(line);
            if (inSection)
                out.append(QStringLiteral("Logdir=") + folder);
            continue;
        }
        const QString key = line.section(u'=', 0, 0).trimmed().toLower();
        if (inSection && key == QLatin1String("logdir"))
            continue;
        out.append(line);
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + odbcInstIni.toStdString());
    file.write(out.join(u'\n').toUtf8());
}

// What the driver logged since the last call, every log file together. The
// files are read on from where the last call stopped: a process keeps its
// log open.
QString takeLogs()
{
    static std::map<QString, qint64> readUpTo;
    QString text;
    QDir folder(logFolder->path());
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        qint64 &offset = readUpTo[name];
        if (file.size() < offset)
            offset = 0;
        file.seek(offset);
        text += QString::fromUtf8(file.readAll());
        offset = file.pos();
    }
    return text;
}

class PasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TTestDatabase::postgresAvailable())
            GTEST_SKIP() << "PostgreSQL not tested: set TAVREL_TEST_PG";
        database = std::make_unique<TTestDatabase>(TDbBackend::PostgreSQL, TTestContent::Empty);
        takeLogs();
    }

    std::unique_ptr<TTestDatabase> database;
};

TEST(PasswordFromEnvironment, IsAddedUnlessTheStringHasOne)
{
    struct Case
    {
        const char *password;
        QString given, expected;
    } cases[] = {
        {nullptr, "DRIVER={PostgreSQL Unicode};Username=u", "DRIVER={PostgreSQL Unicode};Username=u"},
        {"", "DRIVER={PostgreSQL Unicode};Username=u", "DRIVER={PostgreSQL Unicode};Username=u"},
        {"secret", "DRIVER={PostgreSQL Unicode};Username=u", "DRIVER={PostgreSQL Unicode};Username=u;PWD=secret;"},
        {"a;b}c", "DSN=x;", "DSN=x;PWD={a;b}}c};"},
        {"Пароль", "DSN=x", "DSN=x;PWD=Пароль;"},
        {"secret", "DSN=x;PWD=own", "DSN=x;PWD=own"},
        {"secret", "DSN=x;password=own", "DSN=x;password=own"},
        {"secret", "", ""},
    };
    for (const Case &c : cases) {
        if (c.password)
            qputenv(kPasswordVariable, c.password);
        else
            qunsetenv(kPasswordVariable);
        EXPECT_EQ(WithPasswordFromEnvironment(c.given), c.expected) << c.given.toStdString() << " with " << (c.password ? c.password : "no variable");
    }
    qunsetenv(kPasswordVariable);
}

// The password reaches the driver: the log shows the keys psqlODBC
// connected with.
TEST_F(PasswordTest, ToolsTakeThePasswordFromTheEnvironment)
{
    const QString asked = database->connectionString() + QStringLiteral(";CommLog=1");
    qputenv(kPasswordVariable, "Ключ;} теста");
    const TRun initdb = RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--odbc", asked});
    EXPECT_EQ(initdb.exitCode, 0) << initdb.err.toStdString();
    EXPECT_TRUE(takeLogs().contains(QStringLiteral("password='Ключ;} теста'"))) << "tavrel-initdb";
#ifdef TAVREL_GENSTRUCTURE_EXE
    const TRun generator = RunProgram(QStringLiteral(TAVREL_GENSTRUCTURE_EXE),
                                      {"--odbc", asked, "--items", "100", "--links", "300"});
    EXPECT_EQ(generator.exitCode, 0) << generator.err.toStdString();
    EXPECT_TRUE(takeLogs().contains(QStringLiteral("password='Ключ;} теста'"))) << "tavrel-genstructure";
#endif
    qunsetenv(kPasswordVariable);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TTempOdbcIni ini(TTempOdbcIni::OwnDrivers);
    QTemporaryDir logs;
    makeDriverLog(ini.odbcInstIni(), logs.path());
    logFolder = &logs;
    return RUN_ALL_TESTS();
}
