// tavrel-cli compare: two structures compared over all levels, the
// differences and the summary totals that differ as CSV, or printed
// through "Сравнение структур.tpl" as the window prints them, and the
// change notice "Извещение об изменении" made from them.

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"
#include "clireports.h"

#include "history/compareprint.h"
#include "history/fixedversion.h"
#include "history/structurecompare.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>

namespace {

// Without an offset the time is local, with Z it is UTC. The second format accepts a space between
// date and time, as in "2024-05-01 08:30:00". Text that fits neither is a usage error, raised
// before the database is read.
QDateTime moment(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        throw ECliUsage(QStringLiteral("--at needs a time as yyyy-MM-ddTHH:mm:ss (local, or with Z for UTC), not \"%1\"")
                            .arg(text));
    return time;
}

// Runs a shipped template into the PDF file, set up by `setup`.
void printDocument(const QString &pdfPath, const QString &templateName,
                   const std::function<void(TDoc &, const QString &)> &setup)
{
    // An empty path is how the lookup says that the template was not found.
    const QString templatePath = ComparePrintTemplatePath(templateName);
    if (templatePath.isEmpty())
        throw ECliFailure(ComparePrintTemplateMissingText(templateName));
    // Entered before the output check, so that a PDF path naming the template itself is refused
    // instead of replacing it.
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);
    TDoc doc;
    // The document must be set up before ExecutePdf() runs, and `setup` is called just once,
    // within this function, so it may refer to the caller's locals.
    setup(doc, templatePath);
    // If the run fails, the exception unwinds through this object, which removes the temporary
    // file and leaves an older PDF as it was.
    TCliOutputFile pdf(pdfPath);
    const TDocResult result = doc.ExecutePdf(pdf.temporaryPath());
    if (!result)
        throw ECliFailure(result.message);
    pdf.commit();
}

// Checks the options first, then reads and compares the structures on one connection, and writes
// the outputs only after that connection is released. The comparison is computed once and feeds
// the PDF, the notice and the CSV, so all three agree.
int runCompare(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const bool with = run.isSet(QStringLiteral("with"));
    const bool at = run.isSet(QStringLiteral("at"));
    const bool version = run.isSet(QStringLiteral("version"));
    // The flags are added as 0 or 1, so no choice gives 0 and two choices give 2; both are
    // refused. The branches below rely on exactly one being set.
    if (int(with) + int(at) + int(version) != 1)
        throw ECliUsage(QStringLiteral("name one thing to compare with: --with KIND:ID, --version NAME or --at TIME"));
    // Both optionals are filled here rather than inside the walk, so a malformed KIND:ID or time
    // is reported before a connection is borrowed.
    const std::optional<TCliItemRef> other =
        with ? std::optional(ParseItemRef(QStringLiteral("with"), run.value(QStringLiteral("with")), Schema::ParentKinds()))
             : std::nullopt;
    const std::optional<QDateTime> then = at ? std::optional(moment(run.value(QStringLiteral("at")))) : std::nullopt;
    const bool pdf = run.isSet(QStringLiteral("pdf"));
    const bool notice = run.isSet(QStringLiteral("notice"));
    // A number of blanks only counts as missing.
    if (notice && run.value(QStringLiteral("number")).trimmed().isEmpty())
        throw ECliUsage(QStringLiteral("--notice needs the notice's --number"));
    // Absolute paths are compared, so "out.pdf" and "/tmp/out.pdf" count as the same file when the
    // command runs in /tmp. Without this test the notice, printed second, would replace the
    // comparison.
    if (pdf && notice
        && QFileInfo(run.value(QStringLiteral("pdf"))).absoluteFilePath()
               == QFileInfo(run.value(QStringLiteral("notice"))).absoluteFilePath())
        throw ECliUsage(QStringLiteral("--pdf and --notice name the same file"));
    TStructureComparison comparison;
    QString beforeWhen; // what the structure before is: a version, a moment
    WithReportConnection([&](TODBCConnection &connection) {
        // The owner as it is now is read for all three choices, so an owner that no longer exists
        // fails even when a version or a past moment is asked for.
        const TPastStructure mine = ReadStructureNow(connection, owner.kind, owner.id);
        if (!mine.OwnerFound)
            throw ECliFailure(QStringLiteral("%1 does not exist").arg(owner.text()));
        if (other) {
            const TPastStructure theirs = ReadStructureNow(connection, other->kind, other->id);
            if (!theirs.OwnerFound)
                throw ECliFailure(QStringLiteral("%1 does not exist").arg(other->text()));
            // The first argument is the structure before, the second the one after. Here the owner
            // is the one before; in the two branches below it is the one after. Swapping them
            // would turn added units into removed ones.
            comparison = CompareStructures(mine, theirs);
            return;
        }
        if (version) {
            const QString name = run.value(QStringLiteral("version"));
            // The name is looked up among this owner's versions, and an empty optional means that
            // it has none so called.
            const std::optional<TFixedVersion> fixed = FindFixedVersion(connection, owner.kind, owner.id, name);
            if (!fixed)
                throw ECliFailure(QStringLiteral("%1 has no version \"%2\"").arg(owner.text(), name));
            comparison = CompareStructures(ReadFixedVersion(connection, *fixed), mine);
            // Set only when the owner is compared with its own past, where both labels can name
            // the same item and need telling apart.
            beforeWhen = QStringLiteral(", версия «%1»").arg(fixed->Name);
            return;
        }
        try {
            // The moment is first turned into a journal position, and the structure is rebuilt for
            // that position. The time printed below is the one found with the structure, which
            // need not equal the time asked for.
            const TPastStructure past = ReadStructureAt(connection, owner.kind, owner.id, PastSeqAt(connection, *then));
            comparison = CompareStructures(past, mine);
            // An empty time means that the position lies before the first journal entry. Otherwise
            // the stored time is shown as local time, so with an offset of +3 hours 09:00:00 UTC
            // prints as 12:00:00.
            beforeWhen = past.Time.isEmpty() ? QStringLiteral(", до начала журнала")
                                             : QStringLiteral(", на ")
                                                   + QDateTime::fromString(past.Time, Qt::ISODateWithMs)
                                                         .toLocalTime()
                                                         .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        } catch (const EPastOutOfReach &error) {
            // Turned into the command's own failure, so that an unreachable moment is reported
            // like a missing owner.
            throw ECliFailure(error.message());
        }
    });
    if (pdf) {
        TComparePrint print;
        print.Comparison = comparison;
        print.BeforeText = comparison.BeforeLabel + beforeWhen;
        // With --with the two sides are different items, both read now, so neither gets a time.
        print.AfterText = comparison.AfterLabel + (other ? QString() : QStringLiteral(", сейчас"));
        printDocument(run.value(QStringLiteral("pdf")), kCompareTemplateName, [&](TDoc &doc, const QString &path) {
            // The inner lambda takes `print` by value, so the document keeps its own copy for
            // whenever it asks for the data.
            SetupCompareDoc(doc, path, SessionConnectionString(), [print] { return print; });
            doc.setTitle(QStringLiteral("Сравнение %1").arg(comparison.AfterLabel));
        });
    }
    if (notice) {
        // Missing --reason and --signer pass as an empty text and an empty list; the signers keep
        // their order on the command line, which decides who stands for which role.
        TChangeNotice changeNotice =
            ChangeNoticeFor(comparison, run.value(QStringLiteral("number")), run.value(QStringLiteral("reason")),
                            run.options().values(QStringLiteral("signer")));
        // Replaces the change number only when the option is given; otherwise the one set by
        // ChangeNoticeFor() stays.
        if (run.isSet(QStringLiteral("change")))
            changeNotice.Change = run.value(QStringLiteral("change")).trimmed();
        printDocument(run.value(QStringLiteral("notice")), kChangeNoticeTemplateName, [&](TDoc &doc, const QString &path) {
            SetupNoticeDoc(doc, path, SessionConnectionString(), [changeNotice] { return changeNotice; });
            doc.setTitle(QStringLiteral("Извещение %1").arg(changeNotice.Number));
        });
    }
    // A printed document takes the place of the CSV on standard output. With --csv the list is
    // written as well, and with neither --pdf nor --notice it always is.
    if ((pdf || notice) && !run.isSet(QStringLiteral("csv")))
        return 0;
    // Reached with an empty comparison too, which gives the header line alone.
    WriteReportCsv(run, CompareColumnTitles(), CompareLines(comparison));
    return 0;
}

