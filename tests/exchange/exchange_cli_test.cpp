// tavrel-cli export and import run as programs on SQLite files: the demo's
// product exported to CSV and XLSX and imported into an empty database,
// --dry-run writing nothing, and a file with an error refused with its line,
// exit status 1 and nothing written.

#include "programrun.h"
#include "testdatabase.h"
#include "testsession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExchangeCliTest : public ::testing::Test
{
protected:
    // Only demo gets content. The target session opens the same database that the program imports
    // into, so the tests can look at the result from outside.
    ExchangeCliTest() : demo(TDbBackend::SQLite, TTestContent::Demo), empty(TDbBackend::SQLite), target(empty.connectionString()) {}

    TRun cli(const TTestDatabase &db, const QString &command, const QStringList &arguments)
    {
        return RunProgram(QStringLiteral(TAVREL_CLI_EXE), QStringList{command, QStringLiteral("--sqlite"), db.name()} + arguments);
    }
    int links()
    {
        int n = 0;
        // The link tables this fixture watches; their sum is 0 exactly when none of them holds a
        // row.
        for (const char *table : {"Izdelie_CE_tree", "CE_CE_tree", "CE_Detailes_tree", "Izdelie_Documents_tree"})
            n += target.intValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return n;
    }

    TTestDatabase demo;
    TTestDatabase empty;
    // Declared after empty because members are constructed in this order and the session needs
    // that database's connection string. It is also destroyed first.
    TTestSession target;
    QTemporaryDir folder;
};

TEST_F(ExchangeCliTest, AProductGoesThroughCsvAndXlsxIntoAnEmptyDatabase)
{
    for (const char *format : {"--csv", "--xlsx"}) {
        SCOPED_TRACE(format);
        // Adding 2 skips the dashes of the option, so "--csv" gives изделие.csv and "--xlsx" gives
        // изделие.xlsx.
        const QString file = folder.filePath(QStringLiteral("изделие.") + QLatin1String(format + 2));
        const TRun exported = cli(demo, QStringLiteral("export"),
                                  {QStringLiteral("--owner"), QStringLiteral("Izdelie:1"), QLatin1String(format), file,
                                   QStringLiteral("--separator"), QStringLiteral(",")});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        // No separator is named, although the CSV was exported with a comma, so the import has to
        // recognise it by itself.
        const TRun dry = cli(empty, QStringLiteral("import"), {QLatin1String(format), file, QStringLiteral("--dry-run")});
        ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
        EXPECT_TRUE(dry.out.contains(QStringLiteral("\tновая ДСЕ; новая связь\n"))) << dry.out.toStdString();
        // Checked through a separate session after each format, so a dry run that wrote the
        // product would show here, before the real import.
        EXPECT_EQ(target.intValue(QStringLiteral("SELECT COUNT(*) FROM Izdelie")), 0);
    }
    const QString csv = folder.filePath(QStringLiteral("изделие.csv"));
    // Runs after the loop because both dry runs need a database in which everything is still new.
    const TRun imported = cli(empty, QStringLiteral("import"), {QStringLiteral("--csv"), csv});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Записано: ДСЕ "))) << imported.out.toStdString();
    // Exported again from the new database, the file is the same.
    const QString back = folder.filePath(QStringLiteral("обратно.csv"));
    // The product has id 1 here too, being the first row of a table that was empty. The separator
    // must match the first export, or the files could not be equal byte for byte.
    ASSERT_EQ(cli(empty, QStringLiteral("export"),
                  {QStringLiteral("--owner"), QStringLiteral("Izdelie:1"), QStringLiteral("--csv"), back,
                   QStringLiteral("--separator"), QStringLiteral(",")})
                  .exitCode,
              0);
    QFile a(csv), b(back);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // And the XLSX file now matches every row.
    const TRun again = cli(empty, QStringLiteral("import"),
                           {QStringLiteral("--xlsx"), folder.filePath(QStringLiteral("изделие.xlsx")), QStringLiteral("--dry-run")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("новых ДСЕ: 0, новых связей: 0, изменённых связей: 0"))) << again.out.toStdString();
}

TEST_F(ExchangeCliTest, AFileWithAnErrorIsRefusedWithItsLineAndNothingIsWritten)
{
    const QString file = folder.filePath(QStringLiteral("ошибка.csv"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("Уровень;Вид;Обозначение;Наименование;Количество\n"
                             "0;изделие;И-1;Стенд;\n"
                             "1;деталь;Д-1;Вал;2\n"
                             "1;деталь;Д-2;Ось;два\n")
                  .toUtf8());
    // Closing flushes the data before the other process reads the file.
    out.close();
    const TRun run = cli(empty, QStringLiteral("import"), {QStringLiteral("--csv"), file});
    EXPECT_EQ(run.exitCode, 1);
    // The faulty line is reported on standard output, and the closing count of errors on standard
    // error.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Ошибка. Строка 4: количество «два» — не целое число"))) << run.out.toStdString();
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("tavrel-cli: в файле ошибок: 1, ничего не записано"));
    EXPECT_EQ(target.intValue(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 0);
    EXPECT_EQ(links(), 0);
    // No file is named, which is wrong use of the command line and gives 2 instead of the 1 for a
    // file with errors.
    const TRun usage = cli(empty, QStringLiteral("import"), {QStringLiteral("--dry-run")});
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
