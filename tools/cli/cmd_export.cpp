// tavrel-cli export: the multi-level structure of a product or an assembly
// unit as a CSV file or an XLSX workbook.

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"
#include "cliprogress.h"
#include "clireports.h"

#include "exchange/sheetfiles.h"
#include "exchange/structureexport.h"

#include <QCommandLineParser>
#include <QSaveFile>

namespace {

// An absent option arrives as empty text and gives the default semicolon. A tab can be given as
// the word or as the character itself; other text, including a longer one such as ";;", is a usage
// error.
QChar separatorOption(const QString &text)
{
    if (text.isEmpty() || text == u";")
        return u';';
    if (text == u",")
        return u',';
    if (text == u"tab" || text == u"\t")
        return u'\t';
    throw ECliUsage(QStringLiteral("--separator: «%1» — нужен «;», «,» или «tab»").arg(text));
}

int runExport(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const bool csv = run.isSet(QStringLiteral("csv"));
    const bool xlsx = run.isSet(QStringLiteral("xlsx"));
    // Equal flags mean both or neither, so past this line exactly one format is chosen and `csv`
    // alone can decide.
    if (csv == xlsx)
        throw ECliUsage(QStringLiteral("нужен один из ключей --csv ФАЙЛ и --xlsx ФАЙЛ"));
    // Read for XLSX as well, so a bad separator is refused there too, although only the CSV branch
    // uses it.
    const QChar separator = separatorOption(run.value(QStringLiteral("separator")));
    const QString path = run.value(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    // Made before the walk, so that an unusable path does not cost a long read first.
    CheckOutputPath(path);

    TStructureExport exported;
    WithReportConnection([&](TODBCConnection &connection) {
        // Declared inside the lambda so that its line is wiped when the walk ends, also by an
        // exception, and before any failure text appears.
        const TCliProgress progress;
        exported = ReadStructureExport(connection, owner.kind, owner.id, progress.control());
    });
    if (!exported.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(owner.text()));
    if (csv) {
        // The CSV is built in memory as one block, so a QSaveFile suffices. It keeps the target as
        // it was until commit().
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ECliFailure(QStringLiteral("%1: %2").arg(path, file.errorString()));
        file.write(CsvSheetBytes(exported.Structure, separator));
        // QSaveFile remembers a failed write and then refuses to commit, so this one test covers
        // the write above too.
        if (!file.commit())
            throw ECliFailure(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return 0;
    }
    // Holds pointers into `exported`, which must stay alive and unmoved until the book is written.
    // The order of the list is the order of the sheets.
    QList<const TExportSheet *> sheets{&exported.Structure};
    if (run.isSet(QStringLiteral("summary")))
        sheets.append(&exported.Summary);
    // The book writer opens its file by name, so it gets a reserved temporary path instead of a
    // QSaveFile; if it throws, the destructor removes that file.
    TCliOutputFile file(path);
    WriteXlsxBook(file.temporaryPath(), sheets);
    file.commit();
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("export"),
    QStringLiteral("Выгружает состав изделия или сборочной единицы в CSV или XLSX."),
    QStringLiteral("Одна строка на связь в порядке дерева: уровень, путь обозначений, вид, обозначение, наименование, "
                   "количество, всего в изделии, зона, позиция и остальные поля ДСЕ. Сборочная единица, "
                   "встреченная снова, записывается одной строкой со ссылкой на свой состав."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("Изделие или сборочная единица (Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Файл CSV (UTF-8)."), QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("xlsx"), QStringLiteral("Книга XLSX."), QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("separator"),
                          QStringLiteral("Разделитель CSV: «;» (по умолчанию), «,» или «tab»."), QStringLiteral("РАЗДЕЛИТЕЛЬ")});
        // Has no value name, which makes it a plain switch; the CSV branch returns before it is
        // looked at.
        parser.addOption({QStringLiteral("summary"), QStringLiteral("В XLSX вторым листом — сводная ведомость.")});
    },
    runExport,
    TCliDatabase::Reads});

} // namespace
