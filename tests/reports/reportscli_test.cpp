// tavrel-cli summary, entry-count and where-used on the demo database: the
// same rows as the walks give, CSV to standard output or a file, and one
// line on standard error with exit status 1 for an item that does not exist.

#include "dbtest.h"
#include "testsession.h"

#include "reports/summarystatement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TRun
{
    // Stays -1 when the process did not end normally, so a crash can't be mistaken for one of the
    // exit codes the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

class ReportsCliTest : public ::testing::Test
{
protected:
    // Google Test builds a new fixture for each test, so each one gets its own demo database in
    // SQLite.
    ReportsCliTest() : database(TDbBackend::SQLite, TTestContent::Demo) {}

    TRun cli(const QString &command, const QStringList &arguments)
    {
        QProcess process;
        // The command comes first, then the database option, then the arguments of the case, so
        // the tests name only what is special to them.
        process.start(QStringLiteral(TAVREL_CLI_EXE),
                      QStringList{command, QStringLiteral("--sqlite"), database.name()} + arguments);
        process.waitForFinished(60000);
        // Both streams are decoded as UTF-8, since the headers, the names and the error messages
        // are in Russian.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // The product of the demo that holds two pump units.
    int station()
    {
        // The session is local and closes on return, before the caller starts the program on the
        // same database.
        TTestSession db(database.connectionString());
        return db.intValue(QStringLiteral("SELECT id FROM Izdelie WHERE cipher = 'ВТР.300.000'"));
    }

    TTestDatabase database;
};

TEST_F(ReportsCliTest, SummaryPrintsTheStatementOfADemoProductAsCsv)
{
    const int product = station();
    ASSERT_GT(product, 0);
    const TRun run = cli(QStringLiteral("summary"), {QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    // The expected text is built in this process with BuildSummaryStatement on the same database.
    // The comparison therefore tests the program's arguments, row order and CSV format, while the
    // shaft line further down checks a quantity against a fixed value.
    QString expected = QStringLiteral("Обозначение,Наименование,Количество,Примечание\n");
    {
        TTestSession db(database.connectionString());
        const TSummaryStatement statement = BuildSummaryStatement(db.connection(), TItemKind::Izdelie, product);
        // Guards against an empty or tiny statement, with which the comparison would prove little.
        ASSERT_GT(statement.Rows.size(), 20);
        for (const TSummaryRow &row : statement.Rows) {
            QStringList fields = SummaryRowTexts(row);
            // A field with a comma, a quote or a line break is put in quotes and its own quotes
            // are doubled: a"b becomes "a""b". Other fields are left bare, so quoting everything
            // would fail the comparison too.
            for (QString &field : fields)
                if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n'))
                    field = u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            expected += fields.join(u',') + u'\n';
        }
    }
    EXPECT_EQ(run.out, expected);
    // Two pump units in the station: the pump's shaft twice.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nВТР.112.001,Вал,2,\n"))) << run.out.toStdString();

    // The same statement again, this time to a file. Standard output must stay empty, and the
    // directory is removed with its contents when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.csv"));
    const TRun toFile = cli(QStringLiteral("summary"),
                            {QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product), QStringLiteral("--csv"), file});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    QFile written(file);
    // Opened without the Text flag, so line ends are not translated and a "\r\n" in the file would
    // show up as a difference.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), expected);
}

TEST_F(ReportsCliTest, EntryCountAndWhereUsedAnswerFromTheSameWalks)
{
    const int product = station();
    TTestSession db(database.connectionString());
    // The same shaft that the summary lists with quantity 2, so the three commands are checked
    // against one known figure.
    const int shaft = db.intValue(QStringLiteral("SELECT id FROM Detailes WHERE cipher = 'ВТР.112.001'"));
    const TRun count = cli(QStringLiteral("entry-count"), {QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product),
                                                           QStringLiteral("--part"), QStringLiteral("Detailes:%1").arg(shaft)});
    EXPECT_EQ(count.exitCode, 0) << count.err.toStdString();
    // The output is the bare number and a line feed, with no CSV header.
    EXPECT_EQ(count.out, QStringLiteral("2\n"));

    const TRun used = cli(QStringLiteral("where-used"), {QStringLiteral("--part"), QStringLiteral("Detailes:%1").arg(shaft)});
    EXPECT_EQ(used.exitCode, 0) << used.err.toStdString();
    // The header is followed directly by a row of the product kind, so products must come before
    // units.
    EXPECT_TRUE(used.out.startsWith(QStringLiteral("Вид,Обозначение,Наименование,Количество\nИзделие,")))
        << used.out.toStdString();
    // The line breaks at both ends make this match a whole row, so a quantity such as 20 would not
    // pass for 2.
    EXPECT_TRUE(used.out.contains(QStringLiteral("\nИзделие,ВТР.300.000,Установка повышения давления УПД 2-50,2\n")))
        << used.out.toStdString();
}

TEST_F(ReportsCliTest, AnItemThatDoesNotExistFailsWithOneLine)
{
    struct Case
    {
        QString command;
        QStringList arguments;
        QString message;
    };
    // Relies on the demo having no item with id 9999 in these tables. In the entry-count case the
    // message must name the owner, the first item that can't be found.
    const Case cases[] = {
        {"summary", {"--owner", "Izdelie:9999"}, "tavrel-cli: Izdelie:9999 нет в базе данных\n"},
        {"summary", {"--owner", "CE:9999"}, "tavrel-cli: CE:9999 нет в базе данных\n"},
        {"entry-count", {"--owner", "Izdelie:9999", "--part", "Detailes:1"}, "tavrel-cli: Izdelie:9999 нет в базе данных\n"},
        {"where-used", {"--part", "Materiales:9999"}, "tavrel-cli: Materiales:9999 нет в базе данных\n"},
    };
    for (const Case &c : cases) {
        const TRun run = cli(c.command, c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.command.toStdString();
        EXPECT_EQ(run.err, c.message);
        // Nothing may reach standard output on failure, not even the CSV header, so a caller who
        // redirects it gets an empty file.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // A product is no part; a detail is no owner.
    EXPECT_EQ(cli(QStringLiteral("where-used"), {QStringLiteral("--part"), QStringLiteral("Izdelie:1")}).exitCode, 2);
    // A kind that doesn't fit the option ends with status 2, apart from the 1 given for a
    // well-formed item that is not in the database.
    EXPECT_EQ(cli(QStringLiteral("summary"), {QStringLiteral("--owner"), QStringLiteral("Detailes:1")}).exitCode, 2);
}

} // namespace
