// The document component without windows: its modes, its events and the
// rule that a stopped or failed build is never saved or printed.

#include "doctemplate.h"

#include "docgen/doc.h"
#include "docgen/docrun.h"
#include "docgen/plaxlabel.h"

#include "dbtest.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Runs pdftotext with "-" as its output file, so the text arrives on standard output, and waits up
// to 30 seconds. If the tool cannot start the result is empty, so callers look for it first and
// skip.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(u"pdftotext"_qs, {path, u"-"_qs});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The "Title:" line of pdfinfo.
QString pdfTitle(const QString &path)
{
    QProcess p;
    p.start(u"pdfinfo"_qs, {path});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"Title:"_qs))
            return line.mid(6).trimmed();
    // Reached when pdfinfo prints no title line. Otherwise mid(6) cuts the six characters of
    // "Title:" and trims the padding after them.
    return QString();
}

// Gives each case a written template with one variable, one query, a label and a table, and a
// component whose handlers record what they hear. The cases then compare the recorded query names
// and document keys with what the chosen mode should raise.
class DocTest : public DbTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside the base SetUp returns only from that function, so the
        // flags are checked again before the connection string is used.
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        TTemplateData t;
        t.Vars.add(var(u"Кому"_qs, vtString));
        t.Queries << query(u"Список"_qs, 0, QString(), {out(u"Имя"_qs, QString(), vtString)});
        t.Page.Components << label(1, {0, 0}, u"Кому: {Кому}"_qs);
        t.Page.Components << table(2, {1, 1}, {{u"{Список.Имя}"_qs}}, 1, 10);
        m_template = m_dir.filePath(u"t.tpl"_qs);
        ASSERT_TRUE(writeTemplate(m_template, t));
        m_doc.setTemplateName(m_template);
        m_doc.setConnectionString(connectionString());
        // The value is spelled like the placeholder itself, so after substitution the label still
        // reads "Кому: {Кому}".
        m_doc.setParams({u"{Кому}"_qs});
        m_doc.setDocumentKey(42);
        // The handler stands in for the database: it finds the output variable by name and gives
        // it two values. The lookup result is used unchecked, so the template's query must declare
        // an output with this name.
        m_doc.OnExecuteQuery = [this](const QString &name, TVarList &vars) {
            m_queries << name;
            vars.find(u"Имя"_qs)->Values = QStringList{u"Первый"_qs, u"Второй"_qs};
        };
        m_doc.OnClosedPrev = [this](qintptr key) { m_closed << key; };
        m_doc.OnSaveDocum = [this](qintptr key) { m_saved << key; };
    }

    QTemporaryDir m_dir;
    QString m_template;
    TDoc m_doc;
    QStringList m_queries;
    QList<qintptr> m_closed;
    QList<qintptr> m_saved;
};

