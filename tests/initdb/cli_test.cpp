// The tavrel-initdb command line: exit codes, one-line reasons, summary.

#include "tempodbcini.h"
#include "testdatabase.h"
#include "testsession.h"

#include "schema/datasource.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <unistd.h>
#include <QTemporaryDir>

namespace {

// Drives the built tavrel-initdb program as a separate process and judges it from outside, by its
// exit code, its two output streams and what it leaves on disk or among the data sources. Most
// cases go through run(), and refusals are passed on to expectFailure(), which checks the shape of
// the error as well as its text. The interruption case starts its own QProcess instead, because it
// has to send a signal while the program is still working. Where a database should result, a test
// session opens it afterwards and counts rows, so the printed summary is not the sole evidence.
TRun run(const QStringList &arguments)
{
    return RunProgram(QStringLiteral(TAVREL_INITDB_EXE), arguments);
}

// A failure is a non-zero exit with exactly one line of reason.
void expectFailure(const TRun &r, const char *needle)
{
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith("tavrel-initdb: ")) << r.err.toStdString();
    // Together with the prefix check this means one terminated line: a second line, or a missing
    // line end, changes the count.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    // An empty needle is found in every text, so a caller passing "" checks the form of the
    // failure and leaves its wording open.
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(needle))) << r.err.toStdString();
}

TEST(InitDbCommandLine, RejectsWrongUseWithOneLine)
{
    QTemporaryDir dir;
    // The refused runs below share this path, and none may create it. If one did, a later run
    // would meet an existing database and could fail for a different reason than the one its
    // needle names.
    const QString file = dir.filePath("t.db");
    expectFailure(run({}), "укажите одно из двух: --sqlite");
    expectFailure(run({"--sqlite", file, "--odbc", "DSN=x"}), "укажите одно из двух: --sqlite");
    expectFailure(run({"--sqlite"}), "Отсутствует значение после «--sqlite»");
    expectFailure(run({"--sqlite", file, "--bogus"}), "bogus");
    expectFailure(run({"--sqlite", file, "extra"}), "extra");
    expectFailure(run({"--sqlite", dir.filePath("no/such/folder/t.db")}), "папки");
    expectFailure(run({"--sqlite", dir.path()}), "— не файл");
    expectFailure(run({"--odbc", "DRIVER={No Such Driver};Database=x"}), "");
    expectFailure(run({"--sqlite", file, "--dsn", "bad[name]"}), "недопустимое имя источника данных");
    // Sections of odbc.ini, not data sources.
    expectFailure(run({"--sqlite", file, "--dsn", "ODBC Data Sources"}), "занятое имя раздела odbc.ini");
    expectFailure(run({"--sqlite", file, "--dsn", "default"}), "занятое имя раздела odbc.ini");
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing may be created on a refused run";
    // Characters the SQLite driver cannot read in a connection string.
    for (const char *name : {"a;b.db", "a{b.db", "a}b.db"}) {
        // In a connection string the semicolon ends a value and braces enclose one, so these names
        // have to be refused before a file is made under them.
        expectFailure(run({"--sqlite", dir.filePath(name)}), "прочтёт в строке подключения");
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name;
    }
    // A folder the user may not write to (root may write anywhere).
    if (geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        // Read and execute without write: the folder can be entered and searched, but no file can
        // be added to it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        expectFailure(run({"--sqlite", locked + "/t.db"}), "нельзя писать");
        // A database that may not be written: its schema is reported as such.
        const QString readOnly = dir.filePath("ro.db");
        ASSERT_EQ(run({"--sqlite", readOnly}).exitCode, 0);
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        // The same read-only file gives two different reasons. Without --force the existing tables
        // are reported first; with --force that obstacle is gone and the missing write permission
        // is what stops the run.
        expectFailure(run({"--sqlite", readOnly}), "уже есть таблицы Tavrel");
        expectFailure(run({"--sqlite", readOnly, "--force"}), "только для чтения");
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file that is not a database stays as it was.
    const QString text = dir.filePath("notes.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Состав изделия, черновик\n");
    }
    // The file exists but holds plain text, so the run must fail without emptying or replacing it;
    // the bytes are read back below.
    expectFailure(run({"--sqlite", text, "--demo"}), "");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Состав изделия, черновик\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"notes.txt"}));
}

