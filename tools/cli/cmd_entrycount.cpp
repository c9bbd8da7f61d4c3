// tavrel-cli entry-count: how many pieces of a part go into an owner.

#include "clicommand.h"
#include "cliitemref.h"
#include "cliprogress.h"
#include "clireports.h"

#include "reports/entrycount.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

int runEntryCount(TCliRun &run)
{
    // The owner must be a kind that can hold a structure, while the part has its own list of
    // kinds; both are checked before a connection is borrowed.
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const TCliItemRef part =
        ParseItemRef(QStringLiteral("part"), run.required(QStringLiteral("part")), EntryCountPartKinds());
    TEntryCount count;
    WithReportConnection([&](TODBCConnection &connection) {
        // Must outlive the count, because its control calls back into this object. Its scope ends
        // with the walk, so the progress line is wiped before a result or a failure is printed.
        const TCliProgress progress;
        count = CountEntries(connection, owner.kind, owner.id, part.kind, part.id, progress.control());
    });
    // A missing owner is a failure, kept apart from a total of 0.
    if (!count.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(owner.text()));
    // Two units with 3 pieces each and 4 pieces used directly give 2 * 3 + 4 = 10.
    run.out() << count.Total << '\n';
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("entry-count"),
    QStringLiteral("Печатает, сколько штук составной части входит в изделие или сборочную единицу."),
    QStringLiteral("Считается каждый путь от владельца вниз до составной части, с произведением количеств на нём."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("Изделие или сборочная единица (Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("part"),
                          QStringLiteral("Составная часть: CE:ID, Detailes:ID, Standartes:ID или Materiales:ID."),
                          QStringLiteral("ВИД:ID")});
    },
    runEntryCount,
    TCliDatabase::Reads});

} // namespace
