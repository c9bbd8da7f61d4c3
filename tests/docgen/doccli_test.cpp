// tavrel-cli doc and summary --pdf, run as a program on a demo database:
// the pages read back from the PDF, exit status 1 with one line on standard
// error (and no file) for a failure, 2 for a wrong use.

#include "doctemplate.h"

#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// The exit code stays -1 for a program that crashed, a value that matches none of the expected
// codes 0, 1 and 2.
struct TRun
{
    int exitCode = -1;
    QString err;
};

class DocCliTest : public ::testing::Test
{
protected:
    DocCliTest() : m_database(TDbBackend::SQLite, TTestContent::Demo) {}

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            GTEST_SKIP() << "pdftotext not installed";
        ASSERT_TRUE(m_dir.isValid());
    }

    // The database options go in right after the subcommand: doc --pdf x is run as doc --sqlite
    // name --pdf x. The list must not be empty, because its first entry is taken as the
    // subcommand.
    TRun cli(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral(TAVREL_CLI_EXE), QStringList{arguments.first(), u"--sqlite"_qs, m_database.name()} +
                                                    arguments.mid(1));
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    QString pdfText(const QString &path)
    {
        QProcess p;
        // The -layout option keeps words that stand on one printed line together, so a phrase can
        // be searched for as a whole.
        p.start(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TTestDatabase m_database;
    QTemporaryDir m_dir;
};

TEST_F(DocCliTest, DocRunsATemplateWithItsParameters)
{
    TTemplateData t;
    t.Vars.add(var(u"Заказ"_qs, vtString));
    t.Vars.add(var(u"Номер"_qs, vtInteger));
    t.Page.Components << label(1, {0, 0}, u"Заказ {Заказ} № {Номер}"_qs, 30, 2);
    const QString tpl = m_dir.filePath(u"t.tpl"_qs);
    ASSERT_TRUE(writeTemplate(tpl, t));
    const QString pdf = m_dir.filePath(u"out.pdf"_qs);
    // Values are matched to variables by position: Насосы goes to Заказ and 17 to Номер, which
    // gives the line Заказ Насосы № 17.
    TRun r = cli({u"doc"_qs, u"--template"_qs, tpl, u"--param"_qs, u"Насосы"_qs, u"--param"_qs, u"17"_qs, u"--pdf"_qs, pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(u"Заказ Насосы № 17"_qs));

    const QString missing = m_dir.filePath(u"none.pdf"_qs);
    r = cli({u"doc"_qs, u"--template"_qs, m_dir.filePath(u"none.tpl"_qs), u"--pdf"_qs, missing});
    EXPECT_EQ(r.exitCode, 1);
    // Exactly one line break means one line of message, with no usage text or second report after
    // it.
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    QFile bad(m_dir.filePath(u"bad.tpl"_qs));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file exists and can be read, but its first line is not the template mark, so the message
    // differs from that for an absent file.
    bad.write("*** not a template ***\r\n");
    bad.close();
    r = cli({u"doc"_qs, u"--template"_qs, bad.fileName(), u"--pdf"_qs, missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"is not KVO Template File!"_qs)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // The template is a good one; leaving out --pdf is what makes this a wrong use, reported as 2
    // and not 1.
    EXPECT_EQ(cli({u"doc"_qs, u"--template"_qs, tpl}).exitCode, 2);
}

TEST_F(DocCliTest, SummaryPrintsThroughTheShippedTemplate)
{
    const QString pdf = m_dir.filePath(u"sum.pdf"_qs);
    TRun r = cli({u"summary"_qs, u"--owner"_qs, u"Izdelie:1"_qs, u"--pdf"_qs, pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    // The title, a section name and the page count are looked for separately, so the check does
    // not depend on how the page places them.
    EXPECT_TRUE(text.contains(u"СВОДНАЯ ВЕДОМОСТЬ"_qs));
    EXPECT_TRUE(text.contains(u"Детали"_qs));
    EXPECT_TRUE(text.contains(u"Лист 1 из"_qs));
}

} // namespace
