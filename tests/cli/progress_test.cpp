// The progress of tavrel-cli's walks (the reports and the export): on a terminal a line "Прочитано
// узлов: N" on standard error, wiped at the end; on a pipe nothing, so that
// scripts see standard error empty on success.

#include "dbtest.h"
#include "programrun.h"
#include "testsession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class CliProgressTest : public ::testing::Test
{
protected:
    CliProgressTest() : database(TDbBackend::SQLite, TTestContent::Demo) {}

    // The walks of the demo's pumping station (two pump units) and its shaft.
    QList<QStringList> walks()
    {
        TTestSession db(database.connectionString());
        const QString station = QStringLiteral("Izdelie:%1").arg(
            db.intValue(QStringLiteral("SELECT id FROM Izdelie WHERE cipher = 'ВТР.300.000'")));
        const QString shaft = QStringLiteral("Detailes:%1").arg(
            db.intValue(QStringLiteral("SELECT id FROM Detailes WHERE cipher = 'ВТР.112.001'")));
        const QStringList base{QStringLiteral("--sqlite"), database.name()};
        return {QStringList{QStringLiteral("summary")} + base + QStringList{QStringLiteral("--owner"), station},
                QStringList{QStringLiteral("entry-count")} + base
                    + QStringList{QStringLiteral("--owner"), station, QStringLiteral("--part"), shaft},
                QStringList{QStringLiteral("where-used")} + base + QStringList{QStringLiteral("--part"), shaft},
                QStringList{QStringLiteral("export")} + base
                    + QStringList{QStringLiteral("--owner"), station, QStringLiteral("--csv"), exported.filePath(u"station.csv"_s)}};
    }

    TTestDatabase database;
    QTemporaryDir exported;
};

// What a terminal shows of the command: script(1) runs it on a
// pseudo-terminal that holds standard output and standard error alike.
TRun onTerminal(const QStringList &arguments)
{
    QString command = QStringLiteral(TAVREL_CLI_EXE);
    for (const QString &argument : arguments)
        command += QStringLiteral(" '") + argument + u'\'';
    return RunProgram(QStringLiteral("script"),
                      {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, QStringLiteral("/dev/null")});
}

TEST_F(CliProgressTest, AWalkShowsItsProgressOnATerminalAndNothingOnAPipe)
{
    for (const QStringList &arguments : walks()) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const TRun piped = RunProgram(QStringLiteral(TAVREL_CLI_EXE), arguments);
        ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
        EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();
        EXPECT_FALSE(piped.out.contains(QStringLiteral("Прочитано узлов"))) << piped.out.toStdString();

        const TRun shown = onTerminal(arguments);
        ASSERT_EQ(shown.exitCode, 0) << shown.out.toStdString();
        const qsizetype progress = shown.out.indexOf(QStringLiteral("\rПрочитано узлов: "));
        EXPECT_GE(progress, 0) << shown.out.toStdString();
        // The line is wiped before the result is written: a terminal shows the
        // result alone.
        const qsizetype wiped = shown.out.indexOf(QStringLiteral("\r\033[K"), progress);
        EXPECT_GT(wiped, progress) << shown.out.toStdString();
        const QString result = piped.out.left(piped.out.indexOf(u'\n'));
        if (!result.isEmpty()) {
            EXPECT_GT(shown.out.indexOf(result, wiped), wiped) << shown.out.toStdString();
        }
    }
}

} // namespace
