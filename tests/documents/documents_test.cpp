// What "Документы…" offers and opens, without a window: the kinds of files
// by suffix, the folders and the recent files kept in the settings, the
// messages for files that cannot be opened, the parameters a template asks
// for, and a shipped document written as PDF.

#include "documents/documentfiles.h"
#include "documents/templateparams.h"

#include "docgen/doc.h"
#include "docgen/templatewriter.h"
#include "docgen/textfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The settings as a table of this test's own.
struct TMemoryStore
{
    QHash<QString, QString> values;
    // Both lambdas hold a pointer to this table, so it must outlive every store made from it.
    // Stores from separate calls share the same values, which is how a second TDocumentFiles can
    // show what the first one kept. A name never written reads as an empty string.
    TDocumentsStore store()
    {
        return {[this](const QString &name) { return values.value(name); },
                [this](const QString &name, const QString &value) { values.insert(name, value); }};
    }
};

// The fatal assertion leaves only this helper, not the test that called it. The default bytes are
// no real template, which is enough where only names and paths are looked at. The file is closed
// when f goes out of scope.
void touch(const QString &path, const QByteArray &bytes = "x\r\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

TEST(DocumentFiles, TheSuffixDecidesTheKindInAnyLetterCase)
{
    struct Case
    {
        const char *name;
        TDocFileKind kind;
    };
    // Only the last suffix counts, so "a.tpl.txt" is no template, and a bare "tpl" without a dot
    // has no suffix at all.
    const Case cases[] = {
        {"a.tpl", TDocFileKind::Template},  {"a.TPL", TDocFileKind::Template}, {"Список.Tpl", TDocFileKind::Template},
        {"a.dcm", TDocFileKind::Document},  {"/x/y.DCM", TDocFileKind::Document}, {"a.dCm", TDocFileKind::Document},
        {"a.tpl.txt", TDocFileKind::None},  {"tpl", TDocFileKind::None},      {"a.pdf", TDocFileKind::None},
        {"", TDocFileKind::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocFileKind(QString::fromUtf8(c.name)), c.kind) << c.name;

}

TEST(DocumentFiles, EachCommandRunsTheGeneratorsModeForTheKind)
{
    using K = TDocFileKind;
    using C = TDocCommand;
    using M = TDocMode;
    struct Case
    {
        C command;
        K kind;
        M mode;
        bool asksTarget;
        bool pdf;
    };
    // For one kind of file, Print and Pdf run the same mode and differ only in the two flags: Pdf
    // asks for a target and writes there. The pair SaveDocument and Document is left out because
    // it has no plan to compare; it is checked after the loop.
    const Case cases[] = {
        {C::Preview, K::Template, M::Execute, false, false},
        {C::Print, K::Template, M::Print, false, false},
        {C::Pdf, K::Template, M::Print, true, true},
        {C::SaveDocument, K::Template, M::ExecuteSave, true, false},
        {C::Preview, K::Document, M::ExecuteOpen, false, false},
        {C::Print, K::Document, M::ExecuteOpenNPrint, false, false},
        {C::Pdf, K::Document, M::ExecuteOpenNPrint, true, true},
    };
    for (const Case &c : cases) {
        const std::optional<TDocPlan> plan = DocPlan(c.command, c.kind);
        // A pair without a plan gives an empty optional, so this has to stop the test before the
        // plan is dereferenced.
        ASSERT_TRUE(plan) << int(c.command) << " " << int(c.kind);
        EXPECT_EQ(plan->Mode, c.mode) << int(c.command) << " " << int(c.kind);
        EXPECT_EQ(plan->AsksTarget, c.asksTarget) << int(c.command) << " " << int(c.kind);
        EXPECT_EQ(plan->Pdf, c.pdf) << int(c.command) << " " << int(c.kind);
    }
    // A document is one already; a file of another kind is opened by nothing.
    EXPECT_FALSE(CommandApplies(C::SaveDocument, K::Document));
    for (C c : {C::Preview, C::Print, C::Pdf, C::SaveDocument})
        EXPECT_FALSE(CommandApplies(c, K::None));
}

TEST(DocumentFiles, FoldersListTheirTemplatesAndDocumentsByName)
{
    QTemporaryDir shipped;
    QTemporaryDir own;
    ASSERT_TRUE(shipped.isValid() && own.isValid());
    // The names tell sorting by letter from sorting by code: capital "Б" has a lower code than
    // small "а", so a plain comparison would put "Б.tpl" first, while the list below expects
    // "а.TPL" first.
    for (const char *name : {"Б.tpl", "а.TPL", "в.Dcm", "notes.txt", "image.pdf"})
        touch(shipped.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(QDir(shipped.path()).mkdir(QStringLiteral("sub.tpl"))); // a folder is no file
    touch(own.filePath(QStringLiteral("мой.tpl")));

    TMemoryStore settings;
    TDocumentFiles files(settings.store(), shipped.path());
    // The expected list holds full paths, in order, and leaves out the .txt, the .pdf and the
    // folder "sub.tpl".
    EXPECT_EQ(TDocumentFiles::FilesIn(shipped.path()),
              (QStringList{shipped.filePath(QStringLiteral("а.TPL")), shipped.filePath(QStringLiteral("Б.tpl")),
                           shipped.filePath(QStringLiteral("в.Dcm"))}));

    // Without a folder of the user's own: the recent files and the shipped ones.
    QList<TDocFileGroup> groups = files.Groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].Title, QStringLiteral("Недавние файлы"));
    EXPECT_TRUE(groups[0].Files.isEmpty());
    EXPECT_EQ(groups[1].Title, QStringLiteral("Шаблоны программы"));
    EXPECT_EQ(groups[1].Files.size(), 3);

    // The user's folder is kept in the settings and read back by another object.
    files.SetUserFolder(own.path() + QStringLiteral("/"));
    // The path was given with a slash at its end; the kept value is the cleaned one without it.
    EXPECT_EQ(settings.values.value(TDocumentFiles::kUserFolderValue), QDir::cleanPath(own.path()));
    // The new object shares nothing with the first but the settings table, so the third group can
    // only come from the kept value.
    groups = TDocumentFiles(settings.store(), shipped.path()).Groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[2].Title, QStringLiteral("Мои шаблоны"));
    EXPECT_EQ(groups[2].Files, QStringList{own.filePath(QStringLiteral("мой.tpl"))});

    // A folder that is gone lists nothing, and says nothing worse.
    files.SetUserFolder(own.filePath(QStringLiteral("нет такой")));
    groups = files.Groups();
    // A folder that is set but missing still has its group, only empty. That differs from no
    // folder being set, where the group is left out and two remain.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_TRUE(groups[2].Files.isEmpty());
    // An empty path has to be handled apart, since QDir takes an empty path for the current
    // directory and would list whatever lies there.
    EXPECT_TRUE(TDocumentFiles::FilesIn(QString()).isEmpty());
}