TEST_P(DocTest, ExecutePdfBuildsPaginatesAndWritesEveryPage)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    const QString pdf = m_dir.filePath(u"out.pdf"_qs);
    const TDocResult r = m_doc.ExecutePdf(pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    // One query in the template means exactly one call, and the run reports the key 42 once
    // through OnClosedPrev.
    EXPECT_EQ(m_queries, QStringList{u"Список"_qs});
    EXPECT_EQ(m_closed, QList<qintptr>{42});
    const QString text = pdfText(pdf);
    // The parameter's braces stay as typed.
    EXPECT_TRUE(text.contains(u"Кому: {Кому}"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Второй"_qs));
    // Named after the template, or after the item the host names.
    EXPECT_EQ(pdfTitle(pdf), u"t"_qs);
    // The second run writes to the same path, so the title read next belongs to the new file.
    m_doc.setTitle(u"ВТР.100.000 Установка"_qs);
    ASSERT_TRUE(m_doc.ExecutePdf(pdf));
    EXPECT_EQ(pdfTitle(pdf), u"ВТР.100.000 Установка"_qs);
}

TEST_P(DocTest, ASavedDocumentReopensAsItStandsAndPrints)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    const QString dcm = m_dir.filePath(u"d.dcm"_qs);
    // Saving raises OnSaveDocum with the key and leaves OnClosedPrev silent, the reverse of what
    // the PDF run is checked for.
    TDocResult r = m_doc.ExecuteMode(TDocMode::ExecuteSave, dcm);
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_EQ(m_saved, QList<qintptr>{42});
    EXPECT_TRUE(m_closed.isEmpty());

    // Reading the document runs no query and substitutes nothing again.
    m_queries.clear();
    // The reader gets no template, connection or parameters, so whatever it prints can come only
    // from the saved file.
    TDoc reader;
    TDocSettings s = reader.settings();
    s.DocumentFile = dcm;
    s.PdfFile = m_dir.filePath(u"again.pdf"_qs);
    TDocRun run(s, &reader);
    r = run.runHeadless(TDocMode::ExecuteOpenNPrint);
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_TRUE(m_queries.isEmpty());
    EXPECT_EQ(run.builder().sheet().labels()[0]->str(), u"Кому: {Кому}"_qs);
    EXPECT_TRUE(pdfText(s.PdfFile).contains(u"Первый"_qs));
}

TEST_P(DocTest, FailedOrDeclinedBuildsAreNeitherSavedNorPrinted)
{
    const QString dcm = m_dir.filePath(u"d.dcm"_qs);
    const QString pdf = m_dir.filePath(u"out.pdf"_qs);
    // 1500 values are enough to make the builder ask its monitor before going on.
    m_doc.OnExecuteQuery = [](const QString &, TVarList &vars) {
        for (int i = 0; i < 1500; ++i)
            vars.find(u"Имя"_qs)->Values << QString::number(i);
    };
    class No : public TDocMonitor
    {
        bool confirm(const QString &, const QString &) override { return false; }
    } no;
    TDocSettings s = m_doc.settings();
    s.DocumentFile = dcm;
    TDocRun run(s, &m_doc);
    // The monitor belongs to the run's builder, so it has to be set before prepare starts
    // building.
    run.builder().setMonitor(&no);
    EXPECT_EQ(run.prepare(TDocMode::ExecuteSaveNPrint).state, TDocStep::Declined);
    EXPECT_FALSE(QFile::exists(dcm));
    // A declined build leaves nothing to paginate, so a caller that ignores the state still gets
    // no pages.
    EXPECT_FALSE(run.paginate());
    EXPECT_TRUE(m_saved.isEmpty());

    m_doc.setTemplateName(m_dir.filePath(u"none.tpl"_qs));
    TDocResult r = m_doc.ExecutePdf(pdf);
    EXPECT_EQ(r.state, TDocResult::Failed);
    EXPECT_EQ(r.message, m_dir.filePath(u"none.tpl"_qs) + u" cannot be read!"_qs);
    EXPECT_FALSE(QFile::exists(pdf));

    // The working template is put back so that the next failure can come only from the connection,
    // whose driver does not exist.
    m_doc.setTemplateName(m_template);
    m_doc.setConnectionString(u"DRIVER={Нет такого драйвера};"_qs);
    r = m_doc.ExecutePdf(pdf);
    EXPECT_EQ(r.state, TDocResult::Failed);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

// The counterpart of the declined build: the same 1500 values, but no monitor is set, so the
// question counts as answered with yes.
TEST_P(DocTest, WithNobodyToAskALargeSelectionIsBuilt)
{
    m_doc.OnExecuteQuery = [](const QString &, TVarList &vars) {
        for (int i = 0; i < 1500; ++i)
            vars.find(u"Имя"_qs)->Values << QString::number(i);
    };
    const QString pdf = m_dir.filePath(u"big.pdf"_qs);
    const TDocResult r = m_doc.ExecutePdf(pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_P(DocTest, EachComponentHearsOnlyItsOwnRuns)
{
    // This component has neither a document key nor a connection string. Its run still succeeds
    // and reports key 0, while the key 42 stays with the first component.
    TDoc other;
    other.setTemplateName(m_template);
    int otherQueries = 0;
    QList<qintptr> otherClosed;
    other.OnExecuteQuery = [&](const QString &, TVarList &) { ++otherQueries; };
    other.OnClosedPrev = [&](qintptr key) { otherClosed << key; };
    ASSERT_TRUE(m_doc.Execute());
    EXPECT_EQ(otherQueries, 0);
    EXPECT_TRUE(otherClosed.isEmpty());
    ASSERT_TRUE(other.Execute());
    EXPECT_EQ(otherQueries, 1);
    EXPECT_EQ(otherClosed, QList<qintptr>{0});
    EXPECT_EQ(m_closed, QList<qintptr>{42});
    // A run whose component is gone sends its events nowhere.
    auto gone = std::make_unique<TDoc>();
    gone->setTemplateName(m_template);
    gone->OnClosedPrev = [&](qintptr) { ADD_FAILURE() << "event of a freed component"; };
    TDocRun run(gone->settings(), gone.get());
    // The component is freed after the run took its settings but before it starts. The run must
    // finish from those settings and call no handler of the freed object.
    gone.reset();
    EXPECT_TRUE(run.runHeadless(TDocMode::Execute));
    EXPECT_EQ(DocModeFromName(u"ExecuteSaveNPrint"_qs), TDocMode::ExecuteSaveNPrint);
    EXPECT_EQ(DocModeName(TDocMode::ExecuteOpen), u"ExecuteOpen"_qs);
}

TAVREL_DB_TEST_SUITE(DocTest);

} // namespace
