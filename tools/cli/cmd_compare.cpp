// tavrel-cli compare: two structures compared over all levels, the
// differences and the summary totals that differ as CSV, or printed
// through "Сравнение структур.tpl" as the window prints them.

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

namespace {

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

void printComparison(const QString &pdfPath, const TComparePrint &print)
{
    const QString templatePath = ComparePrintTemplatePath(kCompareTemplateName);
    if (templatePath.isEmpty())
        throw ECliFailure(ComparePrintTemplateMissingText(kCompareTemplateName));
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);
    TDoc doc;
    SetupCompareDoc(doc, templatePath, SessionConnectionString(), [print] { return print; });
    doc.setTitle(QStringLiteral("Сравнение %1").arg(print.Comparison.AfterLabel));
    TCliOutputFile pdf(pdfPath);
    const TDocResult result = doc.ExecutePdf(pdf.temporaryPath());
    if (!result)
        throw ECliFailure(result.message);
    pdf.commit();
}

int runCompare(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const bool with = run.isSet(QStringLiteral("with"));
    const bool at = run.isSet(QStringLiteral("at"));
    const bool version = run.isSet(QStringLiteral("version"));
    if (int(with) + int(at) + int(version) != 1)
        throw ECliUsage(QStringLiteral("name one thing to compare with: --with KIND:ID, --version NAME or --at TIME"));
    const std::optional<TCliItemRef> other =
        with ? std::optional(ParseItemRef(QStringLiteral("with"), run.value(QStringLiteral("with")), Schema::ParentKinds()))
             : std::nullopt;
    const std::optional<QDateTime> then = at ? std::optional(moment(run.value(QStringLiteral("at")))) : std::nullopt;
    TStructureComparison comparison;
    QString beforeWhen; // what the structure before is: a version, a moment
    WithReportConnection([&](TODBCConnection &connection) {
        const TPastStructure mine = ReadStructureNow(connection, owner.kind, owner.id);
        if (!mine.OwnerFound)
            throw ECliFailure(QStringLiteral("%1 does not exist").arg(owner.text()));
        if (other) {
            const TPastStructure theirs = ReadStructureNow(connection, other->kind, other->id);
            if (!theirs.OwnerFound)
                throw ECliFailure(QStringLiteral("%1 does not exist").arg(other->text()));
            comparison = CompareStructures(mine, theirs);
            return;
        }
        if (version) {
            const QString name = run.value(QStringLiteral("version"));
            const std::optional<TFixedVersion> fixed = FindFixedVersion(connection, owner.kind, owner.id, name);
            if (!fixed)
                throw ECliFailure(QStringLiteral("%1 has no version \"%2\"").arg(owner.text(), name));
            comparison = CompareStructures(ReadFixedVersion(connection, *fixed), mine);
            beforeWhen = QStringLiteral(", версия «%1»").arg(fixed->Name);
            return;
        }
        try {
            const TPastStructure past = ReadStructureAt(connection, owner.kind, owner.id, PastSeqAt(connection, *then));
            comparison = CompareStructures(past, mine);
            beforeWhen = past.Time.isEmpty() ? QStringLiteral(", до начала журнала")
                                             : QStringLiteral(", на ")
                                                   + QDateTime::fromString(past.Time, Qt::ISODateWithMs)
                                                         .toLocalTime()
                                                         .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        } catch (const EPastOutOfReach &error) {
            throw ECliFailure(error.message());
        }
    });
    if (run.isSet(QStringLiteral("pdf"))) {
        TComparePrint print;
        print.Comparison = comparison;
        print.BeforeText = comparison.BeforeLabel + beforeWhen;
        print.AfterText = comparison.AfterLabel + (other ? QString() : QStringLiteral(", сейчас"));
        printComparison(run.value(QStringLiteral("pdf")), print);
        if (!run.isSet(QStringLiteral("csv")))
            return 0;
    }
    WriteReportCsv(run, CompareColumnTitles(), CompareLines(comparison));
    return 0;
}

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
    },
    runCompare,
    TCliDatabase::Reads});

} // namespace