TEST(DocumentFiles, TheRecentFilesKeepTheNewestFirstOnceEachUpToTheLimit)
{
    TMemoryStore settings;
    TDocumentFiles files(settings.store(), QString());
    QTemporaryDir dir;
    // None of these files is created: remembering and listing work on paths alone, and whether a
    // file exists is a question for Check.
    const auto path = [&](int i) { return dir.filePath(QStringLiteral("f%1.tpl").arg(i)); };

    files.Remember(path(1));
    files.Remember(path(2));
    files.Remember(path(1)); // opened again: back to the top, still once
    EXPECT_EQ(files.Recent(), (QStringList{path(1), path(2)}));
    // The same file under another spelling of its path is the same entry.
    files.Remember(dir.path() + QStringLiteral("/./f2.tpl"));
    EXPECT_EQ(files.Recent(), (QStringList{path(2), path(1)}));

    // From 3 to the limit plus 2 is exactly as many new names as the list holds. With a limit of
    // 10, for example, f3 to f12 would fill all ten places and push out both f1 and f2.
    for (int i = 3; i <= TDocumentFiles::RecentLimit + 2; ++i)
        files.Remember(path(i));
    QStringList expected;
    // Counts down because the file remembered last stands first.
    for (int i = TDocumentFiles::RecentLimit + 2; i >= 3; --i)
        expected << path(i);
    ASSERT_EQ(expected.size(), TDocumentFiles::RecentLimit);
    EXPECT_EQ(files.Recent(), expected) << "the oldest drop off past the limit";
    // Kept as one value per place in the settings, read back by another object.
    EXPECT_EQ(settings.values.value(TDocumentFiles::kRecentValue + u'1'), path(TDocumentFiles::RecentLimit + 2));
    EXPECT_EQ(TDocumentFiles(settings.store(), QString()).Recent(), expected);

    // f5 is in the full list only while the limit is at least 3; the last check of this test
    // relies on an entry really being removed.
    files.Forget(path(5));
    expected.removeAll(path(5));
    EXPECT_EQ(files.Recent(), expected);
    EXPECT_EQ(files.Groups().first().Files, expected);
    // The entries behind the dropped one move up, so the last place has nothing to hold. If its
    // old value stayed in the settings, the next object to read them would find the same file in
    // two places.
    EXPECT_TRUE(settings.values.value(TDocumentFiles::kRecentValue + QString::number(TDocumentFiles::RecentLimit))
                    .isEmpty());
}

