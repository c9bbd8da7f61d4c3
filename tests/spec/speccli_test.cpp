// tavrel-cli spec on the demo database: a PDF of every sheet that
// pdftotext reads back, and exit status 1 with one line and no file for an
// item or a database that does not exist.

#include "pdftools.h"

#include "dbtest.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Puts the subcommand first, so callers list only its options.
TRun cli(const QStringList &arguments)
{
    return RunProgram(QStringLiteral(TAVREL_CLI_EXE), QStringList{QStringLiteral("spec")} + arguments);
}

// googletest builds a new fixture for each test, so every test has its own demo database and an
// output directory that starts empty.
class SpecCliTest : public ::testing::Test
{
protected:
    SpecCliTest() : database(TDbBackend::SQLite, TTestContent::Demo) {}
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without pdftotext
        // reports a skip and not a failure.
        if (PopplerTool("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    // Hidden files are listed as well, so a leftover whose name starts with a dot is noticed.
    // Subdirectories are not searched.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    TTestDatabase database;
    QTemporaryDir dir;
};

TEST_F(SpecCliTest, WritesTheSheetsOfADemoProduct)
{
    const QString pdf = dir.filePath(QStringLiteral("ВТР.300.000.pdf"));
    const TRun run = cli({QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("Izdelie:3"),
                          QStringLiteral("--pdf"), pdf});
    // Stops the test here, as the checks below read the PDF and would only add noise if it was not
    // written.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfText(pdf);
    for (const QString &expected :
         {QStringLiteral("ВТР.300.000"), QStringLiteral("Установка повышения давления"),
          QStringLiteral("Документация"), QStringLiteral("Сборочные единицы"), QStringLiteral("ВТР.310.000"),
          QStringLiteral("Коллектор напорный"), QStringLiteral("Покупные изделия"), QStringLiteral("Реле давления РД-2Р")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // indexOf gives the first occurrence, or -1 for a missing heading, which would pass as the
    // smaller side; the loop above is what proves that the headings are there.
    EXPECT_LT(text.indexOf(QStringLiteral("Документация")), text.indexOf(QStringLiteral("Сборочные единицы")));
    EXPECT_LT(text.indexOf(QStringLiteral("Сборочные единицы")), text.indexOf(QStringLiteral("Покупные изделия")));
    // Has to come before the second run, which writes unit.pdf into the same directory.
    EXPECT_EQ(files(), QStringList{QStringLiteral("ВТР.300.000.pdf")});

    // An assembly unit, with a row shift.
    const QString unit = dir.filePath(QStringLiteral("unit.pdf"));
    // Checks that the option is accepted and the sheet still has its content; where the rows end
    // up is not measured.
    const TRun shifted = cli({QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("CE:2"),
                              QStringLiteral("--pdf"), unit, QStringLiteral("--row-shift"), QStringLiteral("30")});
    ASSERT_EQ(shifted.exitCode, 0) << shifted.err.toStdString();
    EXPECT_TRUE(PdfText(unit).contains(QStringLiteral("Корпус спиральный")));
}

TEST_F(SpecCliTest, FailuresGiveOneLineStatusOneAndNoFile)
{
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // A command line, the exit status it must give and a fragment its error message must contain.
    struct Case
    {
        QStringList arguments;
        int status;
        QString says;
    };
    // Status 1 is for well-formed commands that cannot be carried out: an unknown item, a missing
    // database, an output folder that does not exist. Status 2 is for the command line itself: an
    // --item value that is not accepted, or no --pdf at all.
    const Case cases[] = {
        {{QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("CE:999"),
          QStringLiteral("--pdf"), pdf},
         1, QStringLiteral("CE:999 нет в базе данных")},
        {{QStringLiteral("--sqlite"), dir.filePath(QStringLiteral("missing.db")), QStringLiteral("--item"),
          QStringLiteral("CE:1"), QStringLiteral("--pdf"), pdf},
         1, QStringLiteral("файла базы данных")},
        {{QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("CE:1"),
          QStringLiteral("--pdf"), dir.filePath(QStringLiteral("no/folder/out.pdf"))},
         1, QString()},
        {{QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("Detailes:1"),
          QStringLiteral("--pdf"), pdf},
         2, QStringLiteral("--item")},
        {{QStringLiteral("--sqlite"), database.name(), QStringLiteral("--item"), QStringLiteral("CE:1")}, 2,
         QStringLiteral("--pdf")},
    };
    for (const Case &c : cases) {
        const TRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.status) << c.arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
        // Counting line breaks demands a message that is exactly one line and ends with its
        // newline; silence fails as well.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // Checked after each case, not once at the end, so a stray file is first reported with the
        // command that left it. It also covers the missing database, which must not be created by
        // trying to open it.
        EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    }
}

} // namespace
