// tavrel-cli import: a structure table (CSV or XLSX) checked against the
// database and written in one transaction, or only shown with --dry-run.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "exchange/sheetfiles.h"
#include "exchange/structureimport.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

namespace {

// Loads a table of structure rows, turns it into a plan and prints that plan before anything may
// be written. runImport settles the options first, has readTable load the file, lays the --map
// pairs over the mapping taken from the header and lets PlanImport compare the result with the
// database. Only a plan without errors, in a run without --dry-run, goes on to ApplyImport. Bad
// options leave as ECliUsage and bad data as ECliFailure, which the program turns into exit codes
// 2 and 1.
TSheetTable readTable(const TCliRun &run)
{
    const bool csv = run.isSet(QStringLiteral("csv"));
    // Equal flags mean that neither key was given or both were, and either case is refused. Past
    // this test exactly one is set, so csv alone can choose both the path and the reader.
    if (csv == run.isSet(QStringLiteral("xlsx")))
        throw ECliUsage(QStringLiteral("нужен один из ключей --csv ФАЙЛ и --xlsx ФАЙЛ"));
    const QString path = run.value(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    try {
        if (!csv)
            return ReadXlsxTable(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ECliFailure(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return ReadCsvTable(file.readAll());
    } catch (const ETableFileError &error) {
        // An ETableFileError from either reader becomes ECliFailure here, so the user gets its
        // message as the reason for exit code 1.
        throw ECliFailure(error.message());
    }
}

// Cipher and Named are simplified because a tab or line break inside a cell would break the
// tab-separated line. The four strings go into one arg() call, which fills their places together,
// so a "%5" within a name is not taken for a placeholder.
void printPlan(QTextStream &out, const TImportPlan &plan)
{
    for (const TImportLine &line : plan.Lines)
        out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                   .arg(line.Line)
                   .arg(line.Level)
                   .arg(Schema::RussianName(line.Kind), line.Cipher.simplified(), line.Named.simplified(), line.Text);
    for (const TImportError &error : plan.Errors)
        out << QStringLiteral("Ошибка. ") << error.Text() << '\n';
    out << QStringLiteral("Итого: ") << plan.Summary() << '\n';
}

int runImport(TCliRun &run)
{
    std::optional<std::pair<TItemKind, int>> into;
    if (run.isSet(QStringLiteral("into"))) {
        const TCliItemRef ref = ParseItemRef(QStringLiteral("into"), run.value(QStringLiteral("into")), Schema::ParentKinds());
        // Without --into the optional stays empty and PlanImport is told of no parent for the
        // level 1 rows.
        into = std::make_pair(ref.kind, ref.id);
    }
    const TSheetTable table = readTable(run);
    TImportMapping mapping = MappingFromHeader(table.Header);
    const QStringList pairs = run.options().values(QStringLiteral("map"));
    if (!pairs.isEmpty()) {
        const TImportMapping given = MappingFromPairs(table.Header, pairs);
        // A pair that cannot be matched leaves no entry in Columns, so the sizes show whether
        // every pair was understood: two pairs with one entry give 1 != 2, and the command stops
        // before planning.
        if (given.Columns.size() != pairs.size())
            throw ECliUsage(QStringLiteral("--map: нужны пары «заголовок столбца=поле» с заголовком из файла и полем "
                                           "из тех, что пишет экспорт"));
        // The header mapping stays as the base. A given pair replaces the entry under the same
        // key, and columns not named in --map keep what the header gave them.
        for (auto it = given.Columns.begin(); it != given.Columns.end(); ++it)
            mapping.Columns.insert(it.key(), it.value());
    }
    TImportPlan plan;
    WithReportConnection([&](TODBCConnection &connection) { plan = PlanImport(connection, table, mapping, into); });
    printPlan(run.out(), plan);
    // The test stands after the printing, so the user sees every planned line and error, and
    // before the --dry-run test, so a dry run over a faulty file also ends with exit code 1.
    if (!plan.Errors.isEmpty())
        throw ECliFailure(QStringLiteral("в файле ошибок: %1, ничего не записано").arg(plan.Errors.size()));
    if (run.isSet(QStringLiteral("dry-run")))
        return 0;
    const TImportResult result = ApplyImport(SessionConnectionString(), plan);
    run.out() << QStringLiteral("Записано: ДСЕ %1, связей %2, изменено связей %3, персон %4\n")
                     .arg(result.ItemsWritten)
                     .arg(result.LinksWritten)
                     .arg(result.LinksChanged)
                     .arg(result.PeopleWritten);
    return 0;
}

// Constructing this object before main() starts is what enters the command in the list; nothing
// else here refers to it.
const TCliCommandRegistration registration({
    QStringLiteral("import"),
    QStringLiteral("Загружает состав из CSV или XLSX, проверив каждую строку."),
    QStringLiteral("Строки сопоставляются с ДСЕ базы по виду и обозначению (для стандартных изделий и материалов — по "
                   "наименованию) без учёта регистра и пробелов. Печатается, что будет с каждой строкой, и каждая "
                   "ошибка с номером строки; при ошибках ничего не записывается, иначе всё пишется одной транзакцией."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Файл CSV (UTF-8, разделитель «;», «,» или табуляция)."),
                          QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("xlsx"), QStringLiteral("Книга XLSX (читается первый лист)."),
                          QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("into"),
                          QStringLiteral("Изделие или сборочная единица, в которую входят строки уровня 1 "
                                         "(Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("map"),
                          QStringLiteral("Сопоставление столбца полю: «заголовок=поле», поле — заголовок экспорта "
                                         "(«Кол.=Количество»); можно повторять."),
                          QStringLiteral("ПАРА")});
        parser.addOption({QStringLiteral("dry-run"), QStringLiteral("Только показать, ничего не записывать.")});
    },
    runImport,
    TCliDatabase::Writes});

} // namespace