TEST(DocumentFiles, AFileThatCannotBeOpenedGetsAClearMessage)
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("ok.TPL"));
    touch(tpl);
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    touch(text);
    const QString missing = dir.filePath(QStringLiteral("нет.tpl"));

    // The file holds just "x" and a line end, so Check judges by the suffix and the file's
    // presence and does not read the contents.
    EXPECT_TRUE(TDocumentFiles::Check(tpl).ok());
    EXPECT_EQ(TDocumentFiles::Check(tpl).Kind, TDocFileKind::Template);

    // The suffix is a good one here, so the missing file alone is the reason for the message.
    const TDocFileCheck gone = TDocumentFiles::Check(missing);
    EXPECT_TRUE(gone.Missing);
    EXPECT_EQ(gone.Message, QStringLiteral("Файл \"%1\" не найден.").arg(missing));
    EXPECT_EQ(TDocumentFiles::Check(text).Message,
              QStringLiteral("Файл \"%1\" не является ни шаблоном (.tpl), ни документом (.dcm).").arg(text));
    EXPECT_FALSE(TDocumentFiles::Check(dir.path()).ok()) << "a folder";
    EXPECT_FALSE(TDocumentFiles::Check(QString()).ok());

    // A result is never written over the file it is made from.
    EXPECT_FALSE(TDocumentFiles::TargetError(tpl, tpl).isEmpty());
    // The paths are compared as places on disk, not as text: "/./ok.TPL" is another spelling of
    // the template itself.
    EXPECT_FALSE(TDocumentFiles::TargetError(tpl, dir.path() + QStringLiteral("/./ok.TPL")).isEmpty());
    // The target does not exist yet, and that is no error.
    EXPECT_TRUE(TDocumentFiles::TargetError(tpl, dir.filePath(QStringLiteral("ok.pdf"))).isEmpty());
    EXPECT_FALSE(TDocumentFiles::TargetError(tpl, dir.path()).isEmpty()) << "a folder";
}

// Source matters for a query's input: it names the template variable the value comes from. For a
// variable of the template itself it stays empty.
TVar var(const QString &name, int type, const QString &source = QString())
{
    TVar v;
    v.Name = name;
    v.Type = type;
    v.Source = source;
    return v;
}

TEST(TemplateParams, TheVariablesTheQueriesTakeAreAskedForInTemplateOrder)
{
    TTemplateData t;
    // The order of these four additions is what the test is about: their indexes, 0 to 3, are the
    // positions expected below.
    t.Vars.add(var(QStringLiteral("Заказчик"), vtString)); // shown only, asked for by no query
    t.Vars.add(var(QStringLiteral("Срок"), vtDate));
    t.Vars.add(var(QStringLiteral("Номер"), vtInteger));
    t.Vars.add(var(QStringLiteral("Цена"), vtNumber));
    TQue host;
    host.Name = QStringLiteral("Хозяин");
    // Kind 0 marks the query whose inputs are not asked for; the kinds -1 and 2 below both count
    // as reading the database.
    host.Kind = 0;
    host.VarsIn.add(var(QStringLiteral("a"), vtString, QStringLiteral("Заказчик"))); // the host answers it
    TQue builder;
    builder.Kind = -1;
    builder.VarsIn.add(var(QStringLiteral("n"), vtNumber, QStringLiteral("Цена")));
    builder.VarsIn.add(var(QStringLiteral("d"), vtDate, QStringLiteral("Срок")));
    builder.VarsIn.add(var(QStringLiteral("x"), vtString, QStringLiteral("Нет такой"))); // the generator says so
    TQue procedure;
    procedure.Kind = 2;
    // The second query to take "Срок": the variable must still be asked for once.
    procedure.VarsIn.add(var(QStringLiteral("d2"), vtDate, QStringLiteral("Срок")));
    t.Queries = {host, builder, procedure};

    // The queries name "Цена" first and "Срок" after it, but the result follows the template,
    // where "Срок" comes earlier. "Заказчик" feeds only the host, "Номер" feeds nothing, and "Нет
    // такой" is no variable of the template, so two remain.
    const QList<TTemplateParam> params = templateparams::needed(t);
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].Name, QStringLiteral("Срок"));
    EXPECT_EQ(params[0].Type, vtDate);
    // Position is the index among all the template's variables, counted from 0, not the index in
    // the list of parameters. That is why the second parameter has position 3.
    EXPECT_EQ(params[0].Position, 1);
    EXPECT_EQ(params[1].Name, QStringLiteral("Цена"));
    EXPECT_EQ(params[1].Position, 3);
    EXPECT_TRUE(templateparams::readsDatabase(t));

    // Every variable gets its place in the parameter list.
    EXPECT_EQ(templateparams::parameterList(t, {{QStringLiteral("Цена"), QStringLiteral("12.5")},
                                                {QStringLiteral("Срок"), QStringLiteral("05.01.2001")}}),
              (QStringList{QString(), QStringLiteral("05.01.2001"), QString(), QStringLiteral("12.5")}));

    // With the host alone there is nothing to ask for and no database to read.
    t.Queries = {host};
    EXPECT_TRUE(templateparams::needed(t).isEmpty());
    EXPECT_FALSE(templateparams::readsDatabase(t));
}

