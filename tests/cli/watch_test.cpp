// tavrel-cli watch on both backends: the journal's entries as JSON lines,
// from --since N or from now, ended by --count or --timeout; one line on
// standard error for a database without the journal.

#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "schema/datasource.h"
#include "model/itemkinds.h"
#include "model/journal.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Runs the program as a child process that finds the test's database by the name of a data source,
// while the test writes to the same database through the model.
class WatchTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so this one has to
        // stop by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_ini = std::make_unique<TTempOdbcIni>();
        QString error;
        ASSERT_TRUE(RegisterDataSource("Tavrel Watch", backend(), connectionString(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // Does nothing when SetUp stopped early and no ini was made.
        m_ini.reset();
        DbTest::TearDown();
    }

    QStringList arguments(const QStringList &more) const
    {
        return QStringList{"watch", "--dsn", "Tavrel Watch"} + more;
    }
    struct TResult
    {
        int exitCode = -1;
        QList<QJsonObject> lines;
        QString err;
    };
    // Takes a process already started, so it serves both watch() and a test that writes while the
    // program runs.
    static TResult finish(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(30000));
        TResult r;
        // The exit code means nothing after a crash; -1 matches no status the tests expect.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // The newline after the last entry leaves an empty piece, which is skipped. A line that is
        // not a JSON object is still counted, as an empty object, so stray output shows in the
        // number of lines.
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                r.lines.append(QJsonDocument::fromJson(line).object());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    TResult watch(const QStringList &more)
    {
        QProcess process;
        process.start(TAVREL_CLI_EXE, arguments(more));
        return finish(process);
    }
    // Inserts through the model, which also writes the journal entry that the watch is to print.
    int newDetail(const QString &cipher)
    {
        TDetailOne detail(connectionString());
        detail.cipher.SetValue(cipher);
        detail.named.SetValue("Вал");
        detail.Insert();
        return detail.NewId();
    }

    std::unique_ptr<TTempOdbcIni> m_ini;
};

// Entries are numbered from 1, so --since 0 means from the very first. --count ends the program
// once both are printed.
TEST_P(WatchTest, PrintsTheEntriesSinceANumberAsJsonLines)
{
    const int first = newDetail("ДЕТ.1");
    const int second = newDetail("ДЕТ.2");
    TResult r = watch({"--since", "0", "--count", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].value("seq").toInt(), 1);
    EXPECT_EQ(r.lines[0].value("table").toString(), "Detailes");
    EXPECT_EQ(r.lines[0].value("id").toInt(), first);
    EXPECT_EQ(r.lines[0].value("action").toString(), "insert");
    EXPECT_EQ(r.lines[0].value("message").toInt(), int(Msg::DetailesInserted));
    EXPECT_EQ(r.lines[0].value("after").toObject().value("cipher").toString(), "ДЕТ.1");
    // The session is that of this test process, which made the change, not that of the program
    // printing it.
    EXPECT_EQ(r.lines[0].value("session").toString(), JournalSessionId());
    // These depend on the machine and the moment, so they are only checked to be there.
    for (const char *key : {"time", "user", "computer"})
        EXPECT_FALSE(r.lines[0].value(key).toString().isEmpty()) << key;
    EXPECT_EQ(r.lines[1].value("id").toInt(), second);

    // From the first one on, ended by the time-out with what there is.
    r = watch({"--since", "1", "--timeout", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The number given to --since is itself left out: entry 1 is not repeated.
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].value("seq").toInt(), 2);
}

// Started first, the watch prints the changes committed while it runs,
// and only those.
TEST_P(WatchTest, FollowsTheChangesCommittedWhileItRuns)
{
    newDetail("ДЕТ.0");
    QProcess process;
    // Entry 1 is the detail above, so the watch begins after it. The time-out only keeps the
    // program from waiting forever if an entry does not come.
    process.start(TAVREL_CLI_EXE, arguments({"--since", "1", "--count", "2", "--timeout", "30"}));
    // A started process may not have read the journal yet. Nothing is lost by that, since --since
    // fixes the starting point whatever is committed before the first read.
    ASSERT_TRUE(process.waitForStarted());
    const int id = newDetail("ДЕТ.1");
    {
        TDetailOne detail(connectionString());
        detail.id.Assign(id);
        // Sets the old value without marking a change; SetValue then makes the new one. The
        // journal's "before" and "after" come from this pair.
        detail.named.Assign("Вал"); // as read
        detail.named.SetValue("Ось");
        detail.Update();
    }
    const TResult r = finish(process);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].value("action").toString(), "insert");
    EXPECT_EQ(r.lines[1].value("action").toString(), "update");
    EXPECT_EQ(r.lines[1].value("before").toObject().value("named").toString(), "Вал");
    EXPECT_EQ(r.lines[1].value("after").toObject().value("named").toString(), "Ось");
}

// Without --since the start is the end of the journal. Running out of time with nothing to print
// is still a success.
TEST_P(WatchTest, FromNowItWaitsForTheTimeOut)
{
    newDetail("ДЕТ.1");
    QElapsedTimer clock;
    clock.start();
    const TResult r = watch({"--timeout", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines.isEmpty()) << "the entry before the start is not new";
    EXPECT_GE(clock.elapsed(), 1000);
}

TEST_P(WatchTest, RefusesWrongNumbersAndADatabaseWithoutTheJournal)
{
    for (const QStringList &bad : {QStringList{"--count", "0"}, QStringList{"--since", "-1"},
                                   QStringList{"--timeout", "soon"}}) {
        const TResult r = watch(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // The session is a temporary, gone at the end of this statement, so it is closed before the
    // program looks for the table.
    TTestSession(connectionString()).exec("DROP TABLE tavrel_journal");
    // With no time to wait, the program ends promptly even if it fails to refuse.
    const TResult r = watch({"--timeout", "0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("tavrel-initdb --upgrade")) << r.err.toStdString();
}

// Without this line the TEST_P bodies above have no backend to run on.
TAVREL_DB_TEST_SUITE(WatchTest);

} // namespace
