// tavrel-cli pack: the drawing set of a product or an assembly unit as one
// ZIP file, packed by the code of the window "Собрать комплект…".

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"
#include "cliprogress.h"
#include "clireports.h"

#include "exchange/csvtable.h"
#include "exchange/drawingsetpack.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// Packs the drawings of one product or assembly unit into a ZIP file and reports what was found.
// The owner reference and the output path are checked first, then PackDrawingSet does the reading
// and packing in one call under a report connection. The returned set tells whether the owner
// exists and which files were missing.
int runPack(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const QString zipPath = run.required(QStringLiteral("zip"));
    // Checked before the packing, so an unsuitable path ends the command before the structure is
    // read.
    CheckOutputPath(zipPath);

    TDrawingSet set;
    try {
        WithReportConnection([&](TODBCConnection &connection) {
            // The progress object lives only inside the callback, so it is gone before the result
            // lines below are printed.
            const TCliProgress progress;
            set = PackDrawingSet(connection, owner.kind, owner.id, zipPath, CliInputs(), progress.control());
        });
    } catch (const ETableFileError &error) {
        throw ECliFailure(error.message());
    }
    // An absent owner comes back as a flag in the set, not as an exception, so it has to be tested
    // before the counts are used.
    if (!set.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(owner.text()));
    const QList<TDrawingSetRow> missing = set.Missing();
    run.out() << QStringLiteral("Комплект записан в %1: чертежей %2, не найдено файлов %3\n")
                     .arg(zipPath)
                     .arg(set.FilesFound())
                     .arg(missing.size());
    // Missing drawings are a result, not a failure: each gets a line after the totals and the exit
    // code stays 0, so a calling script has to read the output to notice them.
    for (const TDrawingSetRow &row : missing)
        run.out() << QStringLiteral("не найден: %1\t%2 %3\n").arg(row.FileName, row.Cipher, row.Named);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("pack"),
    QStringLiteral("Собирает комплект чертежей изделия или сборочной единицы в один файл ZIP."),
    QStringLiteral("В архиве: каждый файл чертежа, названный ДСЕ состава, один раз (в папке «Чертежи»), "
                   "спецификация и сводная ведомость в PDF и опись (CSV: обозначение, наименование, файл, "
                   "есть или нет). Ненайденные файлы перечисляются в стандартном выводе; это не отказ."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("Изделие или сборочная единица (Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("zip"), QStringLiteral("Записываемый файл ZIP."), QStringLiteral("ФАЙЛ")});
    },
    runPack,
    TCliDatabase::Reads});

} // namespace