TEST(TemplateParams, AValueMustBeOfItsVariablesType)
{
    struct Case
    {
        int type;
        const char *value;
        bool ok;
    };
    // The decimal sign is a point, so "12,5" is refused. Dates are taken in two spellings but must
    // exist: "31.02.2001" has the right shape and still fails. An empty value passes only for a
    // string, and an apostrophe in a string is allowed.
    const Case cases[] = {
        {vtInteger, "12", true},         {vtInteger, "-3", true},      {vtInteger, "1.5", false},
        {vtInteger, "", false},          {vtInteger, "1; DROP", false}, {vtNumber, "12.50", true},
        {vtNumber, "-0.5", true},        {vtNumber, "12,5", false},     {vtNumber, "abc", false},
        {vtDate, "05.01.2001", true},    {vtDate, "2001-01-05", true},  {vtDate, "31.02.2001", false},
        {vtDate, "", false},             {vtString, "", true},          {vtString, "О'Брайен", true},
    };
    for (const Case &c : cases) {
        const TTemplateParam p{QStringLiteral("П"), c.type, 0};
        const QString error = templateparams::valueError(p, QString::fromUtf8(c.value));
        EXPECT_EQ(error.isEmpty(), c.ok) << c.type << " " << c.value;
        if (!c.ok) {
            // The message has to name the parameter in quotes, so that the user can tell which
            // field is wrong.
            EXPECT_TRUE(error.contains(QStringLiteral("\"П\""))) << error.toStdString();
        }
    }
}

// The shipped sample template asks for the two variables its queries take.
TEST(TemplateParams, TheShippedSampleAsksForItsQueriesInputs)
{
    TTemplateData t;
    // The macro must expand to a string literal, because it is joined to the file name at compile
    // time.
    const TFileResult r = TTemplateFile::read(QStringLiteral(TAVREL_TEMPLATES "/sample.tpl"), t);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QList<TTemplateParam> params = templateparams::needed(t);
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].Name, QStringLiteral("Обозначение"));
    EXPECT_EQ(params[1].Name, QStringLiteral("Дата"));
    EXPECT_EQ(params[1].Type, vtDate);
}

// A finished document is written as PDF as it stands, without a database.
TEST(DocumentFiles, AShippedDocumentIsWrittenAsPdf)
{
    // Without the tool there is no way to read the text back, so the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    TDoc doc;
    const TDocResult r = doc.ExecutePdf(pdf, QStringLiteral(TAVREL_DOCGEN_DATA "/sample.dcm"));
    ASSERT_TRUE(r) << r.message.toStdString();
    QProcess p;
    // The "-" in place of an output file sends the text to standard output, where it is read
    // below.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // pdftotext ends pages with a form feed, so the output of a blank document is not empty
    // either. Trimming removes such characters, and only real text passes.
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).trimmed().isEmpty());

    // A document that is not there fails with the generator's message, and writes nothing.
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    // The same TDoc is used again on purpose: a failure after a success must be reported as its
    // own result.
    const TDocResult missing = doc.ExecutePdf(none, dir.filePath(QStringLiteral("нет.dcm")));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.message.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