// An interrupted run leaves no database file behind: until the run has
// finished, SIGINT and SIGTERM remove the file it was creating. A run that
// had already finished when the signal came keeps its complete database.
TEST(InitDbCommandLine, AnInterruptedRunRemovesTheFileItWasCreating)
{
    QTemporaryDir dir;
    int interrupted = 0;
    // Timing decides whether a signal lands during the work, so up to 30 runs are tried until two
    // have been interrupted. If attempts 0 and 1 both succeed, SIGTERM and then SIGINT were used
    // and the loop ends with attempt at 2.
    for (int attempt = 0; attempt < 30 && interrupted < 2; ++attempt) {
        const int signal = attempt % 2 == 0 ? SIGTERM : SIGINT;
        const QString file = dir.filePath(QStringLiteral("t%1.db").arg(attempt));
        QProcess process;
        process.start(QStringLiteral(TAVREL_INITDB_EXE), {"--sqlite", file, "--demo"});
        ASSERT_TRUE(process.waitForStarted());
        // Polling every 200 microseconds lets the signal follow closely on the file's appearance,
        // while the tables are still being filled.
        while (!QFileInfo::exists(file) && process.state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        // An interrupted run has to die by the signal, which QProcess reports as CrashExit. A
        // program that caught the signal and returned an exit code would be counted here as
        // finished.
        if (process.exitStatus() == QProcess::NormalExit) // finished before the signal
            continue;
        // Killed, yet the file is there: this is accepted only if the demo data is complete, which
        // its three products show. Such a run does not count as interrupted.
        if (QFileInfo::exists(file)) { // the signal came after the run
            TTestSession session(SqliteConnectionString(file));
            EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 3) << "an incomplete database is left";
            continue;
        }
        // Only a run killed by the signal whose database file is gone gets here; SQLite's
        // companion files must have gone with it.
        ++interrupted;
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(file + suffix)) << suffix;
    }
    EXPECT_EQ(interrupted, 2) << "no run was interrupted while it worked";
}

TEST(InitDbCommandLine, HelpShowsTheForms)
{
    // Help is a success, so its text goes to standard output with code 0, unlike wrong use, which
    // writes to standard error.
    const TRun r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char *text : {"--sqlite", "--odbc", "--demo", "--dsn", "--force"})
        EXPECT_TRUE(r.out.contains(text)) << text;
}

TEST(InitDbCommandLine, CreatesRefusesForcesAndRegisters)
{
    TTempOdbcIni ini;
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.db");

    // The steps build on each other: this run creates the file and the data source which the later
    // ones refuse, read and finally recreate.
    TRun r = run({"--sqlite", file, "--demo", "--dsn", "Tavrel CLI"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("таблиц 35 создано")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("изделий 3")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("«Tavrel CLI»")) << r.out.toStdString();
    EXPECT_EQ(UserDataSourceValue("Tavrel CLI", "Database"), QFileInfo(file).absoluteFilePath());

    expectFailure(run({"--sqlite", file}), "--force");
    // Checked before anything is dropped: a data source is no connection string to copy.
    expectFailure(run({"--odbc", "DSN=Tavrel CLI", "--force", "--dsn", "Copy"}), "DRIVER=");
    {
        // The rows are counted after a refused run that had --force, which shows that nothing was
        // dropped. The block closes this connection before the next run rebuilds the tables.
        TTestSession session("DSN=Tavrel CLI");
        EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 3);
        EXPECT_EQ(session.value("SELECT COUNT(*) FROM Izdelie WHERE named LIKE '%агрегат%'"), "2");
    }

    // No --demo this time, so the recreated tables are empty and the count below falls from 3 to
    // 0.
    r = run({"--sqlite", file, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("создано заново")) << r.out.toStdString();
    TTestSession session(SqliteConnectionString(file));
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

TEST(InitDbCommandLine, PostgresThroughAConnectionString)
{
    if (!TTestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL not tested: set TAVREL_TEST_PG";
    TTempOdbcIni ini;
    TTestDatabase database(TDbBackend::PostgreSQL, TTestContent::Empty);
    // The added PWD gives the program a password to leave out; the data source is checked for it
    // below.
    const TRun r = run({"--odbc", database.connectionString() + ";PWD=unused", "--demo", "--dsn", "Tavrel PG"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("база данных PostgreSQL: таблиц 35 создано")) << r.out.toStdString();
    EXPECT_EQ(UserDataSourceValue("Tavrel PG", "Database"), database.name());
    // A key that was not written reads back as an empty string.
    EXPECT_EQ(UserDataSourceValue("Tavrel PG", "PWD"), "");
    TTestSession session("DSN=Tavrel PG");
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM CE"), 17);
    // The tables come from the first run, and without --force a second one must refuse them.
    expectFailure(run({"--odbc", database.connectionString()}), "уже есть таблицы Tavrel");
}

} // namespace
