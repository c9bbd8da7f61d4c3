// tavrel-cli entry-count: how many pieces of a part go into an owner.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "reports/entrycount.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

int runEntryCount(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    const TCliItemRef part =
        ParseItemRef(QStringLiteral("part"), run.required(QStringLiteral("part")), EntryCountPartKinds());
    TEntryCount count;
    WithReportConnection([&](TODBCConnection &connection) {
        count = CountEntries(connection, owner.kind, owner.id, part.kind, part.id);
    });
    if (!count.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 does not exist").arg(owner.text()));
    run.out() << count.Total << '\n';
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("entry-count"),
    QStringLiteral("Prints how many pieces of a part go into a product or an assembly unit."),
    QStringLiteral("Every path from the owner down to the part counts, the quantities along it multiplied."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("The product or assembly unit (Izdelie:ID or CE:ID)."),
                          QStringLiteral("KIND:ID")});
        parser.addOption({QStringLiteral("part"),
                          QStringLiteral("The part: CE:ID, Detailes:ID, Standartes:ID or Materiales:ID."),
                          QStringLiteral("KIND:ID")});
    },
    runEntryCount,
    TCliDatabase::Reads});

} // namespace