// The help text tells which side is before and which is after for each option; keep it in step
// with the argument order in runCompare().
const TCliCommandRegistration registration({
    QStringLiteral("compare"),
    QStringLiteral("Compares two structures over all levels and writes the differences as CSV."),
    QStringLiteral("--with: the owner (before) against another product or assembly unit (after); --version: the "
                   "owner's fixed version of that name (before) against the owner now (after); --at: the owner as "
                   "it was at that moment, rebuilt from the change journal (before), against the owner now (after). "
                   "One line per difference of each unit (added, removed, quantity, zone or position, texts), then "
                   "the summary statement's totals that differ; no lines but the header when nothing differs. --pdf prints "
                   "the same as the window's \"Сохранить в PDF…\"."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("The product or assembly unit (Izdelie:ID or CE:ID)."),
                          QStringLiteral("KIND:ID")});
        parser.addOption({QStringLiteral("with"), QStringLiteral("The product or assembly unit to compare with."),
                          QStringLiteral("KIND:ID")});
        parser.addOption({QStringLiteral("version"), QStringLiteral("The owner's fixed version to compare the owner now with."),
                          QStringLiteral("NAME")});
        parser.addOption({QStringLiteral("at"),
                          QStringLiteral("The moment to compare the owner now with (yyyy-MM-ddTHH:mm:ss, local "
                                         "time, or with Z for UTC)."),
                          QStringLiteral("TIME")});
        AddCsvOption(parser);
        parser.addOption({QStringLiteral("pdf"),
                          QStringLiteral("Prints the comparison through \"Сравнение структур.tpl\" into this PDF "
                                         "file (CSV then only with --csv)."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("notice"),
                          QStringLiteral("Prints the change notice of the differences through \"Извещение об "
                                         "изменении.tpl\" into this PDF file (CSV then only with --csv)."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("number"), QStringLiteral("The notice's number (required with --notice)."),
                          QStringLiteral("TEXT")});
        parser.addOption({QStringLiteral("reason"), QStringLiteral("The reason for the change, on the notice."),
                          QStringLiteral("TEXT")});
        parser.addOption({QStringLiteral("change"), QStringLiteral("The change's number (\"Изм.\"; 1 without it)."),
                          QStringLiteral("N")});
        // Repeatable: runCompare() reads it with values(), not value(), which would return only
        // the last name.
        parser.addOption({QStringLiteral("signer"),
                          QStringLiteral("A signer's name, once per signer, in the order Разработал, Проверил, "
                                         "Т. контр., Н. контр., Утв."),
                          QStringLiteral("NAME")});
    },
    runCompare,
    TCliDatabase::Reads});

} // namespace
